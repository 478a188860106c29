#include "files/linefile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

bool LineFile::next(std::string& line, Fault& fault) {
  fault = Fault::None;
  line.clear();
  if (fp_ == nullptr) return false;
  int c;
  bool any = false;
  std::size_t len = 0;
  ended_ = false;
  errno = 0;
  while ((c = std::getc(fp_)) != EOF) {
    any = true;
    if (c == '\n') {
      ended_ = true;
      break;
    }
    if (c == '\r') {
      // CR-LF and a CR alone both end the line.
      const int d = std::getc(fp_);
      if (d != '\n' && d != EOF) std::ungetc(d, fp_);
      ended_ = true;
      break;
    }
    if (++len > kMaxLine) {
      if (fault == Fault::None) fault = Fault::TooLong;
      break;
    }
    if (c == '\0' && fault == Fault::None) fault = Fault::Nul;
    // Only the first columns of a record are ever used; the rest of a long line is read
    // past rather than held.
    if (line.size() < kKeep) line.push_back(static_cast<char>(c));
  }
  if (c == EOF && std::ferror(fp_)) {
    // (errno may have been taken by an earlier look ahead that met the error first)
    if (errno != 0 || err_ == 0) err_ = errno != 0 ? errno : EIO;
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
  errno = 0;
  const int c = std::getc(fp_);
  if (c == EOF) {
    // A read error is not the end: the next read reports it.
    if (!std::ferror(fp_)) return true;
    err_ = errno != 0 ? errno : EIO;
    return false;
  }
  std::ungetc(c, fp_);
  return false;
}

void LineFile::close() {
  if (fp_ != nullptr) std::fclose(fp_);
  fp_ = nullptr;
  line_no_ = 0;
  err_ = 0;
  ended_ = true;
}

}  // namespace rb
