// A study of many small sets runs side by side, a set to a thread, by default (its URAND
// draws made ahead in order) and under --draw streams: whatever the thread count, the
// console, the standard error and every file are those of one set after another, also with
// sets that are skipped, too large to go side by side, on one place or on a line (whose
// draws the bootstrap must make itself), an animal that comes back, a data error late in
// the file, and a run stopped by a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cli/command.hpp"

extern char** environ;

namespace rbtest {
namespace {

std::string fixLine(int id, int k, long north, long east) {
  char b[64];
  std::snprintf(b, sizeof b, "%2d %2d %2d 26 %7ld %6ld\n", id, 1 + k % 12, 1 + k % 28, north, east);
  return b;
}

// Animal id's n fixes scattered over a 3 km by 2 km field, in the example's columns.
std::string scattered(int id, int n, std::mt19937& g) {
  std::uniform_int_distribution<long> north(0, 300000), east(0, 200000);
  std::string out;
  for (int k = 0; k < n; ++k) out += fixLine(id, k, 4500000 + north(g), 500000 + east(g));
  return out;
}

// Forty sets of 11 to 70 fixes, among them one too small to analyse (the 7th), one above the
// size that goes side by side (the 13th, 620 fixes), one on one place (the 20th), one on a
// line (the 25th), and animal 3 again as the 35th.
std::string study(unsigned seed) {
  std::mt19937 g(seed);
  std::string out;
  for (int a = 0; a < 40; ++a) {
    const int id = a == 34 ? 3 : a + 1;
    const int n = a == 6 ? 5 : a == 12 ? 620 : 11 + (a * 17) % 60;
    if (a == 19) {
      for (int k = 0; k < 12; ++k) out += fixLine(id, k, 4512345, 512345);
    } else if (a == 24) {
      for (int k = 0; k < 15; ++k) out += fixLine(id, k, 4500000 + 1000 * k, 500000 + 700 * k);
    } else {
      out += scattered(id, n, g);
    }
  }
  return out;
}

class SideBySide : public ::testing::Test {
 protected:
  SideBySide() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    s.copyExample("defaults.def");
    s.write("few.def", defaultsWith(s, 30));
  }
  // Everything a run leaves: its status, console and standard error, and each file.
  std::map<std::string, std::string> run(const std::string& threads, const std::string& draw) {
    const CmdResult r =
        runArgs(s, "--settings few.def --seeds 11 22 " + draw + " --replace --threads " + threads +
                       " " + kFiles + " study.dat");
    std::map<std::string, std::string> got{
        {"status", std::to_string(r.status)}, {"out", r.out}, {"err", r.err}};
    for (const char* f : {"output.txt", "entries.csv", "fits.csv", "days.csv"}) got[f] = s.read(f);
    got["report.txt"] = mask(s.read("report.txt"));
    return got;
  }
  static constexpr const char* kFiles =
      "--output output.txt --report report.txt --csv entries.csv --fits fits.csv --days days.csv";
  Scratch s;
};

TEST_F(SideBySide, EveryThreadCountGivesTheConsoleAndFilesOfOneSetAfterAnother) {
  s.write("study.dat", study(7));
  for (const char* draw : {"", "--draw streams"}) {
    SCOPED_TRACE(draw);
    const auto one = run("1", draw);
    ASSERT_EQ(one.at("status"), "0") << one.at("err");
    // The study's odd sets are there: the one too small, the one place, the animal back.
    EXPECT_NE(one.at("fits.csv").find("skipped: ONLY 5 LOCATIONS"), std::string::npos);
    EXPECT_NE(one.at("report.txt").find("0WARNING: ANIMAL ID 3 COMES BACK"), std::string::npos);
    EXPECT_EQ(lines(one.at("fits.csv")).size(), 41u);
    for (const char* threads : {"3", "8"}) {
      const auto many = run(threads, draw);
      for (const auto& [what, text] : one) EXPECT_EQ(many.at(what), text) << threads << " " << what;
    }
  }
}

TEST_F(SideBySide, ADataErrorLateInTheStudyEndsEveryFileAtTheSetBeforeOnEveryThreadCount) {
  auto recs = lines(study(8));
  // A letter in the north field of the 30th set's second fix (its first is read with the
  // set before, to find where that one ends), well after the lanes have filled.
  std::size_t at = 0;
  int sets = 0;
  for (std::size_t i = 0; i < recs.size(); ++i)
    if (i == 0 || recs[i].substr(0, 2) != recs[i - 1].substr(0, 2))
      if (++sets == 30) at = i + 1;
  ASSERT_GT(at, 0u);
  recs[at][14] = 'x';
  s.write("study.dat", joinLines(recs) + "\n");
  for (const char* draw : {"", "--draw streams"}) {
    SCOPED_TRACE(draw);
    const auto one = run("1", draw);
    EXPECT_EQ(one.at("status"), "1");
    EXPECT_NE(one.at("err").find("LINE " + std::to_string(at + 1) + " OF THE INPUT FILE"),
              std::string::npos)
        << one.at("err");
    // The 29 sets before it, the one too small among them.
    EXPECT_EQ(lines(one.at("fits.csv")).size(), 30u);
    const auto many = run("6", draw);
    for (const auto& [what, text] : one) EXPECT_EQ(many.at(what), text) << what;
  }
}

// Rows of the output file and the sets they make up, for a file of whole 90-column rows.
int wholeSets(const std::string& output, int rowsPerSet) {
  const auto rows = lines(output);
  for (const auto& r : rows)
    if (r.size() != 90) return -1;
  if (!output.empty() && output.back() != '\n') return -1;
  return rows.size() % rowsPerSet == 0 ? static_cast<int>(rows.size()) / rowsPerSet : -1;
}

TEST_F(SideBySide, ASignalEndsEveryFileAtTheSameWholeSetAsOneSetAfterAnotherWould) {
  // 600 animals of 120 fixes at every size (117 sizes and all fixes: 118 rows a set), NBOOT
  // 500: seconds of work on four threads, the signal sent once two sets are in the output
  // file.
  constexpr int kFixes = 120, kRows = 118, kSets = 600;
  std::mt19937 g(9);
  std::string all;
  for (int id = 0; id < kSets; ++id) all += scattered(id % 99 + 1, kFixes, g);
  s.write("study.dat", all);
  s.write("few.def", defaultsWith(s, 500));
  for (const std::string draw : {"", "--draw streams"}) {
    SCOPED_TRACE(draw);
    for (const char* f : {"output.txt", "report.txt", "entries.csv", "fits.csv"}) fs::remove(s / f);
    const std::string cmd = "cd '" + s.dir().string() +
                            "' && exec '" RB_EXE "' --settings few.def --seeds 11 22 " + draw +
                            " --threads 4 "
                            "--quiet --output output.txt --report report.txt --csv entries.csv "
                            "--fits fits.csv study.dat > cmd.out 2> cmd.err < /dev/null";
    const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(
        posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
    // The moment is one the test has seen in the file, not a time a loaded machine may miss.
    bool seen = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!seen && std::chrono::steady_clock::now() < until) {
      std::error_code ec;
      seen = fs::file_size(s / "output.txt", ec) >= 91u * 2 * kRows && !ec;
      siginfo_t info{};
      if (!seen && waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == pid)
        break;
      std::this_thread::yield();
    }
    kill(pid, SIGINT);
    int st = 0;
    waitpid(pid, &st, 0);
    ASSERT_TRUE(seen) << "the run ended before the moment of its signal";
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 130);
    const std::string output = s.read("output.txt");
    const int done = wholeSets(output, kRows);
    ASSERT_GE(done, 2) << "the output file ends inside a set";
    EXPECT_LT(done, kSets);
    EXPECT_EQ(lines(s.read("entries.csv")).size(),
              std::size_t{kRows} * static_cast<std::size_t>(done) + 1);
    EXPECT_EQ(lines(s.read("fits.csv")).size(), static_cast<std::size_t>(done) + 1);
    const auto rpt = lines(mask(s.read("report.txt")));
    ASSERT_FALSE(rpt.empty());
    EXPECT_EQ(rpt.back(), "0INTERRUPTED BY SIGINT.  MM-DD-YY  HH:MM:SS  ");

    // The sets it holds are those one thread gives for the same first sets.
    const auto recs = lines(all);
    s.write("first.dat",
            joinLines(std::vector<std::string>(recs.begin(), recs.begin() + kFixes * done)) + "\n");
    const CmdResult r = runArgs(
        s, "--settings few.def --seeds 11 22 " + draw +
               " --threads 1 --quiet --replace --output one.txt --report one.rpt first.dat");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s.read("one.txt"), output);
  }
}

}  // namespace
}  // namespace rbtest
