// The draws of sets above URANDPTS locations. URAND's deviates take only about 220 750
// distinct values over its cycle, so floor(u n) cannot reach every one of n locations
// above 8898 and reaches them unevenly well below that. Larger sets are drawn with a
// generator of 64-bit resolution instead: xoshiro256** (Blackman and Vigna, "Scrambled
// linear pseudorandom number generators", 2018), seeded by SplitMix64 (Steele, Lea and
// Flood, "Fast splittable pseudorandom number generators", 2014), and a location is chosen
// by Lemire's multiply-and-reject ("Fast random integer generation in an interval",
// 2019), which gives each of n locations the same share of the 2^32 values of its
// deviate. All of it is integer arithmetic: the same bits on every machine.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace rb {

struct WideGen {
  std::array<std::uint64_t, 4> s{};
};

namespace wide {

inline std::uint64_t rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

// xoshiro256**: the next 64 bits.
inline std::uint64_t next(WideGen& g) {
  auto& s = g.s;
  const std::uint64_t out = rotl(s[1] * 5, 7) * 9;
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 45);
  return out;
}

// A whole number from 0 to n - 1, every one equally likely (1 <= n <= 2^32 - 1). The
// deviate is the top 32 bits of the output, its strongest; the product's low half below
// 2^32 mod n marks the values that would favour some numbers, which are drawn again.
inline std::uint32_t below(WideGen& g, std::uint32_t n) {
  std::uint64_t m = (next(g) >> 32) * n;
  auto low = static_cast<std::uint32_t>(m);
  if (low < n) {
    const std::uint32_t floor = (0u - n) % n;  // 2^32 mod n
    while (low < floor) {
      m = (next(g) >> 32) * n;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<std::uint32_t>(m >> 32);
}

// Flips `picks` distinct locations among 0..n-1: mark(i) flips location i and returns
// whether it was not flipped before. A location drawn again is drawn once more, as in
// URAND's draws; picks is at most n / 2 there, so a pick takes at most two tries on
// average.
template <class Mark>
void pick(WideGen& g, int n, int picks, Mark&& mark) {
  for (int k = 0; k < picks;) k += mark(below(g, static_cast<std::uint32_t>(n))) ? 1 : 0;
}

}  // namespace wide

// The generator at the start of a large set, from the run's seeds as they stand: SplitMix64
// from the two 16-bit patterns (SEED1 in bits 16-31, SEED2 in bits 0-15) gives the four
// words of state, never all zero.
WideGen wideSeed(std::int16_t SEED1, std::int16_t SEED2);
// The seeds the run goes on with after a large set: each a whole number from 1 to 32767
// drawn from the generator as the set leaves it (the generator itself is not moved).
void wideSeedsAfter(const WideGen& g, std::int16_t& SEED1, std::int16_t& SEED2);

// Per-sample streams: every sample has a generator of its own, keyed by the seeds at its
// set's start, its sample size and its index, so that any thread can draw any sample and
// the draws are the same on every thread count. The key of a set is SplitMix64's first
// output from the two seeds' patterns (as in wideSeed); sample j (from 0) of SAMSIZ
// locations starts from x = mix(mix(key + SAMSIZ g) + j g), g SplitMix64's increment and
// mix its output function (both one-to-one), and takes its four words of state from
// SplitMix64 on from x. A subsample drawn again (it had no polygon) goes on along the
// same generator.
std::uint64_t streamKey(std::int16_t SEED1, std::int16_t SEED2);
WideGen sampleStream(std::uint64_t key, int SAMSIZ, int j);
// The seeds the run goes on with after a set drawn by per-sample streams: wideSeedsAfter
// of the stream of size 0, which no sample has.
void streamSeedsAfter(std::uint64_t key, std::int16_t& SEED1, std::int16_t& SEED2);

// DRAWIN (include: SAMSIZ locations flagged) or DRAWEX (NPTS - SAMSIZ locations left
// unflagged) of a large set, flags 0..NPTS-1.
void drawWide(WideGen& g, int NPTS, int SAMSIZ, std::span<bool> flags, bool include);
// The same draw, the same deviates used, into packed flags: location i (0-based) is bit
// rank[i] of words bits[0..(NPTS + 63) / 64 - 1], the bits past NPTS clear.
void drawWideBits(WideGen& g, int NPTS, int SAMSIZ, bool include, const int* rank,
                  std::uint64_t* bits);

}  // namespace rb
