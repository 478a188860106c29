/*
 * Writes records to a file or into the standard input of a print command, and ends the run when a
 * write fails. create() and pipeTo() first close what was open. put() and flush() do nothing while
 * no file is open and go through fail() on an error, whereas close() only returns the outcome.
 */
#include "run/files.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "run/console.hpp"
#include "run/records.hpp"
#include "run/term.hpp"

extern char** environ;

namespace rb {

RecordFile::~RecordFile() {
  close();
}

bool RecordFile::create(const std::string& path) {
  close();
  fp_ = std::fopen(path.c_str(), "w");
  name_ = path;
  printer_ = false;
  return fp_ != nullptr;
}

bool RecordFile::pipeTo(const char* const argv[]) {
  close();
  int fd[2];
  if (pipe(fd) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fd[0], 0);
  posix_spawn_file_actions_addclose(&fa, fd[0]);
  // A write end left open in the child would keep it from seeing the end of its input, and close()
  // would wait for it forever.
  posix_spawn_file_actions_addclose(&fa, fd[1]);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fd[0]);
  if (rc != 0) {
    ::close(fd[1]);
    return false;
  }
  // Keeps the write end out of programs started later, which would otherwise hold the pipe open in
  // the same way.
  fcntl(fd[1], F_SETFD, FD_CLOEXEC);
  fp_ = fdopen(fd[1], "w");
  if (fp_ == nullptr) {
    ::close(fd[1]);
    waitpid(pid, nullptr, 0);
    return false;
  }
  child_ = pid;
  printer_ = true;
  name_ = argv[0];
  return true;
}

void RecordFile::put(std::string_view record) {
  if (fp_ == nullptr) return;
  std::string_view text = record;
  bool ok = true;
  if (printer_) {
    // Carriage control becomes printer control: a form feed for a new page, an empty line
    // before a "0" record; position 1 itself is not printed.
    char cc = text.empty() ? ' ' : text[0];
    if (!text.empty()) text.remove_prefix(1);
    if (cc == '1') ok = std::fputc('\f', fp_) != EOF;
    if (cc == '0') ok = std::fputc('\n', fp_) != EOF;
  }
  ok = ok && std::fwrite(text.data(), 1, text.size(), fp_) == text.size();
  ok = ok && std::fputc('\n', fp_) != EOF;
  if (!ok || std::ferror(fp_)) fail();
}

void RecordFile::flush() {
  if (fp_ == nullptr) return;
  if (std::fflush(fp_) != 0 || std::ferror(fp_)) fail();
}

bool RecordFile::close() {
  if (fp_ == nullptr) return true;
  bool ok = std::fflush(fp_) == 0 && !std::ferror(fp_);
  // fclose stands before ok so that it runs even after a failed flush. It also gives the print
  // command its end of input, so it must come before the wait below.
  ok = std::fclose(fp_) == 0 && ok;
  fp_ = nullptr;
  if (child_ > 0) {
    int st = 0;
    if (waitpid(child_, &st, 0) < 0 || !WIFEXITED(st) || WEXITSTATUS(st) != 0) ok = false;
    child_ = -1;
  }
  return ok;
}

void RecordFile::fail() {
  // Saved first, since fclose and waitpid may change errno.
  const int err = errno;
  std::fclose(fp_);
  // Cleared before the throw, so that close() in the destructor finds nothing left to do.
  fp_ = nullptr;
  if (child_ > 0) {
    waitpid(child_, nullptr, 0);
    child_ = -1;
  }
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
  // Device and inode together identify a file, so links and different spellings of a path compare
  // equal.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace rb
