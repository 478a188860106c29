// The draws of large sets: every location equally likely, the packed form the same draw,
// and the seeds the run goes on with.
#include "random/wide.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numeric>
#include <set>
#include <vector>

namespace {

// Each location's count over many draws is binomial (draws, p), p the share of the set
// a draw picks; drawn uniformly, the squared deviations of the n counts over their mean
// sum to about n (1 - p), give or take sqrt(2 n) (1 - p), and no count is more than six
// standard deviations from the mean. URAND's floor(u n)
// fails both at these sizes: above 8898 locations some are never drawn. The seeds are
// fixed, so this is a fixed outcome, not a chance one.
TEST(WideDraw, EveryLocationOfALargeSetIsDrawnEquallyOften) {
  struct Case {
    bool include;
    int npts, samsiz, draws;
  };
  const Case cases[] = {
      {true, 20000, 2000, 500},
      {false, 20000, 18000, 500},
      {true, 100000, 25000, 200},
      {true, 501, 250, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.include ? "in " : "ex ") << c.npts << " " << c.samsiz);
    rb::WideGen g = rb::wideSeed(1234, 4321);
    std::vector<long long> count(static_cast<std::size_t>(c.npts));
    auto flags = std::make_unique<bool[]>(static_cast<std::size_t>(c.npts) + 1);
    flags[static_cast<std::size_t>(c.npts)] = true;  // past the set: never written
    for (int d = 0; d < c.draws; ++d) {
      rb::drawWide(g, c.npts, c.samsiz, std::span<bool>(flags.get(), c.npts + 1), c.include);
      int flagged = 0;
      for (int i = 0; i < c.npts; ++i) {
        flagged += flags[static_cast<std::size_t>(i)] ? 1 : 0;
        count[static_cast<std::size_t>(i)] += flags[static_cast<std::size_t>(i)] ? 1 : 0;
      }
      ASSERT_EQ(flagged, c.samsiz) << "draw " << d;
      ASSERT_TRUE(flags[static_cast<std::size_t>(c.npts)]);
    }
    // Counted as the locations not in the sample for DRAWEX, whose draws pick those.
    const double p = static_cast<double>(c.include ? c.samsiz : c.npts - c.samsiz) / c.npts;
    const double mean = c.draws * p, sd = std::sqrt(c.draws * p * (1.0 - p));
    double chi2 = 0.0;
    for (long long k : count) {
      const double picked = c.include ? static_cast<double>(k) : c.draws - static_cast<double>(k);
      chi2 += (picked - mean) * (picked - mean) / mean;
      ASSERT_LT(std::fabs(picked - mean), 6.0 * sd);
    }
    const double n = c.npts;
    EXPECT_LT(std::fabs(chi2 / (1.0 - p) - n), 6.0 * std::sqrt(2.0 * n)) << chi2;
  }
}

// The same over per-sample streams: sample j of one size from the stream keyed for it,
// as the bootstrap draws them (any thread any sample). Every location equally often, by
// the same bounds, both for large sets and for a small one drawn so on request, and the
// samples of neighbouring sizes no more alike than independent ones: the locations two
// samples of sizes n and n + 1 with the same index share are about n (n + 1) / N.
TEST(WideDraw, PerSampleStreamsDrawEveryLocationEquallyOften) {
  struct Case {
    bool include;
    int npts, samsiz, draws;
  };
  const Case cases[] = {
      {true, 20000, 2000, 500}, {false, 20000, 18000, 500}, {true, 501, 250, 4000},
      {false, 60, 45, 20000},   {true, 50, 3, 40000},
  };
  const std::uint64_t key = rb::streamKey(1234, 4321);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.include ? "in " : "ex ") << c.npts << " " << c.samsiz);
    std::vector<long long> count(static_cast<std::size_t>(c.npts));
    auto flags = std::make_unique<bool[]>(static_cast<std::size_t>(c.npts));
    auto next = std::make_unique<bool[]>(static_cast<std::size_t>(c.npts));
    const std::span<bool> f(flags.get(), static_cast<std::size_t>(c.npts));
    const std::span<bool> g(next.get(), static_cast<std::size_t>(c.npts));
    long long shared = 0;
    for (int d = 0; d < c.draws; ++d) {
      rb::WideGen s = rb::sampleStream(key, c.samsiz, d);
      rb::drawWide(s, c.npts, c.samsiz, f, c.include);
      rb::WideGen t = rb::sampleStream(key, c.samsiz + 1, d);
      rb::drawWide(t, c.npts, c.samsiz + 1, g, c.samsiz + 1 <= c.npts / 2);
      for (int i = 0; i < c.npts; ++i) {
        count[static_cast<std::size_t>(i)] += f[static_cast<std::size_t>(i)] ? 1 : 0;
        shared += f[static_cast<std::size_t>(i)] && g[static_cast<std::size_t>(i)] ? 1 : 0;
      }
    }
    const double p = static_cast<double>(c.include ? c.samsiz : c.npts - c.samsiz) / c.npts;
    const double mean = c.draws * p, sd = std::sqrt(c.draws * p * (1.0 - p));
    double chi2 = 0.0;
    for (long long k : count) {
      const double picked = c.include ? static_cast<double>(k) : c.draws - static_cast<double>(k);
      chi2 += (picked - mean) * (picked - mean) / mean;
      ASSERT_LT(std::fabs(picked - mean), 6.0 * sd);
    }
    const double n = c.npts;
    EXPECT_LT(std::fabs(chi2 / (1.0 - p) - n), 6.0 * std::sqrt(2.0 * n)) << chi2;
    // Shared locations per pair: hypergeometric, mean n (n + 1) / N, summed over the pairs.
    const double k1 = c.samsiz, k2 = c.samsiz + 1.0;
    const double perPair = k1 * k2 / n;
    const double varPair = perPair * (1.0 - k1 / n) * (n - k2) / (n - 1.0);
    EXPECT_LT(std::fabs(static_cast<double>(shared) - c.draws * perPair),
              6.0 * std::sqrt(c.draws * varPair))
        << shared;
  }
}

