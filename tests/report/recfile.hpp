// A report or output file on disk for one test, read back line by line.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/files.hpp"

namespace rbtest {

// The static counter gives every call in the process its own name, and the process id keeps test
// programs running at the same time apart. The path is only composed here; no file is created.
inline std::string tempPath(const std::string& tag) {
  static int n = 0;
  auto p = std::filesystem::temp_directory_path() /
           ("rb_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
  return p.string();
}

// Line ends are dropped, and a file that cannot be opened gives an empty vector, not an error.
inline std::vector<std::string> readLines(const std::string& path) {
  std::ifstream f(path);
  std::vector<std::string> v;
  for (std::string l; std::getline(f, l);) v.push_back(l);
  return v;
}

struct TempRecordFile {
  explicit TempRecordFile(const std::string& tag) : path(tempPath(tag)) { file.create(path); }
  ~TempRecordFile() {
    file.close();
    std::filesystem::remove(path);
  }
  // Flushing comes first because the file is still open for writing while a second stream reads
  // it.
  std::vector<std::string> lines() {
    file.flush();
    return readLines(path);
  }
  std::string path;
  rb::RecordFile file;
};

}  // namespace rbtest
