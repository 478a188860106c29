// The run's result files, written record by record and handed to the file a whole piece at
// a time (a location set, say), so that an interrupted or failed run leaves each file at the
// end of a piece. Write failures are never silent. A regular file is held under an
// advisory lock (flock) while it is open, so that two runs never write one file at once:
// the second is refused. A file being replaced can keep its earlier content until the run
// has something whole to put in its place.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "console/sink.hpp"
#include "files/linefile.hpp"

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
  // Creates the file, or empties an existing one when mayReplace; false when it cannot be
  // opened for writing. A FIFO without a reader is not waited for: it cannot be opened. A
  // block device is refused. keepOld: an existing regular file is not emptied now but at
  // release(); until then what is written is held in memory (see release()).
  bool create(const std::string& path, bool mayReplace = true, bool keepOld = false);
  // True when the last create() failed because another process holds the file's lock.
  bool busy() const { return busy_; }
  // For a file opened with keepOld: empties it and writes what was held, from then on
  // writing as any other file; a failure is reported on the console and ends the run. A
  // file closed without release() keeps its earlier content, and what was held is dropped.
  void release();
  // release() of several files, in the order given, with all of them emptied before any is
  // written.
  static void releaseAll(std::initializer_list<RecordFile*> files);
  // True while a file opened with keepOld still holds its earlier content.
  bool keepingOld() const { return keeping_; }
  // The descriptor a signal handler may append to after the last whole piece: a file (or
  // FIFO) written as it is, with this run's content; -1 for a print command, a file still
  // keeping its earlier content, or none open.
  int appendFd() const { return fd_ >= 0 && !printer_ && !keeping_ ? fd_ : -1; }
  // Sends the records to a print command's standard input (argv[0] is looked up on PATH,
  // no shell); carriage control is turned into printer control ("1" form feed, "0" a blank
  // line, position 1 removed). False when the command cannot be started.
  bool pipeTo(const char* const argv[]);
  bool isOpen() const { return fd_ >= 0; }
  // True when create() made the file (it did not exist before).
  bool created() const { return created_; }

  // One record, stored exactly as formatted (carriage control included). Records are held
  // until the next flush, which hands them to the file in one piece.
  void put(std::string_view record) override;
  // Writes the records held so far in one piece; a failure is reported on the console and
  // ends the run abnormally, the file cut back to where the last flush left it.
  void flush();
  // The same without the console: false when the write failed (err: its errno); the file
  // is then cut back to the end of the last piece written whole.
  bool write(int& err);
  // Forgets the records held and not yet written.
  void drop() { pending_.clear(); }
  // Bytes written whole so far; rewind(n) cuts a regular file back to n of them.
  long long written() const { return written_; }
  void rewind(long long n);
  // Removes (and closes) the file when this object created it and nothing was ever written
  // to it, and it is still the same file; leaves any other file open.
  void removeIfUnused();
  // Closes the file, writing what is held; false when a write failed (no console action).
  bool close();
  const std::string& name() const { return name_; }
  // The console message and abnormal end of a failed write with that errno.
  [[noreturn]] void fail(int err);

 private:
  int fd_ = -1;
  int child_ = -1;  // print command process, when piping
  bool printer_ = false;
  bool regular_ = false;
  bool created_ = false;
  bool busy_ = false;
  bool keeping_ = false;
  std::string held_;  // what keepOld holds back, as the file would have it
  unsigned long long dev_ = 0, ino_ = 0;
  long long written_ = 0;
  std::string pending_;
  Console* con_ = nullptr;
  std::string name_;
};

// True when a file of that name exists (it can be opened for reading).
bool fileExists(const std::string& path);
// True when both names lead to the same file.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace rb