// Near 2^32 the rejection is what keeps the numbers even: for n = 3 * 2^30 a bare
// multiply-shift gives the multiples of 3 two deviates each and the others one, so half
// the draws, not a third, would be multiples of 3.
TEST(WideDraw, NumbersBelowALargeBoundAreEven) {
  rb::WideGen g = rb::wideSeed(7, 7);
  const std::uint32_t n = 3u << 30;
  std::array<int, 3> residue{};
  const int draws = 90000;
  for (int k = 0; k < draws; ++k) {
    const std::uint32_t v = rb::wide::below(g, n);
    ASSERT_LT(v, n);
    ++residue[v % 3];
  }
  for (int r : residue) EXPECT_NEAR(r, draws / 3.0, 6.0 * std::sqrt(draws * 2.0 / 9.0));
  // One location is always location 0, and takes one output.
  rb::WideGen a = g, b = g;
  EXPECT_EQ(rb::wide::below(a, 1), 0u);
  rb::wide::next(b);
  EXPECT_EQ(a.s, b.s);
}

// The packed draw of the pool is the flags' draw: the same locations (through the ranks)
// and the same state after it.
TEST(WideDraw, PackedFlagsHoldTheSameDraw) {
  for (const int npts : {501, 640, 1000, 4097}) {
    std::vector<int> rank(static_cast<std::size_t>(npts));
    std::iota(rank.begin(), rank.end(), 0);
    std::reverse(rank.begin(), rank.begin() + npts / 3);
    rb::WideGen a = rb::wideSeed(-5, 32767), b = a;
    auto flags = std::make_unique<bool[]>(static_cast<std::size_t>(npts));
    const int words = (npts + 63) / 64;
    std::vector<std::uint64_t> bits(static_cast<std::size_t>(words) + 1, ~std::uint64_t{0});
    for (const int samsiz : {1, 3, npts / 2, npts / 2 + 1, npts - 1, npts}) {
      const bool include = samsiz <= npts / 2;
      rb::drawWide(a, npts, samsiz, std::span<bool>(flags.get(), npts), include);
      rb::drawWideBits(b, npts, samsiz, include, rank.data(), bits.data());
      EXPECT_EQ(a.s, b.s) << npts << " " << samsiz;
      for (int i = 0; i < npts; ++i) {
        const auto r = static_cast<std::size_t>(rank[static_cast<std::size_t>(i)]);
        ASSERT_EQ(((bits[r / 64] >> (r % 64)) & 1u) != 0, flags[static_cast<std::size_t>(i)])
            << npts << " " << samsiz << " location " << i;
      }
      for (int r = npts; r < 64 * words; ++r)
        ASSERT_EQ((bits[static_cast<std::size_t>(r / 64)] >> (r % 64)) & 1u, 0u) << r;
      EXPECT_EQ(bits[static_cast<std::size_t>(words)], ~std::uint64_t{0});  // past the words
    }
  }
}

// Seeds in, seeds out: a pure function of the seeds and the draws, within 1..32767, and
// leaving the generator where it was.
TEST(WideDraw, SeedsGoOnFromTheGenerator) {
  std::set<std::pair<int, int>> after;
  for (const std::int16_t s1 : {std::int16_t{1}, std::int16_t{2}, std::int16_t{-1}}) {
    for (const std::int16_t s2 : {std::int16_t{1}, std::int16_t{32767}}) {
      rb::WideGen g = rb::wideSeed(s1, s2);
      EXPECT_EQ(g.s, rb::wideSeed(s1, s2).s);
      EXPECT_NE(g.s, (std::array<std::uint64_t, 4>{}));
      for (int d = 0; d < 3; ++d) {
        const rb::WideGen before = g;
        std::int16_t a = 0, b = 0, c = 0, e = 0;
        rb::wideSeedsAfter(g, a, b);
        rb::wideSeedsAfter(g, c, e);
        EXPECT_EQ(g.s, before.s);
        EXPECT_EQ(a, c);
        EXPECT_EQ(b, e);
        EXPECT_GE(a, 1);
        EXPECT_GE(b, 1);
        after.insert({a, b});
        rb::wide::next(g);
      }
    }
  }
  EXPECT_EQ(after.size(), 18u);  // different seeds and states give different seeds
}

}  // namespace
