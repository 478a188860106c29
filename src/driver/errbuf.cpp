/*
 * Unbuffered output in which single characters and longer runs share one write loop.
 */
#include "driver/errbuf.hpp"

#include <unistd.h>

#include <cerrno>

namespace rb {

std::streamsize SignalSafeErrBuf::xsputn(const char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    const ssize_t k = ::write(fd_, s + done, static_cast<std::size_t>(n - done));
    if (k < 0 && errno == EINTR) continue;
    // Any other error gives a short count, which the stream takes as failure.
    if (k <= 0) break;
    done += k;
  }
  return done;
}

SignalSafeErrBuf::int_type SignalSafeErrBuf::overflow(int_type c) {
  // An eof argument writes nothing yet reports success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

}  // namespace rb
