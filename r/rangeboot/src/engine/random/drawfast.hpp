// The bootstrap's own drawing loop: DRAWIN and DRAWEX with the generator written inline.
// The samples, the seeds after each draw and the message of a runaway draw are the same
// as theirs; only the time differs. The drawing is the one part of a sample size that
// cannot be shared among threads (every draw continues the one random sequence), so it
// sets the pace of the whole bootstrap on many cores.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

namespace rb {

class RecordSink;

namespace fastgen {

// RBYTE on a seed held as its 16-bit pattern: the byte is the high half of the 16-bit
// step, the seed keeps 15 bits.
inline std::uint32_t rbyte(std::uint32_t& seed) {
  const std::uint32_t t = (2837u * seed + 1u) & 0xFFFFu;
  seed = t & 0x7FFFu;
  return t >> 8;
}

// URAND. The three steps of the first seed are taken from the seed at entry, each by its
// own power of the multiplier (the 15-bit seed is the step modulo 2^15, so the steps
// compose), which keeps the chain from one deviate to the next to one step. The exponent
// step from the second seed is worked out whether or not it is needed and then kept or
// dropped by masks, so that the coin toss of the second byte costs no branch.
inline float urand(std::uint32_t& s1, std::uint32_t& s2) {
  constexpr std::uint32_t A = 2837u;
  constexpr std::uint32_t A2 = (A * A) & 0xFFFFu;
  constexpr std::uint32_t A3 = (A2 * A) & 0xFFFFu;
  const std::uint32_t s = s1;
  const std::uint32_t t1 = (A * s + 1u) & 0xFFFFu;
  const std::uint32_t t2 = (A * (t1 & 0x7FFFu) + 1u) & 0xFFFFu;
  const std::uint32_t t3 = (A * ((A2 * s + A + 1u) & 0x7FFFu) + 1u) & 0xFFFFu;
  s1 = (A3 * s + A2 + A + 1u) & 0x7FFFu;  // t3 & 0x7FFF
  const std::uint32_t b1 = t1 >> 8, b2 = t2 >> 8, b0 = t3 >> 8;

  std::uint32_t next = s2;
  std::uint32_t b = rbyte(next);
  std::uint32_t e = 62;
  while (b == 0) [[unlikely]] {
      b = rbyte(next);
      e -= 4;
    }
  const auto w = static_cast<std::uint32_t>(std::countl_zero(static_cast<std::uint8_t>(b)));
  e -= w / 2;
  const std::uint32_t use = 0u - (b2 >> 7);  // all ones when the second seed is drawn on
  s2 = (next & use) | (s2 & ~use);
  const std::uint32_t b3 = (e & use) | (63u & ~use);
  const std::uint32_t b2f = b2 & ~(use & (0u - (w & 1u)) & 0x80u);
  return std::bit_cast<float>(b3 << 24 | b2f << 16 | b1 << 8 | b0);
}

}  // namespace fastgen

// DRAWIN (include) or DRAWEX (!include) of SAMSIZ locations out of NPTS.
void drawSample(RecordSink& con, std::int16_t& SEED1, std::int16_t& SEED2, int NPTS, int SAMSIZ,
                std::span<bool> flags, bool include);

}  // namespace rb
