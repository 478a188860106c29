// Text files read line by line: the location input and the saved-defaults file.
#pragma once

#include <cstdio>
#include <string>

namespace rb {

class LineFile {
 public:
  LineFile() = default;
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;
  ~LineFile() { close(); }

  // Opens an existing regular file for reading.
  bool open(const std::string& path);
  bool isOpen() const { return fp_ != nullptr; }
  // The next line without its line end (LF or CR-LF); false at the end of the file.
  // `bad` is set when the line holds a NUL byte or cannot be read.
  bool next(std::string& line, bool& bad);
  // True when no further line follows.
  bool atEnd();
  void close();

 private:
  std::FILE* fp_ = nullptr;
};

}  // namespace rb
