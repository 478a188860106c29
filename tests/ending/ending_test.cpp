// How a run ends: whatever stops it (a signal, a full disk, a print command that goes away,
// a set that cannot be finished), the report and the output file hold the same whole sets,
// and the report says how the run ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "e2e/harness.hpp"

extern char** environ;

namespace rbtest {
namespace {

// The example's column layout, loaded with R; then NBOOT and the seeds.
std::string answers(int nboot, int minpts = 10) {
  return "locations.dat\noutput.txt\nN\nreport.txt\nR\ndefaults.def\n3\n" + std::to_string(nboot) +
         "\n1\n" + std::to_string(minpts) + "\n5\n1234 5678\n\nN\n";
}

std::string fix(int id, int i, long north, long east) {
  char b[64];
  std::snprintf(b, sizeof b, "%2d %2d %2d 26 %7ld %6ld", id, 1 + i % 12, 1 + i % 28, north, east);
  return b;
}

// n animals of m scattered fixes each.
std::string animals(int n, int m) {
  std::string s;
  long k = 0;
  for (int id = 1; id <= n; ++id)
    for (int i = 0; i < m; ++i, ++k)
      s += fix(id, i, 4512000 + (k * 7919) % 1500, 512000 + (k * 104729) % 1700) + "\n";
  return s;
}

// One results entry as both files show it: ID, date range, fixes, size and the six numbers.
using Entry = std::string;

// The output file's rows; each must be a whole 90-column row.
std::vector<Entry> outputRows(const std::string& text, bool& whole) {
  whole = text.empty() || text.back() == '\n';
  std::vector<Entry> v;
  for (const auto& l : lines(text)) {
    whole = whole && l.size() == 90;
    v.push_back(l);
  }
  return v;
}

// The report's entries, turned into output-file rows: the first record of an entry holds
// the normal interval behind " <= X <= ", the next one the percentile interval. printed:
// the printer's form, without the carriage-control column.
std::vector<Entry> reportEntries(const std::string& text, bool printed = false) {
  const std::size_t cc = printed ? 0 : 1;
  std::vector<Entry> v;
  const auto ls = lines(text);
  for (std::size_t i = 0; i + 1 < ls.size(); ++i) {
    const std::string& a = ls[i];
    if (a.size() != 79 + cc || a.compare(60 + cc, 9, " <= X <= ") != 0) continue;
    if ((cc == 1 && a[0] != ' ') || a.rfind("0HOME RANGE", 0) == 0 || a[cc + 2] != ' ') continue;
    const std::string& b = ls[i + 1];
    v.push_back(a.substr(cc, 2) + " " + a.substr(cc + 3, 19) + " " + a.substr(cc + 23, 3) + " " +
                a.substr(cc + 27, 3) + a.substr(cc + 30, 30) + a.substr(cc + 69, 10) +
                b.substr(cc + 50, 10) + b.substr(cc + 69, 10));
  }
  return v;
}

// Rows of each set, in order: (ID, rows) for consecutive rows of one ID and date range.
std::vector<std::pair<std::string, int>> setsOf(const std::vector<Entry>& rows) {
  std::vector<std::pair<std::string, int>> v;
  for (const auto& r : rows) {
    const std::string key = r.substr(0, 22);
    if (v.empty() || v.back().first != key) v.emplace_back(key, 0);
    ++v.back().second;
  }
  return v;
}

class Ending : public ::testing::Test {
 protected:
  Ending() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    s.copyExample("defaults.def");
  }
  // Starts the program on the answers; returns its process.
  pid_t start(const std::string& ans) {
    s.write("answers.in", ans);
    const std::string cmd =
        "cd '" + s.dir().string() + "' && exec '" RB_EXE "' < answers.in > console.out 2>&1";
    const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(
        posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
    return pid;
  }
  int finish(pid_t pid) {
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  // Until the output file holds `rows` whole rows, or the run has ended (false then): the
  // signal of a test is sent at a point of the run the test has seen, not after a time that a
  // fast or a loaded machine may not keep to.
  bool awaitRows(pid_t pid, std::size_t rows) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < until) {
      std::error_code ec;
      if (std::filesystem::file_size(s / "output.txt", ec) >= 91 * rows && !ec) return true;
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == pid)
        return false;
      std::this_thread::yield();
    }
    return false;
  }
  // Until both files hold `sets` whole sets (each set's page in the report ends with the
  // intervals' note), or the run has ended (false then).
  bool awaitSets(pid_t pid, int sets) {
    if (!awaitRows(pid, static_cast<std::size_t>(148 * sets))) return false;
    const std::string last = "              COMPUTED ABOVE";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < until) {
      const std::string rpt = s.read("report.txt");
      int n = 0;
      for (auto at = rpt.find(last); at != std::string::npos; at = rpt.find(last, at + 1)) ++n;
      if (n >= sets) return true;
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == pid)
        return false;
      std::this_thread::yield();
    }
    return false;
  }
  // Until the console shows `text`, or the run has ended (false then).
  bool awaitConsole(pid_t pid, const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < until) {
      if (s.read("console.out").find(text) != std::string::npos) return true;
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == pid)
        return false;
      std::this_thread::yield();
    }
    return false;
  }
  // Both files hold the same whole sets of `perSet` rows each.
  void expectWholeAndAgreeing(int perSet, bool printed = false,
                              const std::string& report = "report.txt") {
    bool whole = false;
    const auto rows = outputRows(s.read("output.txt"), whole);
    EXPECT_TRUE(whole) << "the output file ends inside a row";
    const auto entries = reportEntries(s.read(report), printed);
    EXPECT_EQ(entries, rows) << "the report and the output file disagree";
    for (const auto& [key, n] : setsOf(rows)) EXPECT_EQ(n, perSet) << "set " << key << " is torn";
  }
  Scratch s;
};

