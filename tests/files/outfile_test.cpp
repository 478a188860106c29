// Files written whole: what a target is before, during and after a write, for every kind of
// target a user can name.
#include "files/outfile.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/text.hpp"

namespace rb {
namespace {

namespace fs = std::filesystem;
using rbtest::slurp;

// Each test works in a private folder under the system's temporary directory. Many tests end by
// comparing the folder's whole listing with an exact set of names, so one file too many or too few
// fails them.
class OutFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name together keep test programs that run at the same time out
    // of each other's folders.
    dir = fs::temp_directory_path() /
          ("rb_outfile_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left a folder of the same name; its files would upset the
    // exact listings.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The error_code overloads report instead of throwing. Write permission is added first because
    // one test sets the folder to 0555, and entries cannot be removed from a folder its owner may
    // not write.
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
  std::string path(const std::string& n) const { return (dir / n).string(); }
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes it, so
  // the text is in the file before the caller's next step.
  void put(const std::string& n, const std::string& text) const {
    std::ofstream(dir / n, std::ios::binary) << text;
  }
  // The names in a folder: a temporary file left behind shows here.
  static std::set<std::string> names(const fs::path& d) {
    // Directory iteration has no fixed order; a set makes the comparison independent of it.
    std::set<std::string> s;
    for (const auto& e : fs::directory_iterator(d)) s.insert(e.path().filename().string());
    return s;
  }
  // Uses lstat, not stat, so that a symbolic link is reported as a link and not as the file it
  // leads to. The result holds both the file type and the permission bits; callers mask with 07777
  // or use the S_IS macros.
  static mode_t modeOf(const std::string& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode;
  }
  fs::path dir;
};

const std::vector<std::string> kNoInputs;

TEST_F(OutFileTest, ANewFileAppearsOnlyAtCommitWithTheUmasksMode) {
  // The umask belongs to the whole process and is changed just around open(). It is back to its
  // old value before commit(), so the 0640 expected below must come from the mask in force at
  // open.
  const mode_t old = ::umask(027);
  OutFile f;
  std::string why;
  ASSERT_TRUE(f.open(path("new.txt"), false, kNoInputs, why)) << why;
  ::umask(old);
  ASSERT_TRUE(f.write("first\n"));
  ASSERT_TRUE(f.write("second\n"));
  EXPECT_FALSE(fs::exists(path("new.txt")));  // only the temporary file so far
  // The single entry is not new.txt, so it is the temporary file, lying in the same folder as the
  // target.
  EXPECT_EQ(names(dir).size(), 1u);
  ASSERT_TRUE(f.commit()) << f.why();
  EXPECT_EQ(slurp(path("new.txt")), "first\nsecond\n");
  EXPECT_EQ(modeOf(path("new.txt")) & 07777, 0640u);  // 0666 & ~027, not mkstemp's 0600
  EXPECT_EQ(names(dir), (std::set<std::string>{"new.txt"}));
}

TEST_F(OutFileTest, AReplacedFileKeepsItsOldContentUntilCommitAndItsMode) {
  put("old.txt", "old content\n");
  // 0604 is not what a common umask gives a new file (022 gives 0644), so finding it after the
  // commit shows that the mode was taken from the replaced file.
  fs::permissions(path("old.txt"), fs::perms(0604));
  OutFile f;
  std::string why;
  ASSERT_TRUE(f.open(path("old.txt"), true, kNoInputs, why)) << why;
  // Larger than what is held back, so that some of it reaches the temporary file now.
  const std::string big(200000, 'x');
  ASSERT_TRUE(f.write(big));
  EXPECT_EQ(slurp(path("old.txt")), "old content\n");
  ASSERT_TRUE(f.commit()) << f.why();
  EXPECT_EQ(slurp(path("old.txt")), big);
  EXPECT_EQ(modeOf(path("old.txt")) & 07777, 0604u);
  EXPECT_EQ(names(dir), (std::set<std::string>{"old.txt"}));
}

TEST_F(OutFileTest, AFileBeingReplacedCannotBeReplacedByASecondWriterAtOnce) {
  put("old.txt", "old content\n");
  // Two objects in one process stand for two commands. The second is refused once and then opened
  // again, so an OutFile whose open() failed must be usable for another attempt.
  OutFile first, second;
  std::string why;
  ASSERT_TRUE(first.open(path("old.txt"), true, kNoInputs, why)) << why;
  ASSERT_TRUE(first.write("first\n"));
  EXPECT_FALSE(second.open(path("old.txt"), true, kNoInputs, why));
  EXPECT_EQ(why, path("old.txt") + " is being written by another command");
  ASSERT_TRUE(first.commit()) << first.why();
  // Once the first has renamed its file into place, the name is free again.
  ASSERT_TRUE(second.open(path("old.txt"), true, kNoInputs, why)) << why;
  ASSERT_TRUE(second.write("second\n"));
  ASSERT_TRUE(second.commit()) << second.why();
  EXPECT_EQ(slurp(path("old.txt")), "second\n");
  EXPECT_EQ(names(dir), (std::set<std::string>{"old.txt"}));
}

TEST_F(OutFileTest, WithoutCommitOnlyTheTemporaryFileIsRemoved) {
  put("keep.txt", "keep\n");
  // In the first pass the destructor runs on an object that was already abandoned, in the second
  // it does the whole cleanup alone. Both must end in the same folder content.
  for (bool explicitAbandon : {true, false}) {
    {
      OutFile f;
      std::string why;
      ASSERT_TRUE(f.open(path("keep.txt"), true, kNoInputs, why)) << why;
      ASSERT_TRUE(f.write(std::string(100000, 'y')));
      ASSERT_TRUE(f.finish());  // complete, but never renamed
      if (explicitAbandon) f.abandon();
    }  // the destructor abandons
    EXPECT_EQ(slurp(path("keep.txt")), "keep\n");
    EXPECT_EQ(names(dir), (std::set<std::string>{"keep.txt"}));
  }
}

// Targets that are refused at open, and left exactly as they were.
TEST_F(OutFileTest, RefusedTargetsAreLeftAsTheyWere) {
  put("in.csv", "input\n");
  put("exists.txt", "mine\n");
  fs::create_directory(dir / "folder");
  // A hard link is the same file under another name. Comparing path strings would miss it, as it
  // would the symbolic link on the next line, and a write there could destroy the input.
  fs::create_hard_link(dir / "in.csv", dir / "hardlink.csv");
  fs::create_symlink(dir / "in.csv", dir / "link-to-input");
  fs::create_symlink(dir / "missing", dir / "dangling");
  // Nothing opens this FIFO for reading. An ordinary blocking open for writing would wait for a
  // reader without end, so the case also shows that open() returns instead of hanging.
  ASSERT_EQ(::mkfifo(path("lonely.fifo").c_str(), 0666), 0);
  put("readonly.txt", "ro\n");
  fs::permissions(path("readonly.txt"), fs::perms(0444));
  const std::vector<std::string> inputs{path("in.csv")};
  // The field replace is handed to open(), and why is the complete message expected. Only
  // exists.txt is tried with replace false; the other cases are refused even though replacing was
  // allowed.
  struct Case {
    std::string name;
    bool replace;
    std::string why;
  };
  std::vector<Case> cases = {
      {"exists.txt", false, path("exists.txt") + " exists"},
      {"folder", true, path("folder") + " is a folder"},
      {"in.csv", true, path("in.csv") + " is an input file"},
      {"hardlink.csv", true, path("hardlink.csv") + " is the input file " + path("in.csv")},
      {"link-to-input", true, path("link-to-input") + " is the input file " + path("in.csv")},
      {"dangling", true,
       path("dangling") +
           " is a symbolic link to a file that cannot be reached: No such file or directory"},
      {"lonely.fifo", true, path("lonely.fifo") + " is a FIFO that no process reads"},
  };
  if (::geteuid() != 0) {  // root may write any file
    cases.push_back(
        {"readonly.txt", true, path("readonly.txt") + " is not writable: Permission denied"});
  }
  // Taken after the targets are made, so a temporary file left by a refused open() would show up
  // as a difference.
  const auto before = names(dir);
  for (const auto& c : cases) {
    OutFile f;
    std::string why;
    EXPECT_FALSE(f.open(path(c.name), c.replace, inputs, why)) << c.name;
    EXPECT_EQ(why, c.why);
    // The reason is given twice, through the argument and through why() of the object. After a
    // refused open() the object stays usable to the extent that write() answers false.
    EXPECT_EQ(f.why(), c.why);
    EXPECT_FALSE(f.write("x"));
  }
  EXPECT_EQ(names(dir), before);
  EXPECT_EQ(slurp(path("in.csv")), "input\n");
  EXPECT_EQ(slurp(path("exists.txt")), "mine\n");
  EXPECT_TRUE(S_ISFIFO(modeOf(path("lonely.fifo"))));
  EXPECT_TRUE(S_ISLNK(modeOf(path("dangling"))));
}

TEST_F(OutFileTest, ANameThatAppearsWhileWritingIsNotReplaced) {
  OutFile f;
  std::string why;
  ASSERT_TRUE(f.open(path("race.txt"), false, kNoInputs, why)) << why;
  ASSERT_TRUE(f.write("new\n"));
  // The name was free at open(), so a check made there cannot see this file. A plain rename at
  // commit() would replace it silently; the commit has to notice the newcomer and fail.
  put("race.txt", "someone else's\n");
  EXPECT_FALSE(f.commit());
  EXPECT_EQ(f.why(), path("race.txt") + " appeared while it was written");
  EXPECT_EQ(slurp(path("race.txt")), "someone else's\n");
  // After the failed commit, abandon() must leave just the other writer's file in the folder.
  f.abandon();
  EXPECT_EQ(names(dir), (std::set<std::string>{"race.txt"}));
}

TEST_F(OutFileTest, ASymlinkToARegularFileStaysAndItsTargetIsReplaced) {
  fs::create_directory(dir / "real");
  put("real/data.txt", "old\n");
  // The link's target is relative, so it has to be resolved against the folder that holds the
  // link, not against the current directory of the process.
  fs::create_symlink(fs::path("real") / "data.txt", dir / "link.txt");
  OutFile f;
  std::string why;
  ASSERT_TRUE(f.open(path("link.txt"), true, kNoInputs, why)) << why;
  ASSERT_TRUE(f.write("new\n"));
  // The temporary file lies beside the real file, so that the rename stays in one folder.
  EXPECT_EQ(names(dir / "real").size(), 2u);
  ASSERT_TRUE(f.commit()) << f.why();
  // Renaming onto link.txt itself would have turned the link into a regular file and left
  // real/data.txt old.
  EXPECT_TRUE(S_ISLNK(modeOf(path("link.txt"))));
  EXPECT_EQ(slurp(path("real/data.txt")), "new\n");
  EXPECT_EQ(names(dir / "real"), (std::set<std::string>{"data.txt"}));
}

// A FIFO, directly or through a symlink, is written in place and stays a FIFO.
TEST_F(OutFileTest, AFifoWithAReaderIsWrittenInPlace) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0666), 0);
  fs::create_symlink(dir / "pipe", dir / "link-to-pipe");
  for (const std::string name : {"pipe", "link-to-pipe"}) {
    std::string got;
    // Opening a FIFO for reading waits for a writer, so the reader needs its own thread. It then
    // reads until end of file.
    std::thread reader([&] {
      std::ifstream in(path("pipe"), std::ios::binary);
      got.assign(std::istreambuf_iterator<char>(in), {});
    });
    OutFile f;
    std::string why;
    // The reader opens the FIFO at its own pace; until it has, there is no reader.
    bool opened = false;
    // Up to 500 tries with 10 ms between them wait about five seconds for the reader before the
    // test gives up.
    for (int i = 0; i < 500 && !opened; ++i) {
      // The name exists and replace is false, yet open() is expected to succeed: writing into a
      // FIFO replaces nothing.
      opened = f.open(path(name), false, kNoInputs, why);
      if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(opened) << why;
    EXPECT_TRUE(f.direct());
    const std::string text(300000, 'p');  // more than a pipe holds: blocking writes
    EXPECT_TRUE(f.write(text));
    EXPECT_TRUE(f.commit()) << f.why();
    // The reader finishes when the write end is closed. As f is still alive here, commit() itself
    // must close it, or join() would wait forever. Joining also makes got ready to be read by this
    // thread.
    reader.join();
    EXPECT_EQ(got, text);
  }
  EXPECT_TRUE(S_ISFIFO(modeOf(path("pipe"))));
  EXPECT_TRUE(S_ISLNK(modeOf(path("link-to-pipe"))));
  EXPECT_EQ(names(dir), (std::set<std::string>{"pipe", "link-to-pipe"}));
}

