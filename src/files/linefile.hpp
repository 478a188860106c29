// Text files read line by line (from blocks of the file): the location input and the
// saved-defaults file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace rb {

class LineFile {
 public:
  // Why a line was not read whole and clean.
  enum class Fault {
    None,
    Nul,        // the line holds a NUL byte
    TooLong,    // the line passes kMaxLine characters; reading stopped there
    ReadError,  // the system reported an error (error() holds its errno)
  };
  // No record of either file comes near this; a longer line is not text data, and reading
  // stops at the bound so that a huge file without line ends fails at once.
  static constexpr std::size_t kMaxLine = 65536;
  // Characters of a line that are kept: more than any record uses.
  static constexpr std::size_t kKeep = 4096;
  // Bytes read from the stream at a time.
  static constexpr std::size_t kBlock = 65536;

  LineFile() = default;
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;
  ~LineFile() { close(); }

  // Opens an existing regular file for reading. Anything else (a directory, a device, a
  // FIFO) is refused; the open itself never waits, so a FIFO without a writer cannot block.
  bool open(const std::string& path);
  // Takes over an open stream under the given name (tests hand in streams that fail).
  void adopt(std::FILE* fp, std::string name);
  bool isOpen() const { return fp_ != nullptr; }
  // The next line without its line end, at most kKeep characters of it; false at the end
  // of the file. A line ends at LF, at CR-LF, or at a CR alone (the line end of files from
  // old Macintosh programs), so that no such file is read as one long record. `fault` says what was
  // wrong with the line. After a NUL the line is read on (without keeping it) up to its end or the
  // bound.
  bool next(std::string& line, Fault& fault);
  // The same with any fault as `bad`.
  bool next(std::string& line, bool& bad);
  // True when no further line follows.
  bool atEnd();
  // Number of the line last returned by next (1 for the first).
  long long lineNo() const { return line_no_; }
  // False when the line last returned by next had no line end: the file stops inside it
  // (it may still be being written).
  bool ended() const { return ended_; }
  // errno of the last read error.
  int error() const { return err_; }
  // The name the file was opened by, exactly as given.
  const std::string& name() const { return name_; }
  void close();

 private:
  // The next block of the stream into the buffer, when the one in hand is used up. False
  // when nothing more came: the stream ended (and is not read again), or failed_.
  bool fill();
  // The bytes p[0..k) join the line: a NUL among them marks it, and they are kept up to
  // kKeep.
  void take(std::string& line, const char* p, std::size_t k, Fault& fault) const;

  std::FILE* fp_ = nullptr;
  long long line_no_ = 0;
  int err_ = 0;
  bool ended_ = true;
  std::string name_;
  // The block in hand: bytes pos_..len_-1 of buf_ are still to be read.
  std::unique_ptr<char[]> buf_;
  std::size_t pos_ = 0, len_ = 0;
  bool eof_ = false;
  // The stream reported an error after the bytes in hand (err_ holds its errno): the next
  // line that needs more reports it, as a character by character reading would meet it
  // there.
  bool failed_ = false;
};

}  // namespace rb