TEST_F(Ending, SignalsEndTheRunAtASetBoundary) {
  // Sixty sets: each signal is sent once the output file shows a few of them, with many
  // still to come.
  s.write("locations.dat", animals(60, 150));
  struct Case {
    int sig;
    int afterSets;  // sent once the output file holds this many sets and a row of the next
  };
  for (const Case c :
       {Case{SIGINT, 0}, Case{SIGINT, 3}, Case{SIGTERM, 1}, Case{SIGTERM, 2}, Case{SIGHUP, 4}}) {
    std::filesystem::remove(s / "output.txt");
    std::filesystem::remove(s / "report.txt");
    const pid_t pid = start(answers(1000));
    SCOPED_TRACE("signal " + std::to_string(c.sig) + " after set " + std::to_string(c.afterSets));
    const bool seen = awaitRows(pid, static_cast<std::size_t>(148 * c.afterSets + 1));
    kill(pid, c.sig);
    const int status = finish(pid);
    ASSERT_TRUE(seen) << "the run ended before the moment of its signal";
    ASSERT_EQ(status, 128 + c.sig);
    expectWholeAndAgreeing(150 - 3 + 1);
    const auto rpt = lines(mask(s.read("report.txt")));
    const std::string name = c.sig == SIGINT ? "SIGINT" : c.sig == SIGTERM ? "SIGTERM" : "SIGHUP";
    ASSERT_GE(rpt.size(), 2u);
    EXPECT_EQ(rpt.back(), "0INTERRUPTED BY " + name + ".  MM-DD-YY  HH:MM:SS  ");
    const std::string why =
        " RUN INTERRUPTED BY " + name + ": THE FILES HOLD THE SETS COMPLETED BEFORE IT.";
    EXPECT_EQ(rpt[rpt.size() - 2], why);
    const auto con = lines(s.read("console.out"));
    ASSERT_GE(con.size(), 2u);
    EXPECT_EQ(con.back(), "Stop - Program terminated.");
    EXPECT_NE(s.read("console.out").find("\n" + why.substr(1) + "\n"), std::string::npos);
  }
}

