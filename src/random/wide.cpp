/*
 * Turns the run's two 16-bit seeds into generator states and draws large samples with them, as
 * bools or packed bits. The seeds give either one state that successive draws advance, or a key
 * from which each sample's own state is computed. Both draws pass wide::pick a callback that
 * reports whether a flag was new, so repeats do not count as picks.
 */
#include "random/wide.hpp"

#include <algorithm>

namespace rb {

namespace {

constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15u;  // SplitMix64's increment

// SplitMix64's output function: one-to-one on 64-bit words.
std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

std::uint64_t splitmix64(std::uint64_t& x) {
  return mix(x += kGamma);
}

// Going through uint16_t prevents sign extension: seeds 1 and -1 give 0x1FFFF, not a word with all
// upper bits set.
std::uint64_t seedPattern(std::int16_t SEED1, std::int16_t SEED2) {
  return static_cast<std::uint64_t>(static_cast<std::uint16_t>(SEED1)) << 16 |
         static_cast<std::uint16_t>(SEED2);
}

}  // namespace

WideGen wideSeed(std::int16_t SEED1, std::int16_t SEED2) {
  std::uint64_t x = seedPattern(SEED1, SEED2);
  WideGen g;
  for (auto& w : g.s) w = splitmix64(x);
  // SplitMix64 is a bijection of successive counters: four outputs are never all zero.
  return g;
}

void wideSeedsAfter(const WideGen& g, std::int16_t& SEED1, std::int16_t& SEED2) {
  WideGen c = g;
  // below yields 0 to 32766, so the sum stays positive and fits int16_t.
  SEED1 = static_cast<std::int16_t>(1 + wide::below(c, 32767));
  SEED2 = static_cast<std::int16_t>(1 + wide::below(c, 32767));
}

std::uint64_t streamKey(std::int16_t SEED1, std::int16_t SEED2) {
  std::uint64_t x = seedPattern(SEED1, SEED2);
  return splitmix64(x);
}

WideGen sampleStream(std::uint64_t key, int SAMSIZ, int j) {
  // Without the inner mix, size 5 with index 6 and size 6 with index 5 would share a stream.
  std::uint64_t x = mix(mix(key + static_cast<std::uint64_t>(SAMSIZ) * kGamma) +
                        static_cast<std::uint64_t>(j) * kGamma);
  WideGen g;
  for (auto& w : g.s) w = splitmix64(x);
  return g;
}

void streamSeedsAfter(std::uint64_t key, std::int16_t& SEED1, std::int16_t& SEED2) {
  wideSeedsAfter(sampleStream(key, 0, 0), SEED1, SEED2);
}

void drawWide(WideGen& g, int NPTS, int SAMSIZ, std::span<bool> flags, bool include) {
  bool* const f = flags.data();
  const bool mark = include;
  std::fill_n(f, NPTS, !mark);
  wide::pick(g, NPTS, include ? SAMSIZ : NPTS - SAMSIZ, [f, mark](std::uint32_t i) {
    const bool fresh = f[i] != mark;
    f[i] = mark;
    return fresh;
  });
}

void drawWideBits(WideGen& g, int NPTS, int SAMSIZ, bool include, const int* rank,
                  std::uint64_t* bits) {
  const int words = (NPTS + 63) / 64;
  std::fill_n(bits, words, std::uint64_t{0});
  wide::pick(g, NPTS, include ? SAMSIZ : NPTS - SAMSIZ, [bits, rank](std::uint32_t i) {
    const auto r = static_cast<unsigned>(rank[i]);
    // Rank 70 is bit 6 of word 1.
    const std::uint64_t bit = std::uint64_t{1} << (r % 64);
    const bool fresh = (bits[r / 64] & bit) == 0;
    bits[r / 64] |= bit;
    return fresh;
  });
  if (include) return;
  // The flags of DRAWEX are the locations not picked.
  for (int k = 0; k < words; ++k) bits[k] = ~bits[k];
  // The inversion also set the unused high bits; for NPTS = 70 the mask keeps the low 6 bits of
  // word 1. At a multiple of 64 the mask would be 0 and erase a full word, hence the test.
  if (NPTS % 64 != 0) bits[words - 1] &= (std::uint64_t{1} << (NPTS % 64)) - 1;
}

}  // namespace rb
