// A library the file-fault tests put before the C library (LD_PRELOAD) of the built
// commands: it makes the write or the close of one named file fail as a full disk or a
// failed network file system would, and records the order of fsync and rename calls, so
// that a test can see the data reach the disk before a file takes its name.
//
//   RB_SHIM_WRITE=name:bytes  writes to the file whose base name is `name` fail with ENOSPC
//                             once they would take it past `bytes`
//   RB_SHIM_CLOSE=name        close() of that file closes it and then reports EIO
//   RB_SHIM_LOG=path          appends "fsync PATH", "rename FROM TO", "link FROM TO" lines
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

using WriteFn = ssize_t (*)(int, const void*, size_t);
using CloseFn = int (*)(int);
using FsyncFn = int (*)(int);
using RenameFn = int (*)(const char*, const char*);
using Renameat2Fn = int (*)(int, const char*, int, const char*, unsigned);

// The path an open descriptor leads to, or an empty text.
bool pathOf(int fd, char* out, size_t n) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t k = ::readlink(link, out, n - 1);
  if (k < 0) return false;
  out[k] = '\0';
  return true;
}

const char* baseName(const char* p) {
  const char* s = std::strrchr(p, '/');
  return s == nullptr ? p : s + 1;
}

// True when fd is the file named by the variable (its text up to ':' or the end).
bool named(int fd, const char* var, long long* limit) {
  const char* rule = std::getenv(var);
  if (rule == nullptr || *rule == '\0') return false;
  char path[PATH_MAX];
  if (!pathOf(fd, path, sizeof path)) return false;
  const char* colon = std::strchr(rule, ':');
  const size_t len = colon == nullptr ? std::strlen(rule) : static_cast<size_t>(colon - rule);
  const char* base = baseName(path);
  if (std::strlen(base) != len || std::strncmp(base, rule, len) != 0) return false;
  if (limit != nullptr) *limit = colon == nullptr ? 0 : std::atoll(colon + 1);
  return true;
}

void logLine(const char* what, const char* a, const char* b) {
  const char* log = std::getenv("RB_SHIM_LOG");
  if (log == nullptr) return;
  static const WriteFn w = real<WriteFn>("write");
  static const CloseFn c = real<CloseFn>("close");
  const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[3 * PATH_MAX];
  const int n = std::snprintf(line, sizeof line, "%s %s%s%s\n", what, a, b ? " " : "", b ? b : "");
  if (n > 0) w(fd, line, static_cast<size_t>(n));
  c(fd);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t n) {
  static const WriteFn w = real<WriteFn>("write");
  long long limit = 0;
  if (n > 0 && named(fd, "RB_SHIM_WRITE", &limit)) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at >= 0 && static_cast<long long>(at) + static_cast<long long>(n) > limit) {
      errno = ENOSPC;
      return -1;
    }
  }
  return w(fd, buf, n);
}

int close(int fd) {
  static const CloseFn c = real<CloseFn>("close");
  const bool fail = named(fd, "RB_SHIM_CLOSE", nullptr);
  const int rc = c(fd);
  if (fail && rc == 0) {
    errno = EIO;
    return -1;
  }
  return rc;
}

int fsync(int fd) {
  static const FsyncFn f = real<FsyncFn>("fsync");
  char path[PATH_MAX];
  if (pathOf(fd, path, sizeof path)) logLine("fsync", path, nullptr);
  return f(fd);
}

int rename(const char* from, const char* to) {
  static const RenameFn r = real<RenameFn>("rename");
  logLine("rename", from, to);
  return r(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  static const Renameat2Fn r = real<Renameat2Fn>("renameat2");
  logLine("rename", from, to);
  return r(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) {
  static const RenameFn l = real<RenameFn>("link");
  logLine("link", from, to);
  return l(from, to);
}

}  // extern "C"
