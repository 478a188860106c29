// Files a command writes whole: the new content reaches the target's name only when it is
// complete, and nothing the command did not create is ever removed or replaced.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace rb {

// A file a command writes whole. An existing regular target is locked (flock) from open()
// to the rename, so that two commands replacing it at once do not both write it: the second
// is refused. A replacement made by another user than the old file's owner loses the
// set-user and set-group bits. A new or regular target is written to a temporary file
// created exclusively (mkstemp-style, never a fixed name) in the target's folder and renamed
// into place only by commit(); on failure or destruction without commit only that temporary
// file is removed. A target that exists and is not a regular file (FIFO, character device, or
// a symlink to one) is written directly and is never unlinked or replaced.
class OutFile {
 public:
  OutFile() = default;
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  ~OutFile();  // abandon() unless committed
  // replace: an existing regular file may be replaced (only at commit, after the new content
  // is complete). inputs: the files the command reads; a target that is one of them (same
  // device and inode, whatever the name) is refused. An existing regular target without
  // replace is refused. A directory is refused. False with a one-line reason in why.
  bool open(const std::string& path, bool replace, std::span<const std::string> inputs,
            std::string& why);
  bool write(std::string_view bytes);  // false on failure; why() then says what failed
  // The first half of commit(): writes what is held, syncs and closes the temporary file
  // without renaming it. A command writing several files finishes all of them before it
  // commits any, so that a failure of one leaves every old file as it was.
  bool finish();
  bool commit();   // flush, fsync, close, rename into place; false on failure
  void abandon();  // removes only this object's temporary file, if any
  const std::string& why() const { return why_; }  // reason of the last failure (names the file)
  const std::string& path() const { return path_; }
  // True when the target is written directly (a FIFO or a character device).
  bool direct() const { return direct_; }

 private:
  bool fail(const std::string& what, int err);
  bool drain();
  void unlock();

  int fd_ = -1;
  int lockFd_ = -1;  // the replaced file, held locked until the rename
  bool direct_ = false;
  bool replace_ = false;
  bool finished_ = false;
  bool committed_ = false;
  unsigned long long tmpDev_ = 0, tmpIno_ = 0;
  int slot_ = -1;       // in the table removeTemporaryFiles() reads
  std::string path_;    // as given
  std::string target_;  // the name the temporary file is renamed to (symlinks resolved)
  std::string tmp_;     // the temporary file, while it exists
  std::string buf_;     // bytes not yet handed to the file
  std::string why_;
};

// Removes the temporary files of every OutFile not yet committed or abandoned (only files
// still of the inode made). Async-signal-safe: for the handler of a signal that ends the
// command.
void removeTemporaryFiles();
// Handlers for SIGINT, SIGTERM and SIGHUP (those not ignored at start) that remove the
// temporary files and then end the process by the same signal.
void removeTemporaryFilesOnSignal();

}  // namespace rb