TEST_F(Ending, SignalWhileTheDialogueWaitsForAnAnswerEndsTheRunAsInterrupted) {
  // The answers stop after the output file's name; the program waits at the next prompt,
  // its standard input still open.
  s.copyExample("locations.dat");
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_addclose(&fa, in[1]);
  const std::string out = (s / "console.out").string();
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  const std::string exe = RB_EXE;
  const char* argv[] = {exe.c_str(), nullptr};
  const std::string cwd = s.dir().string();
  pid_t pid = -1;
  // The program opens its files relative to the folder it starts in.
  const std::string here = std::filesystem::current_path().string();
  std::filesystem::current_path(cwd);
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &fa, nullptr, const_cast<char* const*>(argv), environ),
            0);
  std::filesystem::current_path(here);
  posix_spawn_file_actions_destroy(&fa);
  close(in[0]);
  const std::string answers = "locations.dat\noutput.txt\n";
  ASSERT_EQ(write(in[1], answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
  // Signalled once it asks the next question, whose answer never comes.
  const bool asked = awaitConsole(pid, "IS AN ONLINE PRINTER AVAILABLE?");
  kill(pid, SIGINT);
  EXPECT_EQ(finish(pid), 128 + SIGINT);
  close(in[1]);
  EXPECT_TRUE(asked) << "the run ended before its question";
  const std::string con = s.read("console.out");
  EXPECT_EQ(con.find("END OF CONSOLE INPUT"), std::string::npos) << con;
  EXPECT_NE(con.find("\nRUN INTERRUPTED BY SIGINT: THE FILES HOLD THE SETS COMPLETED BEFORE IT.\n"),
            std::string::npos)
      << con;
  EXPECT_EQ(lines(con).back(), "Stop - Program terminated.");
  // The output file was made by this run and never written: it is not left behind.
  EXPECT_FALSE(std::filesystem::exists(s / "output.txt"));
}

TEST_F(Ending, KilledRunLeavesWholeSetsInEachFile) {
  // SIGKILL cannot be caught: each set still reaches each file in one write, so the files
  // end at set boundaries and differ by at most the set being written.
  s.write("locations.dat", animals(60, 150));
  for (int sets : {1, 4}) {
    std::filesystem::remove(s / "output.txt");
    std::filesystem::remove(s / "report.txt");
    const pid_t pid = start(answers(1000));
    // Between two sets, while the next is computed: a SIGKILL that lands inside a write may
    // cut that write short (the kernel ends a write to a file between its pages), which no
    // program can prevent.
    EXPECT_TRUE(awaitSets(pid, sets));
    kill(pid, SIGKILL);
    EXPECT_EQ(finish(pid), 128 + SIGKILL);
    bool whole = false;
    const auto rows = outputRows(s.read("output.txt"), whole);
    EXPECT_TRUE(whole);
    const auto entries = reportEntries(s.read("report.txt"));
    for (const auto& [key, n] : setsOf(rows)) EXPECT_EQ(n, 148) << key;
    for (const auto& [key, n] : setsOf(entries)) EXPECT_EQ(n, 148) << key;
    const auto shorter = std::min(rows.size(), entries.size());
    EXPECT_EQ(std::vector<Entry>(rows.begin(), rows.begin() + static_cast<long>(shorter)),
              std::vector<Entry>(entries.begin(), entries.begin() + static_cast<long>(shorter)));
    EXPECT_LE(std::max(rows.size(), entries.size()) - shorter, 148u);
  }
}

// A stand-in print command: `body` is its shell script.
void printCommand(const Scratch& s, const std::string& body) {
  std::filesystem::create_directories(s / "bin");
  s.write("bin/lp", "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(s / "bin/lp", std::filesystem::perms::owner_all);
}

std::string onPrinter(int nboot) {
  return "locations.dat\noutput.txt\nY\nR\ndefaults.def\n3\n" + std::to_string(nboot) +
         "\n5\n1234 5678\n\nN\n";
}

TEST_F(Ending, FullDiskOnTheOutputFileCutsBothFilesBackToTheLastSet) {
  // The run may write 40 KB per file; the print command may write what it likes, so the
  // output file is the one that runs out of room, in the middle of a set.
  s.write("locations.dat", animals(6, 60));
  printCommand(s, "ulimit -S -f unlimited; cat > printed.txt");
  // The console goes through a pipe, so that only the program's own files meet the limit.
  s.write("answers.in", onPrinter(100));
  const std::string cmd = "cd '" + s.dir().string() + "' && PATH='" + (s / "bin").string() +
                          "':\"$PATH\" && (trap '' XFSZ; ulimit -S -f 20; timeout 60 '" RB_EXE
                          "' < answers.in 2>&1; echo $? > status) | cat > console.out";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  RunResult r;
  r.status = std::stoi(s.read("status"));
  r.console = s.read("console.out");
  EXPECT_EQ(r.status, 1) << r.console;
  EXPECT_NE(r.console.find("\noutput.txt\n  WRITING TO THE ABOVE FILE FAILED: File too large\n"),
            std::string::npos)
      << r.console;
  expectWholeAndAgreeing(60 - 3 + 1, true, "printed.txt");
  bool whole = false;
  EXPECT_FALSE(outputRows(s.read("output.txt"), whole).empty());
  std::vector<std::string> printed;
  for (const auto& l : lines(mask(s.read("printed.txt"))))
    if (!l.empty()) printed.push_back(l);  // the printer's blank lines of "0" records
  ASSERT_GE(printed.size(), 2u);
  EXPECT_EQ(printed.back(), "ABNORMAL TERMINATION.  MM-DD-YY  HH:MM:SS  ");
  EXPECT_EQ(printed[printed.size() - 2], "  WRITING TO THE ABOVE FILE FAILED: File too large");
}

TEST_F(Ending, PrintCommandThatGoesAwayTakesNoRowWithIt) {
  // The print command closes its input without reading and then exits; only once it is gone
  // (its end of ready.fifo closes) does the dialogue get the rest of its answers. The report
  // cannot take the first set, so the output file keeps none of its rows (and, made by this
  // run and never written, is gone).
  s.write("locations.dat", animals(3, 40));
  printCommand(s, "exec 0<&-; exec 3> ready.fifo; exit 0");
  ASSERT_EQ(mkfifo((s / "ready.fifo").c_str(), 0600), 0);
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  // The program may end (its report failed at once) before it reads the rest.
  signal(SIGPIPE, SIG_IGN);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_addclose(&fa, in[1]);
  const std::string out = (s / "console.out").string();
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  const std::string cmd = "cd '" + s.dir().string() + "' && PATH='" + (s / "bin").string() +
                          "':\"$PATH\" exec '" RB_EXE "'";
  const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, "/bin/sh", &fa, nullptr, const_cast<char* const*>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  close(in[0]);
  const std::string all = onPrinter(100);
  const std::string first = "locations.dat\noutput.txt\nY\n";
  ASSERT_EQ(write(in[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  // Its hang-up comes once the print command has opened its end and gone (a minute's bound
  // only keeps a broken program from hanging the test).
  const int ready = open((s / "ready.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(ready, 0);
  struct pollfd p {
    ready, POLLIN, 0
  };
  const int got = poll(&p, 1, 60000);
  close(ready);
  if (got != 1 || (p.revents & POLLHUP) == 0) {
    kill(pid, SIGKILL);
    finish(pid);
    FAIL() << "the print command never ran: " << s.read("console.out");
  }
  const std::string rest = all.substr(first.size());
  (void)!write(in[1], rest.data(), rest.size());
  close(in[1]);
  const int status = finish(pid);
  const std::string con = s.read("console.out");
  EXPECT_EQ(status, 1) << con;
  EXPECT_NE(con.find("WRITING TO THE ABOVE FILE FAILED"), std::string::npos) << con;
  EXPECT_FALSE(std::filesystem::exists(s / "output.txt"));
}

TEST_F(Ending, OutputFileMadeByARunThatEndsBeforeItsFirstSetIsRemoved) {
  s.write("locations.dat", " 1  1  1 26 451X351 511940\n" + animals(1, 20));
  const RunResult r = s.run(answers(100));
  EXPECT_EQ(r.status, 1) << r.console;
  EXPECT_FALSE(std::filesystem::exists(s / "output.txt"));
  // An output file that was there before and that the user agreed to replace stays.
  s.write("output.txt", "old\n");
  const RunResult again =
      s.run("locations.dat\noutput.txt\nY\nY\nreport.txt\nY\nR\ndefaults.def\n\nN\n");
  EXPECT_EQ(again.status, 1) << again.console;
  EXPECT_TRUE(std::filesystem::exists(s / "output.txt"));
}

TEST_F(Ending, SetWhosePolygonsKeepFailingEndsAloneAndTheRunGoesOn) {
  // Four evenly spaced collinear fixes: every subsample of three is degenerate. With NBOOT
  // 2000 the redraws run out at the first sample size, every time.
  std::string data;
  for (int i = 0; i < 4; ++i) data += fix(1, i, 4512000 + 100 * i, 512000 + 100 * i) + "\n";
  data += animals(1, 30).replace(0, 2, " 2");
  std::string rest;
  for (const auto& l : lines(animals(1, 30))) rest += " 2" + l.substr(2) + "\n";
  data = data.substr(0, 4 * 27) + rest;
  s.write("locations.dat", data);
  const RunResult r = s.run(answers(2000, 3));
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.console.find("\nSUBROUTINE POLY LOOPING ON ERROR 1\n"), std::string::npos);
  const auto rpt = lines(mask(s.read("report.txt")));
  EXPECT_NE(std::find(rpt.begin(), rpt.end(),
                      "0POLY LOOPING ON ERROR 1: THE POLYGONS OF THIS SET FAIL, IT IS NOT "
                      "ESTIMATED"),
            rpt.end());
  EXPECT_EQ(rpt.back(), "0NORMAL TERMINATION.  MM-DD-YY  HH:MM:SS  ");
  // Only the second animal has rows, all of them, and an index.
  expectWholeAndAgreeing(30 - 3 + 1);
  bool whole = false;
  const auto rows = outputRows(s.read("output.txt"), whole);
  ASSERT_EQ(rows.size(), 28u);
  EXPECT_EQ(rows[0].substr(0, 2), " 2");
  int index = 0;
  for (const auto& l : rpt) index += l.rfind("0HOME RANGE SIZE INDEX", 0) == 0;
  EXPECT_EQ(index, 1);
}

// The lines of the console from the one that starts with `first`, `n` of them.
std::vector<std::string> from(const std::string& console, const std::string& first, std::size_t n) {
  const auto con = lines(console);
  auto it = std::find(con.begin(), con.end(), first);
  std::vector<std::string> v;
  for (; it != con.end() && v.size() < n; ++it) v.push_back(*it);
  return v;
}

TEST_F(Ending, DialogueClosesWithASummaryOfTheSetsAndWhereTheFilesAre) {
  s.copyExample("locations.dat");
  const RunResult r = s.run("locations.dat\noutput.txt\nN\nreport.txt\nR\ndefaults.def\n\nN\n");
  ASSERT_EQ(r.status, 0) << r.console;
  // clang-format off
  const std::vector<std::string> want = {
      "SUMMARY OF THE LOCATION SETS (AREAS IN SQUARE COORDINATE UNITS)",
      "",
      " ID       FROM - TO      FIXES  AREA ALL     INDEX     95% INTERVAL       N 95%",
      "  1   1/ 1/26 -  6/28/26    72    345.21    350.46    347.05 -    353.87   63.1",
      "  2   3/ 1/26 -  5/29/26    48    113.98    116.93    114.97 -    118.89   43.4",
      "  3   5/ 1/26 -  8/27/26    36    718.65    964.51    914.53 -   1014.49   80.1  95% SAMPLE SIZE ABOVE THE FIXES",
      "",
      "REPORT:      report.txt",
      "OUTPUT FILE: output.txt",
      "",
      "",
      "",
      "NORMAL TERMINATION.",
      "Stop - Program terminated.",
  };
  // clang-format on
  EXPECT_EQ(from(r.console, want[0], want.size()), want);
}

TEST_F(Ending, CurveBelowTheAreaOfAllLocationsIsNotedAndMarked) {
  // 100 fixes spread evenly over a disc: the polygon keeps growing with every fix, and the
  // fitted asymptote with its interval stays below the polygon of all of them.
  std::filesystem::copy_file(std::filesystem::path(RB_SOURCE_DIR) / "tests/ending/uniform-disk.dat",
                             s / "locations.dat");
  const RunResult r = s.run(answers(200));
  ASSERT_EQ(r.status, 0) << r.console;
  const auto rpt = lines(s.read("report.txt"));
  const auto at = std::find(rpt.begin(), rpt.end(),
                            "0THE AREA OF ALL LOCATIONS IS ABOVE THE INDEX'S INTERVAL: THE CURVE "
                            "HAS NOT LEVELLED OFF AS FITTED");
  ASSERT_NE(at, rpt.end());
  // Right after the coefficients block, before the notes on the intervals.
  EXPECT_EQ((at - 1)->rfind("                        HOME RANGE AREA = ", 0), 0u);
  EXPECT_EQ(*(at + 1), "0NOTE:  CONFIDENCE INTERVALS BASED ON ");
  const auto sum =
      from(r.console, "SUMMARY OF THE LOCATION SETS (AREAS IN SQUARE COORDINATE UNITS)", 4);
  ASSERT_EQ(sum.size(), 4u);
  EXPECT_EQ(sum[3].substr(0, 30), "  1   1/ 1/26 -  4/16/26   100");
  // The console drops column 1.
  EXPECT_EQ(sum[3].substr(79), "  AREA OF ALL FIXES ABOVE THE INDEX'S INTERVAL");
}

}  // namespace
}  // namespace rbtest
