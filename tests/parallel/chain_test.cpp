// The stream of candidates, made from any position, against the draw routines: the seeds after any
// number of deviates, and sample for sample the same flags, seeds and runaway ends as the
// bootstrap's drawing loop (itself checked against DRAWIN and DRAWEX).
#include "parallel/chain.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <numeric>
#include <random>
#include <span>
#include <sstream>
#include <vector>

#include "console/console.hpp"
#include "console/term.hpp"
#include "random/drawfast.hpp"
#include "random/random.hpp"

namespace {

struct Quiet {
  std::istringstream in;
  std::ostringstream out;
  rb::Console con{in, out, false};
};

TEST(IndexChain, SeedsJumpAheadAsUrandSteps) {
  std::mt19937 g(4711);
  // Across one cycle of the first seed and more, from seeds with the top bit set too.
  const long long ks[] = {0, 1, 2, 3, 4, 17, 4095, 4096, 4097, 32767, 32768, 32769, 65537, 300001};
  for (int round = 0; round < 40; ++round) {
    const auto a1 = static_cast<std::int16_t>(round < 4 ? -1 - round : static_cast<int>(g()));
    const auto a2 =
        static_cast<std::int16_t>(round < 8 ? (round % 2 ? 0 : -32768) : static_cast<int>(g()));
    std::int16_t s1 = a1, s2 = a2;
    long long done = 0;
    for (const long long k : ks) {
      for (; done < k; ++done) rb::URAND(s1, s2);
      std::int16_t j1 = a1, j2 = a2;
      rb::advanceSeeds(j1, j2, k);
      ASSERT_EQ(j1, s1) << a1 << " " << a2 << " " << k;
      ASSERT_EQ(j2, s2) << a1 << " " << a2 << " " << k;
    }
  }
}

// Candidate for candidate the location URAND picks, from seeds of every kind (the top bit
// set, zero, the ends of the range), for sets of one, a few and the most locations a chain serves,
// over blocks made from the seeds as given and from seeds jumped ahead.
TEST(IndexChain, CandidatesAreUrandsPicksThroughManyBlocks) {
  std::mt19937 g(1618);
  const std::int16_t fixed[] = {0, 1, -1, 32767, -32768, 2, -2, 12345, -12345};
  for (int round = 0; round < 48; ++round) {
    const auto a1 = static_cast<std::int16_t>(round < 9 ? fixed[round] : static_cast<int>(g()));
    const auto a2 = static_cast<std::int16_t>(round < 9 ? fixed[8 - round] : static_cast<int>(g()));
    for (const int n : {1, 7, 499, rb::URANDPTS}) {
      auto chain = std::make_unique<rb::IndexChain>();
      chain->open(a1, a2, n, nullptr);
      rb::ChainCursor cur{chain.get()};
      std::int16_t s1 = a1, s2 = a2;
      const int count = round < 4 ? 11 * rb::IndexChain::kBlock : 3 * rb::IndexChain::kBlock;
      for (int k = 0; k < count; ++k) {
        const int want = static_cast<int>(static_cast<double>(rb::URAND(s1, s2)) * n);
        const auto got = static_cast<int>(cur.next());
        ASSERT_EQ(got, want) << a1 << " " << a2 << " n " << n << " candidate " << k;
      }
    }
  }
}

// Draws from the stream beside drawSample from the same seeds; rank permutes the
// locations as a gather plan would.
struct Pair {
  Quiet q;
  std::unique_ptr<rb::IndexChain> chain = std::make_unique<rb::IndexChain>();
  rb::ChainCursor cur;
  std::int16_t s1, s2;
  int n;
  std::vector<int> rank;

  Pair(std::int16_t a1, std::int16_t a2, int npts, std::mt19937* shuffle)
      : s1(a1), s2(a2), n(npts), rank(static_cast<std::size_t>(npts)) {
    std::iota(rank.begin(), rank.begin() + n, 0);
    if (shuffle) std::shuffle(rank.begin(), rank.begin() + n, *shuffle);
    chain->open(a1, a2, n, rank.data());
    cur.chain = chain.get();
  }

