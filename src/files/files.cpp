#include "files/files.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/console.hpp"
#include "console/records.hpp"
#include "console/term.hpp"

extern char** environ;

namespace rb {

RecordFile::~RecordFile() {
  close();
}

bool RecordFile::create(const std::string& path, bool mayReplace, bool keepOld) {
  close();
  name_ = path;
  printer_ = false;
  created_ = false;
  busy_ = false;
  keeping_ = false;
  held_.clear();
  // A file made here may be removed again at the end of a run that never used it; one that
  // was there before is only emptied, and only when the user agreed to replace it.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd >= 0) {
    created_ = true;
  } else if (errno == EEXIST && mayReplace) {
    fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  if (fd < 0) return false;
  const auto refuse = [&](int err) {
    ::close(fd);
    errno = err;
    return false;
  };
  struct stat st {};
  if (fstat(fd, &st) != 0) return refuse(errno);
  if (S_ISDIR(st.st_mode)) return refuse(EISDIR);
  // A disk written as a report would be destroyed, and nobody names one by mistake on
  // purpose.
  if (S_ISBLK(st.st_mode)) return refuse(ENOTSUP);
  regular_ = S_ISREG(st.st_mode);
  // Only regular files are locked: FIFOs and devices such as /dev/null may serve any
  // number of runs at once.
  if (regular_ && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    busy_ = e == EWOULDBLOCK;
    // Even a file this call made stays: the run holding the lock opened it in between and
    // writes it.
    created_ = false;
    return refuse(e);
  }
  keeping_ = regular_ && !created_ && keepOld;
  if (regular_ && !created_ && !keeping_ && ftruncate(fd, 0) != 0) return refuse(errno);
  // Open without waiting for a FIFO's reader, write with waiting.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  fd_ = fd;
  written_ = 0;
  pending_.clear();
  return true;
}

void RecordFile::release() {
  if (fd_ < 0 || !keeping_) return;
  keeping_ = false;
  pending_.insert(0, held_);
  held_.clear();
  written_ = 0;
  if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) fail(errno);
  flush();
}

void RecordFile::releaseAll(std::initializer_list<RecordFile*> files) {
  // All emptied first, then all written: a run killed in between leaves empty files beside
  // new ones, never an earlier run's file beside this run's.
  for (RecordFile* f : files)
    if (f->fd_ >= 0 && f->keeping_ && ftruncate(f->fd_, 0) != 0) f->fail(errno);
  for (RecordFile* f : files) f->release();
}

bool RecordFile::pipeTo(const char* const argv[]) {
  close();
  int fd[2];
  if (pipe(fd) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fd[0], 0);
  posix_spawn_file_actions_addclose(&fa, fd[0]);
  posix_spawn_file_actions_addclose(&fa, fd[1]);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fd[0]);
  if (rc != 0) {
    ::close(fd[1]);
    return false;
  }
  fcntl(fd[1], F_SETFD, FD_CLOEXEC);
  fd_ = fd[1];
  child_ = pid;
  printer_ = true;
  regular_ = false;
  created_ = false;
  written_ = 0;
  pending_.clear();
  name_ = argv[0];
  return true;
}

void RecordFile::put(std::string_view record) {
  if (fd_ < 0) return;
  std::string_view text = record;
  if (printer_) {
    // Carriage control becomes printer control: a form feed for a new page, an empty line
    // before a "0" record; position 1 itself is not printed.
    char cc = text.empty() ? ' ' : text[0];
    if (!text.empty()) text.remove_prefix(1);
    if (cc == '1') pending_ += '\f';
    if (cc == '0') pending_ += '\n';
  }
  pending_ += text;
  pending_ += '\n';
}

bool RecordFile::write(int& err) {
  err = 0;
  if (fd_ < 0 || pending_.empty()) return true;
  if (keeping_) {
    // The earlier content stays until release(); the piece counts as written.
    held_ += pending_;
    written_ += static_cast<long long>(pending_.size());
    pending_.clear();
    return true;
  }
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      pending_.clear();
      rewind(written_);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  written_ += static_cast<long long>(pending_.size());
  pending_.clear();
  return true;
}

void RecordFile::rewind(long long n) {
  if (fd_ < 0 || !regular_) return;
  if (keeping_) {
    if (n < static_cast<long long>(held_.size())) held_.resize(static_cast<std::size_t>(n));
    if (n < written_) written_ = n;
    return;
  }
  // Cutting back is the best that can be done after a failed write; should it fail too,
  // the error already being reported stands.
  if (ftruncate(fd_, static_cast<off_t>(n)) == 0) lseek(fd_, static_cast<off_t>(n), SEEK_SET);
  if (n < written_) written_ = n;
}

void RecordFile::flush() {
  int err = 0;
  if (!write(err)) fail(err);
}

void RecordFile::removeIfUnused() {
  if (fd_ < 0) return;
  const bool unused = created_ && regular_ && written_ == 0 && pending_.empty();
  // A file in use stays open: its close, and what that close reports, come later.
  if (!unused) return;
  const unsigned long long dev = dev_, ino = ino_;
  const std::string name = name_;
  pending_.clear();
  close();
  struct stat st {};
  if (unused && lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == dev &&
      st.st_ino == ino && st.st_size == 0)
    unlink(name.c_str());
}

bool RecordFile::close() {
  if (fd_ < 0) return true;
  int err = 0;
  bool ok = write(err);
  held_.clear();
  ok = ::close(fd_) == 0 && ok;
  fd_ = -1;
  if (child_ > 0) {
    int st = 0;
    if (waitpid(child_, &st, 0) < 0 || !WIFEXITED(st) || WEXITSTATUS(st) != 0) ok = false;
    child_ = -1;
  }
  return ok;
}

void RecordFile::fail(int err) {
  pending_.clear();
  close();
  if (con_ == nullptr) throw Termination{Termination::Kind::Abnormal, EXIT_ABNORMAL};
  ABTERM(*con_,
         {Record(" ").A(trimRight(name_)).str(),
          Record(" ").A("  WRITING TO THE ABOVE FILE FAILED: ").A(std::strerror(err)).str()});
}

bool fileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace rb
