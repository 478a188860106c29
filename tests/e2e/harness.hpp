// Runs the built program as a separate process in a scratch folder, with an answer file
// on its standard input, and reads back what it left.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/text.hpp"

namespace rbtest {

namespace fs = std::filesystem;

// Date and time stamps replaced by fixed marks so runs can be compared.
inline std::string mask(const std::string& s) {
  static const std::regex date(R"(\d\d-\d\d-\d\d  )");
  static const std::regex time(R"(\d\d:\d\d:\d\d  )");
  return std::regex_replace(std::regex_replace(s, date, "MM-DD-YY  "), time, "HH:MM:SS  ");
}

struct RunResult {
  int status = -1;
  std::string console;
};

class Scratch {
 public:
  explicit Scratch(const std::string& tag) {
    dir_ = fs::temp_directory_path() / ("rb_e2e_" + tag + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~Scratch() {
    if (std::getenv("RB_KEEP") == nullptr) fs::remove_all(dir_);
  }
  const fs::path& dir() const { return dir_; }
  fs::path operator/(const std::string& n) const { return dir_ / n; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  void copyExample(const std::string& name) const {
    fs::copy_file(fs::path(RB_SOURCE_DIR) / "examples" / name, dir_ / name,
                  fs::copy_options::overwrite_existing);
  }
  std::string read(const std::string& name) const { return slurp(dir_ / name); }

  // Runs rangeboot in the folder with `answers` on standard input.
  RunResult run(const std::string& answers, const std::string& env = "") const {
    write("answers.in", answers);
    // A run that hangs is ended after a minute and fails its test.
    std::string cmd = "cd '" + dir_.string() + "' && " + env +
                      " timeout 60 '" RB_EXE "' < answers.in > console.out 2>&1";
    int st = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.console = read("console.out");
    return r;
  }

 private:
  fs::path dir_;
};

}  // namespace rbtest
