// The run's result files, written record by record. Write failures are never silent: the record
// file reports them on the console and ends the run abnormally.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "run/linefile.hpp"
#include "run/sink.hpp"

namespace rb {

class Console;

class RecordFile : public RecordSink {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  // Messages about failed writes go to this console.
  void attach(Console& con) { con_ = &con; }
  // Creates or replaces the file; false when it cannot be opened for writing.
  bool create(const std::string& path);
  // Sends the records to a print command's standard input (argv[0] is looked up on PATH,
  // no shell); carriage control is turned into printer control ("1" form feed, "0" a blank
  // line, position 1 removed). False when the command cannot be started.
  bool pipeTo(const char* const argv[]);
  bool isOpen() const { return fp_ != nullptr; }

  // One record, stored exactly as formatted (carriage control included).
  void put(std::string_view record) override;
  // Pushes everything written so far to the file; a failure ends the run abnormally.
  void flush();
  // Closes the file; returns false when the last writes failed (no console action).
  bool close();
  const std::string& name() const { return name_; }

 private:
  [[noreturn]] void fail();
  std::FILE* fp_ = nullptr;
  int child_ = -1;  // print command process, when piping
  bool printer_ = false;
  Console* con_ = nullptr;
  std::string name_;
};

// True when a file of that name exists (it can be opened for reading).
bool fileExists(const std::string& path);
// True when both names lead to the same file.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace rb
