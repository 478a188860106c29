/*
 * Reads a thread count from text and settles how many threads to run. A request, or the default
 * when there is none, is cut to a cap, and both default and cap rest on the processor count taken
 * afresh from the scheduler at each call.
 */
#include "parallel/threads.hpp"

#include <sched.h>

#include <optional>
#include <string_view>
#include <thread>

namespace rb {

std::optional<int> parseThreads(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // Four characters at most keep v below 10000, so the sum cannot overflow; "0008" still gives 8.
  if (text.empty() || text.size() > 4) return std::nullopt;
  int v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > kMaxThreads) return std::nullopt;
  return v;
}

int defaultThreads() {
  return processorsAvailable();
}

int threadCap() {
  const int n = processorsAvailable();
  return n > kFreeThreads ? n : kFreeThreads;
}

int usefulThreads(int requested) {
  // A negative request counts as 0: on 4 processors either gives 4, while 40 is cut to 16.
  const int want = requested > 0 ? requested : defaultThreads();
  const int cap = threadCap();
  return want < cap ? want : cap;
}

int processorsAvailable() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    const int n = CPU_COUNT(&mask);
    if (n >= 1) return n < kMaxThreads ? n : kMaxThreads;
  }
  // A mask wider than cpu_set_t's 1024 processors: the machine's count stands in.
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 when the count is unknown; the result stays at least 1.
  return cores < 1 ? 1 : (cores < kMaxThreads ? static_cast<int>(cores) : kMaxThreads);
}

}  // namespace rb
