#include "files/linefile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace rb {

bool LineFile::open(const std::string& path) {
  close();
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. The file is
  // then checked by what was opened, not by the name, so nothing can be swapped in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  const int fl = fcntl(fd, F_GETFL);
  if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return false;
  }
  fp_ = fdopen(fd, "r");
  if (fp_ == nullptr) {
    ::close(fd);
    return false;
  }
  name_ = path;
  return true;
}

void LineFile::adopt(std::FILE* fp, std::string name) {
  close();
  fp_ = fp;
  name_ = std::move(name);
}

bool LineFile::fill() {
  pos_ = len_ = 0;
  if (eof_ || failed_ || fp_ == nullptr) return false;
  if (!buf_) buf_ = std::make_unique_for_overwrite<char[]>(kBlock);
  errno = 0;
  len_ = std::fread(buf_.get(), 1, kBlock, fp_);
  if (len_ < kBlock) {
    if (std::ferror(fp_)) {
      err_ = errno != 0 ? errno : EIO;
      failed_ = true;
    } else {
      eof_ = true;
    }
  }
  return len_ > 0;
}

void LineFile::take(std::string& line, const char* p, std::size_t k, Fault& fault) const {
  if (fault == Fault::None && std::memchr(p, '\0', k) != nullptr) fault = Fault::Nul;
  // Only the first columns of a record are ever used; the rest of a long line is read
  // past rather than held.
  if (line.size() < kKeep) line.append(p, std::min(k, kKeep - line.size()));
}

bool LineFile::next(std::string& line, Fault& fault) {
  fault = Fault::None;
  line.clear();
  if (fp_ == nullptr) return false;
  bool any = false;
  std::size_t len = 0;  // characters of the line so far
  ended_ = false;
  for (;;) {
    if (pos_ == len_ && !fill()) break;
    any = true;
    const char* const p = buf_.get() + pos_;
    // The line ends at the first LF or CR; one character past the bound ends the reading.
    const std::size_t room = kMaxLine - len;
    const std::size_t scan = std::min(len_ - pos_, room + 1);
    const auto* lf = static_cast<const char*>(std::memchr(p, '\n', scan));
    const std::size_t toLf = lf != nullptr ? static_cast<std::size_t>(lf - p) : scan;
    const auto* cr = static_cast<const char*>(std::memchr(p, '\r', toLf));
    const char* const stop = cr != nullptr ? cr : lf;
    const std::size_t k = stop != nullptr ? static_cast<std::size_t>(stop - p) : scan;
    if (k > room) {
      // The character past the bound is read, not kept.
      take(line, p, room, fault);
      pos_ += room + 1;
      if (fault == Fault::None) fault = Fault::TooLong;
      break;
    }
    take(line, p, k, fault);
    len += k;
    pos_ += k;
    if (stop == nullptr) continue;
    ++pos_;
    if (*stop == '\r') {
      // CR-LF and a CR alone both end the line.
      if (pos_ < len_ || fill()) {
        if (buf_[pos_] == '\n') ++pos_;
      }
    }
    ended_ = true;
    break;
  }
  if (!ended_ && fault != Fault::TooLong && failed_) {
    // Reported once; the stream is read again after it, as before the error.
    failed_ = false;
    fault = Fault::ReadError;
    ++line_no_;
    return true;
  }
  if (!any) {
    ended_ = true;
    return false;
  }
  ++line_no_;
  return true;
}

bool LineFile::next(std::string& line, bool& bad) {
  Fault f = Fault::None;
  const bool got = next(line, f);
  bad = f != Fault::None;
  return got;
}

bool LineFile::atEnd() {
  if (fp_ == nullptr) return true;
  if (pos_ < len_ || fill()) return false;
  // A read error is not the end: the next read reports it.
  return !failed_;
}

void LineFile::close() {
  if (fp_ != nullptr) std::fclose(fp_);
  fp_ = nullptr;
  line_no_ = 0;
  err_ = 0;
  ended_ = true;
  pos_ = len_ = 0;
  eof_ = failed_ = false;
}

}  // namespace rb
