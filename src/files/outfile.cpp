#include "files/outfile.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace rb {

namespace {

// Bytes held before they are handed to the file: commands write many short records.
constexpr std::size_t kHold = 1 << 16;

// The temporary files in existence, for a signal handler to remove: fixed storage, a slot
// filled before it is marked used, so that the handler reads only whole entries.
struct TmpSlot {
  char path[PATH_MAX];
  unsigned long long dev, ino;
  volatile std::sig_atomic_t used;
};
constexpr int kTmpSlots = 16;  // a command writes a few files at once
TmpSlot tmpSlots[kTmpSlots];

int noteTmp(const std::string& path, unsigned long long dev, unsigned long long ino) {
  if (path.size() >= PATH_MAX) return -1;
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  int k = 0;
  while (k < kTmpSlots && tmpSlots[k].used) ++k;
  if (k < kTmpSlots) {
    std::memcpy(tmpSlots[k].path, path.c_str(), path.size() + 1);
    tmpSlots[k].dev = dev;
    tmpSlots[k].ino = ino;
    tmpSlots[k].used = 1;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return k < kTmpSlots ? k : -1;
}

void forgetTmp(int& slot) {
  if (slot >= 0) tmpSlots[slot].used = 0;
  slot = -1;
}

extern "C" void removeAndEnd(int sig) {
  removeTemporaryFiles();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process's umask without changing it: umask() can only be read by setting it, which
// races with other threads creating files, so the kernel's record is read first.
mode_t currentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::strtol(line.c_str() + 6, nullptr, 8));
  }
  const mode_t m = ::umask(022);
  ::umask(m);
  return m;
}

bool isInput(const struct stat& st, std::span<const std::string> inputs, std::string& which) {
  for (const auto& in : inputs) {
    struct stat is {};
    if (::stat(in.c_str(), &is) == 0 && is.st_dev == st.st_dev && is.st_ino == st.st_ino) {
      which = in;
      return true;
    }
  }
  return false;
}

