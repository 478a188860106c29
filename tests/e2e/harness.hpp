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

#include "common/scratch.hpp"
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

class Scratch : public ScratchDir {
 public:
  explicit Scratch(const std::string& tag) : ScratchDir("rb_e2e", tag) {}
  void copyExample(const std::string& name) const {
    fs::copy_file(fs::path(RB_SOURCE_DIR) / "examples" / name, dir() / name,
                  fs::copy_options::overwrite_existing);
  }

  // Runs rangeboot in the folder with `answers` on standard input.
  RunResult run(const std::string& answers, const std::string& env = "") const {
    write("answers.in", answers);
    // A run that hangs is ended after a minute and fails its test.
    std::string cmd = "cd '" + dir().string() + "' && " + env +
                      " timeout 60 '" RB_EXE "' < answers.in > console.out 2>&1";
    int st = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.console = read("console.out");
    return r;
  }
};

}  // namespace rbtest