// Writing to a pipe without readers raises SIGPIPE, which by default ends the process. Reaching
// the checks at the end shows that the signal did not do so and that the error came back as a
// failed write.
TEST_F(OutFileTest, AReaderThatGoesAwayIsAFailedWriteNotASignal) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0666), 0);
  std::thread reader([&] {
    std::ifstream in(path("pipe"), std::ios::binary);
    char c;
    in.get(c);
  });  // reads one byte and closes
  OutFile f;
  std::string why;
  bool opened = false;
  for (int i = 0; i < 500 && !opened; ++i) {
    opened = f.open(path("pipe"), false, kNoInputs, why);
    if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(opened) << why;
  bool ok = true;
  // Up to 10,000,000 bytes are offered, far more than a pipe buffers, so the writes cannot all
  // succeed before the closed read end is met.
  for (int i = 0; i < 100 && ok; ++i) ok = f.write(std::string(100000, 'q'));
  reader.join();
  // commit() is tried only when the writes succeeded; otherwise the reason of the failed write is
  // the one checked below.
  ok = ok && f.commit();
  EXPECT_FALSE(ok);
  EXPECT_EQ(f.why(), "writing " + path("pipe") + " failed: Broken pipe");
  EXPECT_TRUE(S_ISFIFO(modeOf(path("pipe"))));
}