// Writes all bytes to fd; false with errno set. A reader that has gone away gives EPIPE
// here instead of a SIGPIPE that would end the command without a word: the signal is
// blocked around the write and a SIGPIPE raised by it is taken back.
bool writeAll(int fd, const char* p, std::size_t n) {
  sigset_t pipe, old, pending;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  int err = 0;
  while (n > 0) {
    const ssize_t k = ::write(fd, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  if (err == EPIPE && !wasPending) {
    const struct timespec zero { 0, 0 };
    while (sigtimedwait(&pipe, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return err == 0;
}

// Renames without replacing whatever appeared at the target since it was checked.
int renameNew(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without RENAME_NOREPLACE: a hard link fails just as well when the name is
  // taken.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP) return -1;
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

void syncFolder(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // the rename is durable once the folder is; a failure here loses nothing now
  ::close(fd);
}

}  // namespace

OutFile::~OutFile() {
  abandon();
}

bool OutFile::fail(const std::string& what, int err) {
  why_ = what;
  if (err != 0) why_ += std::string(": ") + std::strerror(err);
  return false;
}

bool OutFile::open(const std::string& path, bool replace, std::span<const std::string> inputs,
                   std::string& why) {
  abandon();
  path_ = path;
  target_ = path;
  replace_ = replace;
  direct_ = finished_ = committed_ = false;
  buf_.clear();
  why_.clear();
  auto refuse = [&](const std::string& what, int err = 0) {
    fail(what, err);
    why = why_;
    return false;
  };
  if (path.empty()) return refuse("no file name given");

  struct stat lst {};
  mode_t mode = 0666 & ~currentUmask();
  bool replacing = false;
  uid_t oldUid = 0;
  gid_t oldGid = 0;
  if (::lstat(path.c_str(), &lst) == 0) {
    struct stat st = lst;
    if (S_ISLNK(lst.st_mode) && ::stat(path.c_str(), &st) != 0) {
      return refuse(path + " is a symbolic link to a file that cannot be reached", errno);
    }
    std::string which;
    if (isInput(st, inputs, which)) {
      return refuse(which == path ? path + " is an input file"
                                  : path + " is the input file " + which);
    }
    if (S_ISDIR(st.st_mode)) return refuse(path + " is a folder");
    if (S_ISREG(st.st_mode)) {
      if (!replace) return refuse(path + " exists");
      if (::access(path.c_str(), W_OK) != 0) return refuse(path + " is not writable", errno);
      if (S_ISLNK(lst.st_mode)) {
        // The link stays; the file it leads to is the one replaced.
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr) return refuse("cannot resolve " + path, errno);
        target_ = real;
        std::free(real);
      }
      mode = st.st_mode & 07777;
      replacing = true;
      oldUid = st.st_uid;
      oldGid = st.st_gid;
      // Held until the new file has taken the name: a second command replacing the same
      // file meanwhile is refused instead of racing this one to the rename.
      lockFd_ = ::open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(lockFd_);
        lockFd_ = -1;
        if (e == EWOULDBLOCK) return refuse(path + " is being written by another command");
      }
    } else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
      // Written in place: a FIFO without a reader is refused at once instead of waited for.
      fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd_ < 0) {
        if (errno == ENXIO) return refuse(path + " is a FIFO that no process reads");
        return refuse("cannot open " + path, errno);
      }
      struct stat fst {};
      if (::fstat(fd_, &fst) != 0 || !(S_ISFIFO(fst.st_mode) || S_ISCHR(fst.st_mode))) {
        ::close(fd_);
        fd_ = -1;
        return refuse(path + " changed while it was opened");
      }
      const int fl = ::fcntl(fd_, F_GETFL);
      if (fl == -1 || ::fcntl(fd_, F_SETFL, fl & ~O_NONBLOCK) == -1) {
        const int e = errno;
        ::close(fd_);
        fd_ = -1;
        return refuse("cannot open " + path, e);
      }
      direct_ = true;
      return true;
    } else if (S_ISBLK(st.st_mode)) {
      return refuse(path + " is a block device");
    } else {
      return refuse(path + " is not a file that can be written");
    }
  } else if (errno != ENOENT) {
    return refuse("cannot use " + path, errno);
  }

  // Kept below NAME_MAX with the suffix, whatever the length of the target's own name.
  std::string base = baseOf(target_).substr(0, 200);
  std::string tmpl = folderOf(target_) + "/" + base + ".tmp-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return refuse("cannot create " + path, errno);
  tmp_ = name.data();
  struct stat tst {};
  if (::fstat(fd_, &tst) != 0) {
    const int e = errno;
    abandon();
    return refuse("cannot create " + path, e);
  }
  // The replacement belongs to whoever runs the command. When that is not the old file's
  // owner (root replacing a user's file), a set-user or set-group bit would hand the new
  // owner's rights to the old file's users: dropped, as cp does.
  if (replacing && tst.st_uid != oldUid) mode &= ~static_cast<mode_t>(S_ISUID);
  if (replacing && tst.st_gid != oldGid) mode &= ~static_cast<mode_t>(S_ISGID);
  if (::fchmod(fd_, mode) != 0) {
    const int e = errno;
    abandon();
    return refuse("cannot create " + path, e);
  }
  tmpDev_ = tst.st_dev;
  tmpIno_ = tst.st_ino;
  slot_ = noteTmp(tmp_, tmpDev_, tmpIno_);
  return true;
}

bool OutFile::drain() {
  if (fd_ < 0) return fail("writing " + path_ + " failed: the file is not open", 0);
  if (buf_.empty()) return true;
  if (!writeAll(fd_, buf_.data(), buf_.size())) {
    const int e = errno;
    buf_.clear();
    return fail("writing " + path_ + " failed", e);
  }
  buf_.clear();
  return true;
}

bool OutFile::write(std::string_view bytes) {
  if (fd_ < 0 || finished_) return fail("writing " + path_ + " failed: the file is not open", 0);
  buf_.append(bytes);
  return buf_.size() < kHold || drain();
}

bool OutFile::finish() {
  if (finished_) return true;
  if (!drain()) return false;
  // fsync has no meaning for a FIFO or a terminal; a regular file must be on disk before its
  // name is taken over, or a crash could leave an empty file under the old name.
  if (!direct_ && ::fsync(fd_) != 0) return fail("writing " + path_ + " failed", errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return fail("writing " + path_ + " failed", errno);
  finished_ = true;
  return true;
}

bool OutFile::commit() {
  if (committed_) return true;
  if (!finish()) return false;
  if (!direct_) {
    const int rc = replace_ ? ::rename(tmp_.c_str(), target_.c_str()) : renameNew(tmp_, target_);
    if (rc != 0) {
      const int e = errno;
      return fail(
          e == EEXIST ? path_ + " appeared while it was written" : "cannot rename to " + path_,
          e == EEXIST ? 0 : e);
    }
    forgetTmp(slot_);
    tmp_.clear();
    syncFolder(folderOf(target_));
  }
  unlock();
  committed_ = true;
  return true;
}

void OutFile::unlock() {
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

void OutFile::abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  unlock();
  forgetTmp(slot_);
  if (!tmp_.empty()) {
    // Only the file this object made: were the name taken over meanwhile, it stays.
    struct stat st {};
    if (::lstat(tmp_.c_str(), &st) == 0 && st.st_dev == tmpDev_ && st.st_ino == tmpIno_) {
      ::unlink(tmp_.c_str());
    }
    tmp_.clear();
  }
  buf_.clear();
}

void removeTemporaryFiles() {
  for (TmpSlot& t : tmpSlots) {
    if (!t.used) continue;
    struct stat st {};
    if (::lstat(t.path, &st) == 0 && st.st_dev == t.dev && st.st_ino == t.ino) ::unlink(t.path);
    t.used = 0;
  }
}

void removeTemporaryFilesOnSignal() {
  struct sigaction sa {};
  sa.sa_handler = removeAndEnd;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sa.sa_mask, sig);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    // A signal ignored by whoever started the command (nohup) stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &sa, nullptr);
  }
}

}  // namespace rb
