// Helpers shared by the input tests: records placed by column, a scripted console and
// input files in a scratch folder.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "console/console.hpp"

namespace rb::test {

// A line with each text placed at its 1-based column, blanks elsewhere.
inline std::string place(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string s;
  for (const auto& [col, text] : parts) {
    const std::size_t at = static_cast<std::size_t>(col - 1);
    if (s.size() < at + text.size()) s.resize(at + text.size(), ' ');
    s.replace(at, text.size(), text);
  }
  return s;
}

struct Io {
  explicit Io(const std::string& input = "") : in(input), con(in, out, true) {}
  std::istringstream in;
  std::ostringstream out;
  Console con;
};

// A file of the given content, removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& content) {
    static std::atomic<int> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            ("rb_input_" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + ".dat");
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~TempFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace rb::test
