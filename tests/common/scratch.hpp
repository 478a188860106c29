// A folder of a test's own under the system's temporary folder, removed when the test is
// done (kept when RB_KEEP is set, to look at what the run left).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "common/text.hpp"

namespace rbtest {

class ScratchDir {
 public:
  // prefix_tag_pid_serial: tests of one process, and processes running side by side, never
  // share a folder.
  ScratchDir(const std::string& prefix, const std::string& tag) {
    static std::atomic<int> serial{0};
    dir_ = std::filesystem::temp_directory_path() /
           (prefix + "_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~ScratchDir() {
    std::error_code ec;
    if (std::getenv("RB_KEEP") == nullptr) std::filesystem::remove_all(dir_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  void write(const std::string& name, const std::vector<std::string>& lines) const {
    std::ofstream o(dir_ / name, std::ios::binary);
    for (const std::string& l : lines) o << l << "\n";
  }
  std::string read(const std::string& name) const { return slurp(dir_ / name); }
  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace rbtest
