// Waiting between threads without burning a core: a short spin measured in time, then
// sleep in the kernel on a 32-bit word until another thread wakes the word's waiters.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace rb {

// Until another thread calls wakeWord on w, or at once when w no longer holds seen; may
// also return for no reason, so callers test their condition again.
void parkOn(std::atomic<std::uint32_t>& w, std::uint32_t seen);
// Wakes up to n threads parked on w (all of them for n < 1).
void wakeWord(std::atomic<std::uint32_t>& w, int n);

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// A spin that gives up after a span of time rather than of pauses: a pause lasts from
// about 10 to about 150 cycles depending on the processor. The clock is read only every
// few dozen pauses (a read costs some tens of nanoseconds).
class SpinClock {
 public:
  explicit SpinClock(std::chrono::nanoseconds span) : span_(span) {}
  // Starts the span again: the thread found something to do.
  void reset() { count_ = 0; }
  // One more pause; false once the span has passed since the last reset.
  bool pause() {
    cpuRelax();
    if (++count_ % 32 != 1) return true;
    const auto now = std::chrono::steady_clock::now();
    if (count_ == 1) {
      start_ = now;
      return true;
    }
    return now - start_ < span_;
  }

 private:
  std::chrono::nanoseconds span_;
  std::chrono::steady_clock::time_point start_{};
  unsigned count_ = 0;
};

}  // namespace rb
