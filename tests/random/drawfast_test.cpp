// The bootstrap's drawing loop against DRAWIN and DRAWEX: the same flags and the same
// seeds after every draw, and the same end for a runaway draw.
#include "random/drawfast.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include "console/console.hpp"
#include "console/term.hpp"
#include "random/draw.hpp"
#include "random/random.hpp"

namespace {

struct Quiet {
  std::istringstream in;
  std::ostringstream out;
  rb::Console con{in, out, false};
};

TEST(DrawSample, GeneratorMatchesUrandForEverySeed) {
  for (int a = -32768; a <= 32767; ++a) {
    for (int b : {-32768, -1, 0, 1, 2, 255, 256, 4097, 32767}) {
      std::int16_t s1 = static_cast<std::int16_t>(a), s2 = static_cast<std::int16_t>(b);
      std::uint32_t f1 = static_cast<std::uint16_t>(s1), f2 = static_cast<std::uint16_t>(s2);
      for (int k = 0; k < 3; ++k) {
        const float want = rb::URAND(s1, s2);
        const float got = rb::fastgen::urand(f1, f2);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want))
            << a << " " << b << " " << k;
        ASSERT_EQ(static_cast<std::int16_t>(f1), s1);
        ASSERT_EQ(static_cast<std::int16_t>(f2), s2);
      }
    }
  }
}

TEST(DrawSample, SameSamplesAndSeedsAsTheDrawRoutines) {
  std::mt19937 g(31337);
  Quiet q;
  for (int round = 0; round < 3000; ++round) {
    const int npts = 1 + static_cast<int>(g() % 500);
    const int samsiz = 1 + static_cast<int>(g() % static_cast<unsigned>(npts));
    const bool include = samsiz <= npts / 2;
    std::int16_t a1 = static_cast<std::int16_t>(g()), a2 = static_cast<std::int16_t>(g());
    std::int16_t b1 = a1, b2 = a2;
    std::array<bool, 500> fa{}, fb{};
    fa.fill(true);  // junk beyond NPTS must stay as it is in both
    fb.fill(true);
    for (int rep = 0; rep < 4; ++rep) {  // consecutive draws continue the sequence
      if (include)
        rb::DRAWIN(q.con, a1, a2, npts, samsiz, fa);
      else
        rb::DRAWEX(q.con, a1, a2, npts, samsiz, fa);
      rb::drawSample(q.con, b1, b2, npts, samsiz, fb, include);
      ASSERT_EQ(fa, fb) << npts << " " << samsiz;
      ASSERT_EQ(a1, b1);
      ASSERT_EQ(a2, b2);
    }
  }
  EXPECT_EQ(q.out.str(), "");
}

// Two out of two locations: a seed whose second pick keeps hitting the first location
// exceeds the limit of 4 rejections. Both loops must stop at the same attempt with the
// same console text.
TEST(DrawSample, RunawayDrawEndsLikeTheDrawRoutine) {
  int found = 0;
  for (int a = 0; a < 32768 && found < 3; ++a) {
    Quiet qa, qb;
    std::int16_t a1 = static_cast<std::int16_t>(a), a2 = 5, b1 = a1, b2 = a2;
    std::array<bool, 500> fa{}, fb{};
    bool endA = false, endB = false;
    try {
      rb::DRAWIN(qa.con, a1, a2, 2, 2, fa);
    } catch (const rb::Termination&) {
      endA = true;
    }
    try {
      rb::drawSample(qb.con, b1, b2, 2, 2, fb, true);
    } catch (const rb::Termination&) {
      endB = true;
    }
    ASSERT_EQ(endA, endB) << a;
    ASSERT_EQ(qa.out.str(), qb.out.str());
    ASSERT_EQ(a1, b1);
    ASSERT_EQ(a2, b2);
    if (endA) ++found;
  }
  EXPECT_GT(found, 0);
}

}  // namespace

namespace {

// Few locations: many draws take more attempts than the limit on a run of rejections
// without ever making such a run, and some make one. Every seed of the first generator,
// every size: the same samples, seeds and ends as the draw routines.
TEST(DrawSample, LongDrawsOfFewLocationsLikeTheDrawRoutines) {
  int ends = 0;
  for (int npts = 1; npts <= 4; ++npts) {
    for (int draw = 0; draw < 2 * npts; ++draw) {  // DRAWIN, then DRAWEX, of every size
      const bool include = draw < npts;
      const int samsiz = 1 + draw % npts;
      for (int a = 0; a < 32768; ++a) {
        Quiet qa, qb;
        std::int16_t a1 = static_cast<std::int16_t>(a);
        std::int16_t a2 = static_cast<std::int16_t>(a % 2 == 0 ? 5 : a ^ 0x2A5);
        std::int16_t b1 = a1, b2 = a2;
        std::array<bool, 500> fa{}, fb{};
        bool endA = false, endB = false;
        try {
          if (include)
            rb::DRAWIN(qa.con, a1, a2, npts, samsiz, fa);
          else
            rb::DRAWEX(qa.con, a1, a2, npts, samsiz, fa);
        } catch (const rb::Termination&) {
          endA = true;
        }
        try {
          rb::drawSample(qb.con, b1, b2, npts, samsiz, fb, include);
        } catch (const rb::Termination&) {
          endB = true;
        }
        ASSERT_EQ(endA, endB) << npts << " " << samsiz << " " << a;
        ASSERT_EQ(qa.out.str(), qb.out.str());
        ASSERT_EQ(fa, fb);
        ASSERT_EQ(a1, b1);
        ASSERT_EQ(a2, b2);
        ends += endA ? 1 : 0;
      }
    }
  }
  EXPECT_GT(ends, 0);
}

}  // namespace