// Device nodes made under the test's own folder: the null device takes everything, the
// full device fails every write; both stay device nodes.
TEST_F(OutFileTest, CharacterDevicesAreWrittenInPlaceAndNeverReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "making device nodes needs root";
  ASSERT_EQ(::mknod(path("mynull").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(::mknod(path("myfull").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  ASSERT_EQ(::mknod(path("myblock").c_str(), S_IFBLK | 0666, makedev(7, 0)), 0);
  fs::create_symlink(dir / "myfull", dir / "link-to-full");
  {
    OutFile f;
    std::string why;
    ASSERT_TRUE(f.open(path("mynull"), false, kNoInputs, why)) << why;
    EXPECT_TRUE(f.write("gone\n"));
    EXPECT_TRUE(f.commit()) << f.why();
  }
  for (const std::string name : {"myfull", "link-to-full"}) {
    OutFile f;
    std::string why;
    ASSERT_TRUE(f.open(path(name), true, kNoInputs, why)) << why;
    // Five bytes fit in what the object holds back, so write() succeeds and the device's error
    // appears first at commit(). A true result from write() does not prove that the data arrived.
    EXPECT_TRUE(f.write("held\n"));  // held back until commit
    EXPECT_FALSE(f.commit());
    // The message has the name the caller gave: for the second pass that is link-to-full, not the
    // device it leads to.
    EXPECT_EQ(f.why(), "writing " + path(name) + " failed: No space left on device");
  }
  {
    OutFile f;
    std::string why;
    EXPECT_FALSE(f.open(path("myblock"), true, kNoInputs, why));
    EXPECT_EQ(why, path("myblock") + " is a block device");
  }
  EXPECT_TRUE(S_ISCHR(modeOf(path("mynull"))));
  EXPECT_TRUE(S_ISCHR(modeOf(path("myfull"))));
  EXPECT_TRUE(S_ISBLK(modeOf(path("myblock"))));
  EXPECT_TRUE(S_ISLNK(modeOf(path("link-to-full"))));
  EXPECT_EQ(names(dir), (std::set<std::string>{"mynull", "myfull", "myblock", "link-to-full"}));
}

// A write that fails midway (here: past the file size limit, as on a full disk) leaves the
// old file whole and no temporary file.
TEST_F(OutFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  put("target.txt", "old\n");
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Crossing the file size limit sends SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with an error instead, so this must come before the limit is crossed.
  auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered; the hard limit stays, so an ordinary user can raise it again
  // afterwards. The loop offers up to 1,000,000 bytes against these 4096.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool ok = true;
  std::string why;
  {
    OutFile f;
    ASSERT_TRUE(f.open(path("target.txt"), true, kNoInputs, why)) << why;
    for (int i = 0; i < 10 && ok; ++i) ok = f.write(std::string(100000, 'z'));
    ok = ok && f.commit();
    // Copied out now, because f and its reason end with this block. The destructor runs there too,
    // before the folder is checked.
    why = f.why();
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  // The checks wait until the limit and the handler are restored, so the test program's own output
  // to a file is not cut by them.
  EXPECT_FALSE(ok);
  EXPECT_EQ(why, "writing " + path("target.txt") + " failed: File too large");
  EXPECT_EQ(slurp(path("target.txt")), "old\n");
  EXPECT_EQ(names(dir), (std::set<std::string>{"target.txt"}));
}

// A folder the user cannot write to: checked in a child process of an ordinary user when the
// tests run as root, who may write anywhere.
TEST_F(OutFileTest, AReadOnlyFolderIsRefusedAndItsFileKept) {
  put("kept.txt", "kept\n");
  fs::permissions(path("kept.txt"), fs::perms(0666));
  // The file itself is writable by everyone, but the folder is not. The refusal therefore comes
  // from the temporary file, which cannot be created beside the target.
  fs::permissions(dir, fs::perms(0555));
  const std::string expected = "cannot create " + path("kept.txt") + ": Permission denied";
  // Returns a plain bool because it may run in a forked child, where a failed gtest expectation
  // would never reach the parent's results.
  auto attempt = [&] {
    OutFile f;
    std::string why;
    const bool opened = f.open(path("kept.txt"), true, kNoInputs, why);
    return !opened && why == expected;
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(attempt());
  } else {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The group is changed first: once the user id is no longer root, setgid would be refused.
      // Exit code 3 marks this preparation failing, 1 a wrong outcome and 0 the expected one.
      // _exit skips the exit handlers and does not flush output buffers copied from the parent.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
      ::_exit(attempt() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit code, so a crash is told apart here before the code
    // is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  fs::permissions(dir, fs::perms(0755));
  EXPECT_EQ(slurp(path("kept.txt")), "kept\n");
  EXPECT_EQ(names(dir), (std::set<std::string>{"kept.txt"}));
}

}  // namespace
}  // namespace rb
