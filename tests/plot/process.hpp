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

class Scratch {
 public:
  explicit Scratch(const std::string& tag) {
    static std::atomic<int> serial{0};
    dir_ = fs::temp_directory_path() /
           ("rb_plot_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~Scratch() {
    std::error_code ec;
    if (std::getenv("RB_KEEP") == nullptr) fs::remove_all(dir_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& dir() const { return dir_; }
  std::string operator/(const std::string& n) const { return (dir_ / n).string(); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  void write(const std::string& name, const std::vector<std::string>& lines) const {
    std::ofstream o(dir_ / name, std::ios::binary);
    for (const std::string& l : lines) o << l << "\n";
  }
  std::string read(const std::string& name) const { return rbtest::slurp(dir_ / name); }
  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir_)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }

 private:
  fs::path dir_;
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
