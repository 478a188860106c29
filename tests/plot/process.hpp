// The built rangeplot run as a separate process in a scratch folder, as a user runs it.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/scratch.hpp"
#include "common/text.hpp"

namespace plottest {

namespace fs = std::filesystem;

inline fs::path plotExe() {
  return fs::path(RB_BINARY_DIR) / "rangeplot";
}

// Skips the test when the command is not built.
#define RB_NEED_RANGEPLOT()                                                        \
  do {                                                                             \
    if (!std::filesystem::exists(plottest::plotExe()))                             \
      GTEST_SKIP() << "rangeplot is not built at " << plottest::plotExe().string() \
                   << "; build the target rangeplot first";                        \
  } while (0)

// The plot tests name their files as text.
class Scratch : public rbtest::ScratchDir {
 public:
  explicit Scratch(const std::string& tag) : ScratchDir("rb_plot", tag) {}
  std::string operator/(const std::string& n) const { return (dir() / n).string(); }
};

struct PlotRun {
  int status = -1;
  std::string out, err;
};

inline std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// rangeplot with these arguments, started in the scratch folder with no standard input;
// a run that hangs is ended after 20 s (status 124).
inline PlotRun runPlot(const Scratch& s, const std::vector<std::string>& args) {
  std::string cmd = "cd " + quoted(s.dir().string()) + " && timeout 20 " + quoted(plotExe());
  for (const std::string& a : args) cmd += " " + quoted(a);
  const std::string so = s / ".stdout", se = s / ".stderr";
  cmd += " < /dev/null > " + quoted(so) + " 2> " + quoted(se);
  const int st = std::system(cmd.c_str());
  PlotRun r;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.out = rbtest::slurp(so);
  r.err = rbtest::slurp(se);
  fs::remove(so);
  fs::remove(se);
  return r;
}

}  // namespace plottest
