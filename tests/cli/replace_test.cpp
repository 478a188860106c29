// What the command line does to files that are there already: --replace gives up the earlier
// results only when the new run has a set to put in their place, replaces them whole, and two
// runs on the same files never mix (the second is refused while the first holds them).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "cli/command.hpp"

extern char** environ;

namespace rbtest {
namespace {

const std::string kFiles =
    "--settings defaults.def --output o.txt --report r.txt --csv c.csv --fits f.csv --seeds 11 "
    "22 --quiet ";

class Replace : public ::testing::Test {
 protected:
  Replace() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    s.copyExample("locations.dat");
    s.copyExample("defaults.def");
  }
  // The four results of a lone run of the example, with nothing there before.
  // The example run alone, its locations under the name `as` (the tables' file column).
  std::map<std::string, std::string> loneRun(const std::string& as = "locations.dat") {
    Scratch lone(std::string("lone_") +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    lone.copyExample("locations.dat");
    if (as != "locations.dat") fs::rename(lone / "locations.dat", lone / as);
    lone.copyExample("defaults.def");
    const CmdResult r = runArgs(lone, kFiles + as);
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> m;
    for (const char* f : {"o.txt", "r.txt", "c.csv", "f.csv"}) m[f] = mask(lone.read(f));
    return m;
  }
  void writeOld() const {
    // Longer than any new content: a replacement that kept the old tail would show.
    std::string old;
    for (int i = 0; i < 20000; ++i) old += "an earlier result, line " + std::to_string(i) + "\n";
    for (const char* f : {"o.txt", "r.txt", "c.csv", "f.csv"}) s.write(f, old);
  }
  Scratch s;
};

TEST_F(Replace, AnInputErrorBeforeTheFirstSetLeavesTheEarlierFilesAsTheyWere) {
  writeOld();
  const std::string old = s.read("o.txt");
  auto recs = lines(s.read("locations.dat"));
  recs[0][14] = 'x';  // line 1: a letter in the north field
  std::string bad;
  for (const auto& l : recs) bad += l + "\n";
  s.write("bad.dat", bad);
  const CmdResult r = runArgs(s, "--replace " + kFiles + "bad.dat");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("LINE 1 OF THE INPUT FILE"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("rangeboot: no set was finished, so o.txt, r.txt, c.csv, f.csv keep the "
                       "content of the earlier run\n"),
            std::string::npos)
      << r.err;
  for (const char* f : {"o.txt", "r.txt", "c.csv", "f.csv"})
    EXPECT_TRUE(s.read(f) == old) << f << " changed";
  EXPECT_EQ(listing(s), (std::set<std::string>{"bad.dat", "c.csv", "defaults.def", "f.csv",
                                               "locations.dat", "o.txt", "r.txt"}));
}

TEST_F(Replace, AnErrorAfterTheFirstSetReplacesEveryFileWithTheSetsDone) {
  writeOld();
  auto recs = lines(s.read("locations.dat"));
  recs[124][14] = 'x';  // in the third animal: two whole sets come before it
  std::string bad;
  for (const auto& l : recs) bad += l + "\n";
  s.write("bad.dat", bad);
  const CmdResult r = runArgs(s, "--replace " + kFiles + "bad.dat");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find("keep the content"), std::string::npos) << r.err;
  const auto lone = loneRun("bad.dat");
  // Every file is the lone run's, cut at the end of the second set, and nothing else.
  const auto out = lines(s.read("o.txt"));
  ASSERT_EQ(out.size(), 70u + 46u);
  EXPECT_TRUE(lone.at("o.txt").starts_with(s.read("o.txt")));
  EXPECT_TRUE(lone.at("c.csv").starts_with(s.read("c.csv")));
  EXPECT_EQ(lines(s.read("c.csv")).size(), out.size() + 1);
  EXPECT_TRUE(lone.at("f.csv").starts_with(s.read("f.csv")));
  EXPECT_EQ(lines(s.read("f.csv")).size(), 3u);
  const std::string rpt = mask(s.read("r.txt"));
  EXPECT_EQ(rpt.find("an earlier result"), std::string::npos);
  EXPECT_EQ(lines(rpt).back(), "0ABNORMAL TERMINATION.  MM-DD-YY  HH:MM:SS  ");
}

TEST_F(Replace, ReplacedFilesHoldTheNewRunWholeAndNothingOfTheOld) {
  writeOld();
  const CmdResult r = runArgs(s, "--replace " + kFiles + "locations.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto lone = loneRun();
  for (const char* f : {"o.txt", "r.txt", "c.csv", "f.csv"})
    EXPECT_TRUE(mask(s.read(f)) == lone.at(f)) << f << " is not the run's alone";
}

TEST_F(Replace, AnOutputFileThatTakesNoRowIsNotLeftBehind) {
  // Two animals of five fixes each: both sets are below the minimum of 10.
  const auto recs = lines(s.read("locations.dat"));
  std::string few;
  for (int i = 0; i < 5; ++i) few += recs[static_cast<std::size_t>(i)] + "\n";
  for (int i = 75; i < 80; ++i) few += recs[static_cast<std::size_t>(i)] + "\n";
  s.write("few.dat", few);
  const CmdResult r =
      runArgs(s, "--settings defaults.def --output o.txt --report r.txt --quiet few.dat");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(s / "o.txt"));
  EXPECT_EQ(lines(mask(s.read("r.txt"))).back(), "0NORMAL TERMINATION.  MM-DD-YY  HH:MM:SS  ");
}

TEST_F(Replace, ABlockDeviceIsRefusedByItsType) {
  // A device number nothing answers to: even a broken check could not write to a disk.
  if (::mknod((s / "disk").c_str(), S_IFBLK | 0600, makedev(240, 254)) != 0)
    GTEST_SKIP() << "block device nodes cannot be made here (not root)";
  const CmdResult r =
      runArgs(s, "--replace --settings defaults.def --output disk --report r.txt locations.dat");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "rangeboot: --output disk is a block device (a disk): results go to files, FIFOs or "
            "character devices\n");
  EXPECT_FALSE(fs::exists(s / "r.txt"));
}

