// Sleeping on a word: a parked thread comes back when the word is changed and woken, and
// at once when the word no longer holds what it was parked on.
#include "parallel/park.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

TEST(Park, AWordThatHasChangedDoesNotSleep) {
  std::atomic<std::uint32_t> w{7};
  rb::parkOn(w, 6);  // would hang the test if it slept
  SUCCEED();
}

TEST(Park, EveryParkedThreadWakesWhenTheWordChanges) {
  for (const int n : {1, 0}) {  // woken one at a time, and all at once
    SCOPED_TRACE(n);
    std::atomic<std::uint32_t> w{0};
    std::atomic<int> back{0};
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; ++t)
      ts.emplace_back([&] {
        // Woken for nothing, or early: the test is the caller's own, as in the pool.
        while (w.load(std::memory_order_acquire) == 0) rb::parkOn(w, 0);
        back.fetch_add(1);
      });
    w.store(1, std::memory_order_release);
    while (back.load() < 4) rb::wakeWord(w, n);
    for (auto& t : ts) t.join();
    EXPECT_EQ(back.load(), 4);
  }
}

// Not before its span: a spin cut short would send threads to sleep between the chunks of
// a drawing that goes on. Once over, a reset starts a whole span again.
TEST(Park, ASpinLastsItsSpanAndAResetStartsAnother) {
  const auto span = std::chrono::microseconds(200);
  rb::SpinClock spin(span);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const auto t0 = std::chrono::steady_clock::now();
    while (spin.pause()) {
    }
    EXPECT_GE(std::chrono::steady_clock::now() - t0, span);
    spin.reset();
  }
}

}  // namespace
