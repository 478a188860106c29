// The candidate indices of the draws, made on any thread.
//
// The deviates of the run's generator do not depend on the inclusion flags: a draw takes
// one deviate per attempt and a rejected duplicate uses one up like a pick. So the stream
// of candidate locations from given seeds is fixed, and only where one sample ends and the
// next begins depends on the flags. Any stretch of the stream is made from the seeds alone
// (jumped ahead by table), so that the split into samples can be made, and guessed at, on
// every core (see splitRun).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
// a sample's flags come out in the order in which its points are gathered. Any stretch of
// it is made from the seeds alone, on any thread: the stream holds nothing that changes
// once it is opened.
class IndexChain {
 public:
  // Candidates a cursor makes at a time: enough that the jump to them costs nothing beside
  // them, few enough that a cursor that reads only some of them wastes little.
  static constexpr int kBlock = 512;

  IndexChain();

  // A new stream from the seeds, for n locations; rank null means rank[i] = i. No thread
  // may read the stream meanwhile.
  void open(std::int16_t SEED1, std::int16_t SEED2, int n, const int* rank);

  int size() const { return n_; }

  // Candidates pos..pos+count-1 into out.
  void fill(long long pos, int count, std::uint16_t* out) const;

  // The seeds after the first pos deviates of the stream.
  void seedsAfter(long long pos, std::int16_t& SEED1, std::int16_t& SEED2) const;

 private:
  std::int16_t seed1_ = 0, seed2_ = 0;
  int n_ = 0;
  std::vector<std::uint16_t> rank_;  // grown to the largest set opened
};

class BlockRing;

// Reads the stream one candidate at a time, from any position, a block made at a time into
// a buffer of its own: each thread that reads the stream has its own cursor. A cursor
// given a ring reads the blocks the other threads made ahead instead, and then never goes
// back by more than the block in hand.
struct ChainCursor {
  const IndexChain* chain = nullptr;
  BlockRing* ring = nullptr;
  long long pos = 0;  // candidates read
  const std::uint16_t* at = nullptr;
  const std::uint16_t* end = nullptr;
  std::array<std::uint16_t, IndexChain::kBlock> buf{};

  ChainCursor() = default;
  explicit ChainCursor(const IndexChain* c, long long from = 0) : chain(c), pos(from) {}
  ChainCursor(const ChainCursor&) = delete;
  ChainCursor& operator=(const ChainCursor&) = delete;

  // On from candidate p.
  void seek(long long p) {
    pos = p;
    at = end = nullptr;
  }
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

// Samples of one size split one after another from the cursor on, up to count of them:
// sample i's flags into bits + i * stride and the candidates used up after it into ends[i].
// Returns the number split; fewer than count when sample `returned` ran away, and the
// cursor then stands as splitSample leaves it.
int splitRun(ChainCursor& c, int n, int picks, bool include, int count, std::uint64_t* bits,
             std::ptrdiff_t stride, long long* ends);

// Deviates a sample of `picks` distinct locations out of n takes on average, rejections
// included: what a guess at where a stretch of samples ends goes by.
double expectedDeviates(int n, int picks);

}  // namespace rb
