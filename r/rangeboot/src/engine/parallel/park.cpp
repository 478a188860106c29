#include "parallel/park.hpp"

#include <climits>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace rb {

// The word is handed to the kernel by address: a std::atomic of 32 bits has the size and
// representation of its value (checked below), which is what the futex call reads.
static_assert(sizeof(std::atomic<std::uint32_t>) == 4);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

#if defined(__linux__)

void parkOn(std::atomic<std::uint32_t>& w, std::uint32_t seen) {
  // A private futex: the word lives in this process only. EAGAIN (the word had changed)
  // and EINTR (a signal) both send the caller back to its test.
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&w), FUTEX_WAIT_PRIVATE, seen, nullptr,
          nullptr, 0);
}

void wakeWord(std::atomic<std::uint32_t>& w, int n) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&w), FUTEX_WAKE_PRIVATE, n < 1 ? INT_MAX : n,
          nullptr, nullptr, 0);
}

#else

// Elsewhere the library's own wait, which may spin a little itself.
void parkOn(std::atomic<std::uint32_t>& w, std::uint32_t seen) {
  w.wait(seen, std::memory_order_seq_cst);
}

void wakeWord(std::atomic<std::uint32_t>& w, int n) {
  if (n == 1)
    w.notify_one();
  else
    w.notify_all();
}

#endif

}  // namespace rb