// A run held in the middle of its first set's writing: its --csv is a FIFO whose reader reads
// nothing until told to, with a buffer smaller than the set's rows.
class HeldRun {
 public:
  HeldRun(const Scratch& s, const std::string& args) {
    const std::string fifo = (s / "held.csv").string();
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fd_ = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd_, 0);
    ::fcntl(fd_, F_SETPIPE_SZ, 4096);
    const std::string cmd = "cd '" + s.dir().string() + "' && exec '" RB_EXE "' " + args +
                            " --csv held.csv > held.out 2> held.err < /dev/null";
    const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
    EXPECT_EQ(
        posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ),
        0);
    // The first byte arrives only once the run has opened (and locked) all its files and
    // finished its first set; it then stops in the write until the rest is read.
    struct pollfd p {
      fd_, POLLIN, 0
    };
    EXPECT_EQ(::poll(&p, 1, 60000), 1);
  }
  // Reads the FIFO to its end and returns the run's exit status.
  int finish() {
    ::fcntl(fd_, F_SETFL, 0);
    char buf[65536];
    while (::read(fd_, buf, sizeof buf) > 0) {
    }
    ::close(fd_);
    int st = 0;
    ::waitpid(pid_, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }

 private:
  int fd_ = -1;
  pid_t pid_ = -1;
};

TEST_F(Replace, ASecondRunOnTheSameFilesIsRefusedWhileTheFirstWritesThem) {
  // (--replace for the FIFO, which is there already.)
  const std::string first =
      "--replace --settings defaults.def --output o.txt --report r.txt --fits f.csv --seeds 11 22 "
      "--quiet "
      "locations.dat";
  HeldRun held(s, first);
  // The same targets, as a template that forgot its {} would give them; other seeds.
  const CmdResult second = runArgs(
      s,
      "--replace --settings defaults.def --output o.txt --report r.txt --fits f.csv --seeds 5 "
      "6 --quiet locations.dat");
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.err,
            "rangeboot: --output o.txt: another run is writing it (it is locked); nothing is "
            "written\n");
  // A run that starts on a file of its own is not held up by the lock of another.
  const CmdResult other =
      runArgs(s, "--settings defaults.def --output o2.txt --report r2.txt --quiet locations.dat");
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(held.finish(), 0) << s.read("held.err");
  const auto lone = loneRun();
  for (const char* f : {"o.txt", "r.txt", "f.csv"})
    EXPECT_TRUE(mask(s.read(f)) == lone.at(f)) << f << " is not the first run's alone";
}

}  // namespace
}  // namespace rbtest