  // One sample each way; false when both ran away. Any difference fails the test.
  bool draw(int samsiz, bool include) {
    std::vector<char> fc(static_cast<std::size_t>(n));
    std::span<bool> f(reinterpret_cast<bool*>(fc.data()), fc.size());
    bool ended = false;
    try {
      rb::drawSample(q.con, s1, s2, n, samsiz, f, include);
    } catch (const rb::Termination&) {
      ended = true;
    }
    // A cache line's room at least, as the pool gives: nothing past the sample's words is
    // written.
    std::vector<std::uint64_t> bits(
        static_cast<std::size_t>(std::max(rb::flagWords(n), rb::FLAGWORDS)), 0);
    const int picks = include ? samsiz : n - samsiz;
    const bool ok = rb::splitSample(cur, n, picks, include, bits.data());
    EXPECT_EQ(ok, !ended) << n << " " << samsiz;
    std::int16_t c1 = 0, c2 = 0;
    chain->seedsAfter(cur.pos, c1, c2);
    EXPECT_EQ(c1, s1) << n << " " << samsiz;
    EXPECT_EQ(c2, s2) << n << " " << samsiz;
    if (!ok || ended) return false;
    for (int i = 0; i < n; ++i) {
      const auto r = static_cast<unsigned>(rank[static_cast<std::size_t>(i)]);
      EXPECT_EQ(f[static_cast<std::size_t>(i)], ((bits[r / 64] >> (r % 64)) & 1u) != 0)
          << n << " " << samsiz << " location " << i;
    }
    for (int r = n; r < 64 * static_cast<int>(bits.size()); ++r)
      EXPECT_EQ((bits[static_cast<std::size_t>(r / 64)] >> (r % 64)) & 1u, 0u) << r;
    return true;
  }
};

TEST(IndexChain, SamplesAndSeedsAsTheDrawingLoop) {
  std::mt19937 g(2718);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // Small sets, and a few at the largest a chain serves (the larger are not drawn by URAND).
    const int npts = round < 10    ? 1 + round
                     : round < 296 ? 1 + static_cast<int>(g() % 500)
                                   : rb::URANDPTS - static_cast<int>(g() % 4);
    Pair p(static_cast<std::int16_t>(g()), static_cast<std::int16_t>(g()), npts,
           round % 2 ? &g : nullptr);
    // A stretch of sample sizes as the bootstrap draws them, then sizes at random; both
    // forms of draw at every size.
    for (int rep = 0; rep < (npts > 500 ? 6 : 40) && !testing::Test::HasFailure(); ++rep) {
      const int samsiz = rep < 20 ? 1 + rep % npts : 1 + static_cast<int>(g() % npts);
      const bool include = rep % 3 == 2 ? !(samsiz <= npts / 2) : samsiz <= npts / 2;
      ASSERT_TRUE(p.draw(samsiz, include));
    }
    ASSERT_FALSE(testing::Test::HasFailure());
  }
}

// Seeds apart in the runaway scan: every fifth; the sanitizer build, some twenty times
// slower here, takes a sparser scan of the same cases.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSeedStep = 61;
#else
constexpr int kSeedStep = 5;
#endif

// Few locations: runs of rejections over the limit of n * n end the draw. The same
// samples, seeds after them and ends as the drawing loop, for every fifth seed and every
// size of both forms.
TEST(IndexChain, RunawayDrawsEndWhereTheDrawingLoopEnds) {
  int ends = 0;
  for (int npts = 1; npts <= 4; ++npts) {
    for (int draw = 0; draw < 2 * npts; ++draw) {
      const bool include = draw < npts;
      const int samsiz = 1 + draw % npts;
      for (int a = 0; a < 32768; a += kSeedStep) {
        Pair p(static_cast<std::int16_t>(a), static_cast<std::int16_t>(a % 2 == 0 ? 5 : a ^ 0x2A5),
               npts, nullptr);
        // Draws go on from one another until one runs away, or eight are made.
        int k = 0;
        while (k < 8 && p.draw(samsiz, include)) ++k;
        ASSERT_FALSE(testing::Test::HasFailure()) << npts << " " << samsiz << " " << a;
        ends += k < 8 ? 1 : 0;
      }
    }
  }
  EXPECT_GT(ends, 0);
}

}  // namespace
