// rangeprep ended by a signal while it works: none of its temporary files stays behind, and
// no target is touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

namespace fs = std::filesystem;
using rb::test::Scratch;

TEST(PrepSignal, KilledWhileReadingItLeavesNoTemporaryFile) {
  NEED_PREP_EXE();
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    Scratch s("prepsig");
    s.write("def.txt", "old defaults\n");
    const std::string in = (s / "in.csv").string();
    ASSERT_EQ(::mkfifo(in.c_str(), 0600), 0);
    // Held open for writing first, so that the command's read waits for more rows.
    const int w = ::open(in.c_str(), O_RDWR);
    ASSERT_GE(w, 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(w);
      if (::chdir(s.dir().c_str()) != 0) ::_exit(121);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::signal(SIGINT, SIG_DFL);
      ::signal(SIGHUP, SIG_DFL);
      const std::string exe = rb::test::prepExe().string();
      ::execl(exe.c_str(), exe.c_str(), "--force", "--id", "a", "--time", "t", "--east", "e",
              "--north", "n", "in.csv", "loc.dat", "def.txt", static_cast<char*>(nullptr));
      ::_exit(123);
    }
    // More rows than a pipe holds: once they are written the command has read some, so its
    // temporary files exist (every output is opened before the input is read).
    std::string rows = "a,t,e,n\n";
    while (rows.size() < (1u << 18)) rows += "B,2023-06-01T08:00:00Z,600100,4400200\n";
    std::size_t done = 0;
    while (done < rows.size()) {
      const ssize_t n = ::write(w, rows.data() + done, rows.size() - done);
      ASSERT_GT(n, 0);
      done += static_cast<std::size_t>(n);
    }
    bool sawTmp = false;
    for (const auto& e : fs::directory_iterator(s.dir()))
      sawTmp = sawTmp || e.path().filename().string().find(".tmp-") != std::string::npos;
    EXPECT_TRUE(sawTmp) << "the command was not yet writing";
    ASSERT_EQ(::kill(pid, sig), 0);
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ::close(w);
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << st;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(s.dir())) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"def.txt", "in.csv"}));
    EXPECT_EQ(rbtest::slurp(s / "def.txt"), "old defaults\n");
  }
}

}  // namespace
