/*
 * Checks the byte generator RBYTE, the deviates URAND builds from such bytes, and the seeds CLKSED
 * takes from clock texts. RBYTE and URAND change their seeds in place, so the tests compare the
 * seeds left behind as well as the results. URAND is held to fixed bit patterns and to
 * expectedBits, which rebuilds a deviate from RBYTE alone; the two work on separate copies of the
 * same seeds and must stay in step.
 */
#include "random/random.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace {

std::uint32_t bitsOf(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

TEST(RBYTE, StepsWithSixteenBitWrapAndKeepsFifteenBits) {
  struct Case {
    std::int16_t seed;
    int byte;
    std::int16_t next;
  };
  // 1: t = 2838. -1: t = 65536 - 2836 = 62700, so the byte sees the top bit that the
  // seed loses. 32767: the same t modulo 32768 as -1, but t = 29932 itself.
  const Case cases[] = {{1, 11, 2838}, {-1, 244, 29932}, {32767, 116, 29932}, {0, 0, 1}};
  for (const Case& c : cases) {
    std::int16_t s = c.seed;
    // 255 is none of the expected bytes, so a call that leaves the byte alone fails in each case.
    std::uint8_t b = 255;
    rb::RBYTE(s, b);
    EXPECT_EQ(b, c.byte) << "seed " << c.seed;
    EXPECT_EQ(s, c.next) << "seed " << c.seed;
  }
}

TEST(RBYTE, SeedRunsThroughAllValuesBeforeRepeating) {
  std::vector<bool> seen(32768, false);
  std::int16_t s = 0;
  std::uint8_t b = 0;
  for (int k = 0; k < 32768; ++k) {
    // A negative seed has to stop the test here, before the cast turns it into an index far
    // outside seen.
    ASSERT_GE(s, 0);
    ASSERT_FALSE(seen[static_cast<std::size_t>(s)]) << "repeat after " << k << " steps";
    seen[static_cast<std::size_t>(s)] = true;
    rb::RBYTE(s, b);
  }
  EXPECT_EQ(s, 0);
}

TEST(URAND, FirstSixDeviatesFromSeedsOneAndTwo) {
  const std::array<std::uint32_t, 6> bits = {0x3D5A0B57, 0x3F640B5E, 0x3F61E194,
                                             0x3F37C94D, 0x3F09D8B7, 0x3EAB5CC9};
  std::int16_t s1 = 1, s2 = 2;
  for (int k = 0; k < 6; ++k) {
    const float u = rb::URAND(s1, s2);
    EXPECT_EQ(bitsOf(u), bits[static_cast<std::size_t>(k)]) << "deviate " << k + 1;
    if (k == 0) {
      // Here SEED2 gives one byte, 5675 / 256 = 22, binary 00010110: three leading zeros make the
      // exponent 125 - 3 = 122, the one in 0x3D5A0B57.
      EXPECT_EQ(s1, 22524);
      EXPECT_EQ(s2, 5675);
    } else if (k < 5) {
      EXPECT_EQ(s2, 5675) << "deviate " << k + 1 << " is at least 0.5";
    }
  }
  EXPECT_EQ(s1, 18815);
  EXPECT_EQ(s2, 10888);
  EXPECT_FLOAT_EQ(std::bit_cast<float>(bits[0]), 0.0532334708f);
}

// The deviate described the other way round: z zero bytes and w leading zero bits of the
// first non-zero byte of SEED2 give the biased exponent 125 - 8z - w.
std::uint32_t expectedBits(std::int16_t& s1, std::int16_t& s2, int& z, int& w) {
  std::uint8_t b1, b2, b0;
  rb::RBYTE(s1, b1);
  rb::RBYTE(s1, b2);
  rb::RBYTE(s1, b0);
  // The second byte drawn heads the fraction, the first is its middle and the third its end: SEED1
  // = 1 yields 11, 218, 87, hence 0x5A0B57. The top bit of 218 is masked off and only picks the
  // branch below.
  const std::uint32_t low = ((b2 & 0x7Fu) << 16) | (static_cast<std::uint32_t>(b1) << 8) | b0;
  // Both stay -1 when SEED2 is not used, which the exhaustive test relies on to prove that its
  // branch was taken.
  z = -1;
  w = -1;
  if (b2 < 128) return (126u << 23) | low;
  std::uint8_t b = 0;
  z = 0;
  for (rb::RBYTE(s2, b); b == 0; rb::RBYTE(s2, b)) ++z;
  w = 0;
  while ((b & (0x80u >> w)) == 0) ++w;
  return (static_cast<std::uint32_t>(125 - 8 * z - w) << 23) | low;
}

TEST(URAND, ExponentFromSecondSeedForEverySecondSeedValue) {
  // SEED1 = 1 takes the branch of the second seed on its first deviate, so every value of
  // SEED2 is tried once, the runs of zero bytes included.
  std::array<int, 3> zSeen{};
  std::array<int, 8> wSeen{};
  for (int v = 0; v < 32768; ++v) {
    std::int16_t s1 = 1, s2 = static_cast<std::int16_t>(v);
    std::int16_t e1 = s1, e2 = s2;
    int z = 0, w = 0;
    // SEED2 = 0 yields the bytes 0 and 11, so z = 1, w = 4 and the exponent is 125 - 8 - 4 = 113.
    const std::uint32_t want = expectedBits(e1, e2, z, w);
    ASSERT_GE(z, 0);
    ASSERT_LE(z, 2) << "SEED2 " << v;
    const float u = rb::URAND(s1, s2);
    ASSERT_EQ(bitsOf(u), want) << "SEED2 " << v;
    ASSERT_EQ(s2, e2) << "SEED2 " << v;
    ASSERT_GT(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    ++zSeen[static_cast<std::size_t>(z)];
    ++wSeen[static_cast<std::size_t>(w)];
  }
  for (int z = 0; z < 3; ++z) EXPECT_GT(zSeen[static_cast<std::size_t>(z)], 0) << "z " << z;
  for (int w = 0; w < 8; ++w) EXPECT_GT(wSeen[static_cast<std::size_t>(w)], 0) << "w " << w;
}

TEST(URAND, LongRunTakesThreeStepsOfSeedOneAndSeedTwoOnlyBelowOneHalf) {
  std::int16_t s1 = 1, s2 = 2;
  std::int16_t e1 = s1, e2 = s2;
  // Three steps per deviate are coprime to the cycle of 32768, so the run starts a deviate from
  // each SEED1 value at least six times.
  for (int k = 0; k < 200000; ++k) {
    int z = 0, w = 0;
    const std::uint32_t want = expectedBits(e1, e2, z, w);
    const std::int16_t before2 = s2;
    const float u = rb::URAND(s1, s2);
    ASSERT_EQ(bitsOf(u), want) << "deviate " << k + 1;
    ASSERT_EQ(s1, e1);
    ASSERT_EQ(s2, e2);
    ASSERT_GT(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    if (u >= 0.5f) {
      ASSERT_EQ(s2, before2) << "deviate " << k + 1;
    }
  }
}

TEST(CLKSED, SeedsFromDateAndTimeTexts) {
  struct Case {
    const char* date;
    const char* time;
    std::int16_t s1, s2;
  };
  // A zero hour counts as 25, a zero minute or second as 61, which keeps a midnight seed from
  // being zero.
  const Case cases[] = {
      {"12-21-26  ", "11:23:45  ", 3036, 21735},   // 12*11*23, 21*23*45
      {"12-21-26  ", "00:00:00  ", 18300, 12607},  // 12*25*61, 21*61*61 mod 32767
      {"01-31-00  ", "23:59:59  ", 1357, 9610},    // 1*23*59, 31*59*59 mod 32767
      {"03-07-26  ", "09:05:00  ", 135, 2135},     // 3*9*5, 7*5*61
  };
  for (const Case& c : cases) {
    std::int16_t s1 = -7, s2 = -7;
    rb::CLKSED(c.date, c.time, s1, s2);
    EXPECT_EQ(s1, c.s1) << c.date << ' ' << c.time;
    EXPECT_EQ(s2, c.s2) << c.date << ' ' << c.time;
  }
}

TEST(CLKSED, BlanksInAFieldDoNotCount) {
  std::int16_t s1 = 0, s2 = 0;
  rb::CLKSED(" 2- 3-26  ", " 4: 5: 6  ", s1, s2);
  EXPECT_EQ(s1, 2 * 4 * 5);
  EXPECT_EQ(s2, 3 * 5 * 6);
}

}  // namespace
