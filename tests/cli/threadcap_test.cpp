// Threads asked beyond what helps: not started (each would hold its own workspace, which
// grows with the set), said once, and the results the same as ever.
#include <gtest/gtest.h>

#include <string>

#include "cli/command.hpp"
#include "parallel/threads.hpp"

namespace rbtest {
namespace {

TEST(ThreadCap, ThreadsBeyondTheCapAreNotStartedAndTheRunSaysSo) {
  const int cap = rb::threadCap();
  // The cases below ask for 256 threads, so the warning can appear only where the cap is lower
  // than that.
  if (cap >= 256) GTEST_SKIP() << "this machine may use every thread the option allows";
  Scratch s("threadcap");
  s.copyExample("locations.dat");
  s.copyExample("defaults.def");
  const std::string files =
      " --settings defaults.def --output out.txt --report rpt.txt "
      "locations.dat";
  const CmdResult one = runArgs(s, "--threads 1" + files);
  ASSERT_EQ(one.status, 0) << one.err;
  // Taken before the loop, whose runs write out.txt again; the one-thread result is what each of
  // them must reproduce.
  const std::string out1 = s.read("out.txt");
  const int n = rb::processorsAvailable();
  const std::string said =
      ": this process may use " + std::to_string(n) + " processor" + (n == 1 ? "" : "s") +
      ", and threads beyond them add no speed, only memory; " + std::to_string(cap) + " are used\n";
  // An empty env leaves the request to the arguments; err is the first line expected on the error
  // stream, with its line end.
  struct Case {
    std::string args, env, err;
  } cases[] = {
      {"--replace --threads 256" + files, "", "rangeboot: warning: --threads 256" + said},
      {"--replace" + files, "RANGEBOOT_THREADS=256",
       "rangeboot: warning: RANGEBOOT_THREADS=256" + said},
      {"--replace --quiet --threads 256" + files, "", ""},
  };
  for (const Case& c : cases) {
    const CmdResult r = runArgs(s, c.args, c.env);
    ASSERT_EQ(r.status, 0) << r.err;
    // Only the first line is compared. With nothing written, find gives npos, npos + 1 wraps to 0
    // and the piece is empty, which is what the --quiet case expects.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err) << c.args;
    EXPECT_EQ(s.read("out.txt"), out1) << c.args;
  }
}

}  // namespace
}  // namespace rbtest
