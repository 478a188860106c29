// The candidate indices of the draws, made ahead of the drawing on any thread.
//
// The deviates of the run's generator do not depend on the inclusion flags: a draw takes
// one deviate per attempt and a rejected duplicate uses one up like a pick. So the stream
// of candidate locations from given seeds is fixed, and only where one sample ends and the
// next begins depends on the flags. The stream is cut into blocks that any thread can make
// from the seeds alone (each block starts from seeds jumped ahead by table), and the
// drawing thread is left with the split into samples and the rejections.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "run/types.hpp"

namespace rb {

// Only sets drawn by URAND (up to URANDPTS locations) take their candidates from a chain.
static_assert(URANDPTS <= 65536, "ranks are held in 16 bits");

// Words of packed inclusion flags per sample of n locations (one at least).
inline constexpr int flagWords(int n) {
  return n > 64 ? (n + 63) / 64 : 1;
}
// Words of flags of a set of up to 512 locations: one cache line.
inline constexpr int FLAGWORDS = 8;

// The seeds after k deviates of URAND from SEED1, SEED2, in time independent of k.
void advanceSeeds(std::int16_t& SEED1, std::int16_t& SEED2, long long k);

// The stream of candidates of one run of draws over n locations, as ranks: candidate
// location i (0-based, as the draw routines index their flags) is held as rank[i], so that
// a sample's flags come out in the order in which its points are gathered. Blocks are made
// by produce() on any thread and read by one drawing thread through next(); a ring of
// kRing blocks bounds how far ahead they go.
class IndexChain {
 public:
  static constexpr int kBlock = 4096;
  static constexpr int kRing = 96;

  IndexChain();

  // A new stream from the seeds, for n locations; rank null means rank[i] = i. No thread
  // may be in produce() or next() meanwhile.
  void open(std::int16_t SEED1, std::int16_t SEED2, int n, const int* rank);

  // Makes the next block if the ring has room and returns true; false when there is
  // nothing to do (the ring is full, or another thread has taken the block).
  bool produce();
  // Whether the blocks made ahead of the drawing thread are down to half the ring: then
  // making more comes before any other work, since the drawing is what all else waits for.
  bool low() const {
    return claimed_.load(std::memory_order_relaxed) <
           reading_.load(std::memory_order_relaxed) + kRing / 2;
  }
  // Whether produce() would find a block to make, by a look that writes nothing: threads
  // with nothing else to do ask it over and over.
  bool wantsBlock() const {
    const long long b = claimed_.load(std::memory_order_relaxed);
    return b < reading_.load(std::memory_order_relaxed) + kRing && slotFree(b);
  }

  // The seeds after the first pos deviates of the stream.
  void seedsAfter(long long pos, std::int16_t& SEED1, std::int16_t& SEED2) const;

  // Drawing thread only. The block holding position pos, made by this thread if nobody
  // else has taken it; pos must not go back by more than the block in hand.
  const std::uint16_t* block(long long b);

 private:
  static constexpr int kPatience = 2048;  // pauses before the drawing thread makes a block
  bool slotFree(long long b) const;
  void fill(long long b, std::uint16_t* out) const;
  void make(long long b);

  std::int16_t seed1_ = 0, seed2_ = 0;
  int n_ = 0;
  std::vector<std::uint16_t> rank_;         // grown to the largest set opened
  std::unique_ptr<std::uint16_t[]> ring_;   // kRing x kBlock
  std::unique_ptr<std::uint16_t[]> spare_;  // the drawing thread's own copy of a late block
  std::array<std::atomic<long long>, kRing> ready_{};  // block number + 1 held by each slot
  alignas(64) std::atomic<long long> claimed_{0};      // blocks taken by a producer
  alignas(64) std::atomic<long long> reading_{0};      // the block the drawing thread is on
};

// Reads the stream one candidate at a time for the drawing thread.
struct ChainCursor {
  IndexChain* chain = nullptr;
  long long pos = 0;  // candidates read
  const std::uint16_t* at = nullptr;
  const std::uint16_t* end = nullptr;

  unsigned next() {
    if (at == end) [[unlikely]]
      refill();
    ++pos;
    return *at++;
  }
  void refill();
};

// One sample drawn from the stream, as the draw routines would from the seeds at the
// cursor: picks distinct candidates are marked in rank-indexed bits (flagWords(n) words), and
// bits then holds the flags of the sample (the picks for DRAWIN, the others for DRAWEX).
// False for a runaway draw (more than n * n rejections in a row): the cursor then stands
// after the deviate that went over the limit.
bool splitSample(ChainCursor& c, int n, int picks, bool include, std::uint64_t* bits);

}  // namespace rb
