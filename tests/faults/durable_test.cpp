// What a signal or a power loss must not take from a run: the error stream keeps working
// after a write that a signal interrupted, and every file that takes its name by a rename
// has that name on disk (its folder synced) before the command ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cli/command.hpp"

namespace rbtest {
namespace {

const std::string kShim = std::string("LD_PRELOAD='") + RB_FAILSHIM +
                          "' ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 ";

// The state of a process's system call, from /proc: "1 0x2 ..." while it is in write() to
// its descriptor 2 (x86-64 numbering; other machines skip the test).
std::string syscallOf(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
  std::string l;
  std::getline(f, l);
  return l;
}

// A signal that arrives while the error stream waits on a slow reader (a terminal that
// falls behind) makes the write fail with EINTR, the stop signals not restarting calls.
// The text is written all the same, and the stream goes on: the run's end is said.
TEST(Durable, AnErrorStreamWriteThatASignalInterruptsIsMadeAgain) {
#if !defined(__x86_64__)
  GTEST_SKIP() << "the test reads x86-64 system call numbers";
#else
  Scratch s("durable_eintr");
  s.copyExample("locations.dat");
  s.copyExample("defaults.def");
  // The error stream is a pipe the test has filled: the first text the run writes there
  // (the warning that size 60 is beyond the second set) waits until the test reads.
  int p[2];
  ASSERT_EQ(::pipe2(p, O_CLOEXEC), 0);
  ::fcntl(p[1], F_SETPIPE_SZ, 4096);
  ::fcntl(p[1], F_SETFL, O_NONBLOCK);
  const std::string fill(4096, '.');
  std::size_t filled = 0;
  for (ssize_t k; (k = ::write(p[1], fill.data(), fill.size())) > 0;) filled += k;
  ::fcntl(p[1], F_SETFL, 0);
  const std::string dir = s.dir().string();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(p[1], 2);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    if (::chdir(dir.c_str()) != 0) ::_exit(123);
    ::execl(RB_EXE, RB_EXE, "--settings", "defaults.def", "--output", "o.txt", "--report", "r.txt",
            "--sizes", "3,4,5,60", "locations.dat", static_cast<char*>(nullptr));
    ::_exit(123);
  }
  ::close(p[1]);
  bool inWrite = false;
  for (int i = 0; i < 600000 && !inWrite; ++i) {  // a minute at the most, should it hang
    inWrite = syscallOf(pid).starts_with("1 0x2 ");
    if (!inWrite) ::usleep(100);
  }
  ASSERT_TRUE(inWrite) << "the run did not write to its error stream";
  // To the thread in write(), which takes it there: the write fails with EINTR. The pipe is
  // read only once the signal is no longer pending.
  ::syscall(SYS_tgkill, pid, pid, SIGINT);
  const auto pending = [&] {
    std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    for (std::string l; std::getline(f, l);)
      if (l.starts_with("SigPnd:")) return l.find_first_not_of("0\t ", 7) != std::string::npos;
    return false;
  };
  for (int i = 0; i < 600000 && pending(); ++i) ::usleep(100);
  std::string err;
  char buf[4096];
  for (ssize_t k; (k = ::read(p[0], buf, sizeof buf)) > 0;) err.append(buf, k);
  ::close(p[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  ASSERT_GE(err.size(), filled);
  EXPECT_EQ(lines(err.substr(filled)),
            (std::vector<std::string>{
                "rangeboot: warning: --sizes: 1 of the sizes listed is not from 3 to 47 and left "
                "out for ID 2 (48 locations); every set leaves out those outside 3 to its "
                "locations - 1",
                "RUN INTERRUPTED BY SIGINT: THE FILES HOLD THE SETS COMPLETED BEFORE IT."}));
#endif
}

// Each command that writes its files under a temporary name and renames them into place:
// after every rename (or link) into a folder, that folder is synced, or a power loss after
// the command could take the new name away again.
TEST(Durable, EveryRenameIsFollowedByASyncOfItsFolder) {
  const fs::path prep = fs::path(RB_BINARY_DIR) / "rangeprep";
  const fs::path plot = fs::path(RB_BINARY_DIR) / "rangeplot";
  if (!fs::exists(prep) || !fs::exists(plot)) GTEST_SKIP() << "rangeprep or rangeplot not built";
  struct Case {
    const char* what;
    const char* option;  // of rangeprep; the picture is made by rangeplot
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"new files", "", {"loc.dat", "def.txt", "loc-names.csv"}},
      {"replaced files", "--force", {"loc.dat", "def.txt", "loc-names.csv"}},
      {"a picture", nullptr, {"fig.svg"}},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s("durable_" + std::to_string(++k));
    s.copyExample("locations.dat");
    s.copyExample("defaults.def");
    fs::create_directories(s / "out");
    const std::string folder = fs::canonical(s / "out").string();
    s.write("in.csv",
            "animal,time,e,n\n"
            "Elk A,2023-06-01T08:00Z,600100,4400100\n"
            "Elk A,2023-06-02T08:00Z,600900,4401200\n"
            "Elk A,2023-06-03T08:00Z,601500,4400500\n");
    if (c.option != nullptr && *c.option != '\0')
      for (const char* f : {"out/loc.dat", "out/def.txt", "out/loc-names.csv"}) s.write(f, "old\n");
    const std::string command =
        c.option != nullptr
            ? "'" + prep.string() + "' --id animal --time time --east e --north n " + c.option +
                  " in.csv '" + folder + "/loc.dat' '" + folder + "/def.txt'"
            : "'" + std::string(RB_EXE) +
                  "' --settings defaults.def --output o.txt --report r.txt --quiet "
                  "locations.dat < /dev/null && '" +
                  plot.string() + "' o.txt r.txt '" + folder + "/fig.svg'";
    const std::string cmd = "cd '" + s.dir().string() + "' && " + kShim + "RB_SHIM_LOG='" +
                            (s / "calls.log").string() + "' sh -c \"" + command +
                            "\" > run.out 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << s.read("run.out");
    std::vector<std::string> named;
    bool synced = true;
    for (const auto& l : lines(s.read("calls.log"))) {
      if (l.starts_with("rename ") || l.starts_with("link ")) {
        const fs::path to = l.substr(l.rfind(' ') + 1);
        if (fs::path(to).parent_path() != folder) continue;
        EXPECT_TRUE(synced) << "a rename before the folder was synced after the one before";
        named.push_back(to.filename().string());
        synced = false;
      }
      if (l == "fsync " + folder) synced = true;
    }
    EXPECT_TRUE(synced) << "the last rename into " << folder << " is not followed by a sync";
    std::sort(named.begin(), named.end());
    std::vector<std::string> want = c.names;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(named, want);
  }
}

}  // namespace
}  // namespace rbtest
