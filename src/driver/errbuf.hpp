// The error stream of the commands, written straight to its descriptor. The stop signals
// do not restart interrupted calls (a console read must return so that the run can end),
// so a write to a slow terminal can fail with EINTR before a byte is written; through the C
// library that failure would leave std::cerr failed for good, and the progress line's
// clearing and the message saying how the run ended would be lost. Here such a write is
// made again.
#pragma once

#include <streambuf>

namespace rb {

class SignalSafeErrBuf : public std::streambuf {
 public:
  explicit SignalSafeErrBuf(int fd) : fd_(fd) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;

 private:
  int fd_;
};

}  // namespace rb
