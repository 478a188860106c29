// The run's files read whole, as lines. Only regular files are read: a FIFO, a terminal or
// a device such as /dev/zero would block or never end, and no run writes one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "plot/fields.hpp"
#include "plot/plot.hpp"

namespace rb {

namespace {

// A row of the output file has 90 columns and a report record fewer than 140; a line far
// longer than either is not one of the run's files, and is not held.
constexpr std::size_t kMaxLine = 64 * 1024;

const char* kindOf(mode_t m) {
  if (S_ISDIR(m)) return "a folder";
  if (S_ISFIFO(m)) return "a FIFO";
  if (S_ISCHR(m)) return "a character device";
  if (S_ISBLK(m)) return "a block device";
  if (S_ISSOCK(m)) return "a socket";
  return "not a regular file";
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::vector<std::string> readLines(const std::string& path, std::string_view what) {
  const std::string named = std::string(what) + " " + path;
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for ever; the kind of
  // file is looked at on the open descriptor, so nothing can be swapped in between.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) throw PlotError(named + ": cannot be opened (" + std::strerror(errno) + ")");
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0)
    throw PlotError(named + ": cannot be opened (" + std::strerror(errno) + ")");
  if (!S_ISREG(st.st_mode))
    throw PlotError(named + ": is " + kindOf(st.st_mode) +
                    ", not a regular file; give the file the run wrote");
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);

  // Files as other tools rewrite them: LF, CR-LF or CR line ends, and a UTF-8 byte order
  // mark at the start, which an editor may add and which is no part of the first line.
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;    // a line has begun
  bool afterCr = false;    // the last byte ended a line with CR: an LF right after it is its pair
  std::size_t offset = 0;  // bytes read so far
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  std::string head;  // the first bytes, held until they are known not to be the mark
  char buf[65536];
  auto take = [&](char c) {
    const int ln = static_cast<int>(lines.size()) + 1;
    if (c == '\n' || c == '\r') {
      const bool pair = c == '\n' && afterCr;
      afterCr = c == '\r';
      if (pair) return;
      lines.push_back(std::move(line));
      line.clear();
      pending = false;
      return;
    }
    afterCr = false;
    if (c == '\0') throw PlotError(atLine(path, ln, "a NUL byte: not a text file of the run"));
    if (line.size() >= kMaxLine)
      throw PlotError(atLine(
          path, ln,
          "longer than " + std::to_string(kMaxLine) + " bytes: not a line of the run's files"));
    line += c;
    pending = true;
  };
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw PlotError(atLine(path, static_cast<int>(lines.size()) + 1,
                             std::string("read error (") + std::strerror(errno) + ")"));
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i, ++offset) {
      if (offset < kBom.size()) {
        head += buf[i];
        if (kBom.substr(0, head.size()) == head) {
          if (head.size() == kBom.size()) head.clear();  // the whole mark: dropped
          continue;
        }
        for (char c : head) take(c);
        head.clear();
        offset = kBom.size() - 1;  // past the mark's bytes: the rest is read as it comes
        continue;
      }
      take(buf[i]);
    }
  }
  for (char c : head) take(c);  // a file shorter than the mark that begins like it
  if (pending) lines.push_back(std::move(line));
  return lines;
}

}  // namespace rb
