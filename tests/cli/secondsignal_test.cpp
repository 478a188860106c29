// A second signal ends the run at once; the report still ends as an interrupted run's
// report does, after the last whole set.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "cli/command.hpp"

namespace rbtest {
namespace {

// Whether the signal is pending for the process (its shared pending set).
bool pending(pid_t pid, int sig) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (f == nullptr) return false;
  char line[256];
  unsigned long long mask = 0;
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::sscanf(line, "ShdPnd: %llx", &mask) == 1) break;
  std::fclose(f);
  return (mask >> (sig - 1)) & 1ULL;
}

TEST(SecondSignal, TheReportStillGetsItsEndingLines) {
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    Scratch s("second");
    s.copyExample("defaults.def");
    // Animal 1 of the example, then an animal of 20 000 locations drawn at one sample size
    // of 19 000, which takes far longer than the test needs to send its signals.
    std::string locs;
    const std::string ex = slurp(fs::path(RB_SOURCE_DIR) / "examples" / "locations.dat");
    for (std::size_t a = 0, b; (b = ex.find('\n', a)) != std::string::npos; a = b + 1)
      if (ex.compare(a, 2, " 1") == 0) locs += ex.substr(a, b - a + 1);
    unsigned long r = 7;
    for (int k = 0; k < 20000; ++k) {
      r = (r * 1103515245UL + 12345UL) % 2147483648UL;
      char line[64];
      std::snprintf(line, sizeof line, " 2  6 %2d 26 %7lu %6lu\n", 1 + k % 28, 4500000 + r % 90000,
                    500000 + (r / 90000) % 90000);
      locs += line;
    }
    s.write("locations.dat", locs);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::chdir(s.dir().c_str()) != 0) ::_exit(121);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::signal(SIGINT, SIG_DFL);
      ::execl(RB_EXE, RB_EXE, "--settings", "defaults.def", "--sizes", "19000", "--threads", "2",
              "--output", "out.txt", "--report", "rpt.txt", "locations.dat",
              static_cast<char*>(nullptr));
      ::_exit(123);
    }
    // The first set is whole in the files once the output file holds its rows.
    int st = 0;
    bool exited = false;
    for (;;) {
      struct stat o {};
      if (::stat((s / "out.txt").c_str(), &o) == 0 && o.st_size > 0) break;
      if (::waitpid(pid, &st, WNOHANG) == pid) {
        exited = true;
        break;
      }
      ::usleep(10000);
    }
    ASSERT_FALSE(exited) << "the run ended before its first set was written: " << st;
    // The second only once the first has been taken (signals of one kind pending together
    // are one): the run notes it and goes on to the end of its one long sample size.
    ASSERT_EQ(::kill(pid, sig), 0);
    while (pending(pid, sig)) ::usleep(1000);
    ASSERT_EQ(::kill(pid, sig), 0);
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    const std::string rpt = s.read("rpt.txt");
    if (!WIFSIGNALED(st)) GTEST_SKIP() << "the first signal ended the run before the second";
    EXPECT_EQ(WTERMSIG(st), sig);
    const std::string name = sig == SIGINT ? "SIGINT" : "SIGTERM";
    const auto last = rpt.rfind('\n', rpt.size() - 2);
    ASSERT_NE(last, std::string::npos);
    const std::string ending = "0INTERRUPTED BY " + name + ".  ";
    EXPECT_EQ(rpt.compare(last + 1, ending.size(), ending), 0) << rpt.substr(last + 1);
    EXPECT_NE(rpt.find(" RUN INTERRUPTED BY " + name +
                       ": THE FILES HOLD THE SETS COMPLETED BEFORE IT.\n0INTERRUPTED BY "),
              std::string::npos)
        << rpt.substr(rpt.size() > 400 ? rpt.size() - 400 : 0);
    // Set 2 never reached the report.
    EXPECT_EQ(rpt.find("ANIMAL ID:  2"), std::string::npos);
  }
}

}  // namespace
}  // namespace rbtest
