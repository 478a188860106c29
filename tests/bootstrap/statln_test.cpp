/*
 * Checks the statistics made of K bootstrap areas for one sample size: the estimate, its standard
 * error, the normal interval and the percentile interval. Most tests pass areas with their sum and
 * sum of squares to rbtest::STATLN, then flush the session's units and read back the printed rows
 * by column. The percentile positions, the selection of bounds without a full sort and SORTAR are
 * tested directly on numbers, with std::sort or the fully sorting call as the reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bootstrap/bootst.hpp"
#include "bootstrap/fixture.hpp"

namespace {

using rbtest::BootSession;
// Nineteen characters, the width of the period column; the offsets used below depend on it.
const std::string PER = " 3/ 5/89 -  4/12/89";

std::string f102(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%10.2f", v);
  return b;
}

struct Sums {
  double sum = 0, sumsq = 0;
};
// STATLN takes these totals beside the areas and does not depend on the test for anything else
// derived from them.
Sums sums(const std::vector<double>& a) {
  Sums s;
  for (double v : a) {
    s.sum += v;
    s.sumsq += v * v;
  }
  return s;
}

TEST(Percentiles, PositionsRoundHalfAwayFromZero) {
  struct Case {
    int K, lower, upper;
  };
  for (auto c : {Case{1000, 25, 975}, Case{100, 3, 97}, Case{500, 13, 487}, Case{20, 1, 19},
                 Case{2, 1, 1}}) {
    int lo = 0, hi = 0;
    rb::pctPositions(c.K, lo, hi);
    EXPECT_EQ(lo, c.lower) << c.K;
    EXPECT_EQ(hi, c.upper) << c.K;
  }
  // With one area K less the lower position would be 0, so the upper has to be held at 1 as well.
  int lo = 0, hi = 0;
  rb::pctPositions(1, lo, hi);
  EXPECT_EQ(lo, 1);
}

// The areas 1..K in a scrambled order: the percentile limits are then the positions.
TEST(Statln, PercentileIntervalFromSortedAreas) {
  struct Case {
    int K, lower, upper;
  };
  for (auto c : {Case{1000, 25, 975}, Case{100, 3, 97}, Case{500, 13, 487}, Case{20, 1, 19}}) {
    BootSession b;
    std::vector<double> a(static_cast<std::size_t>(c.K));
    // 7919 shares no factor with any K here, so the remainders run through 0..K-1 once each and
    // the areas are a permutation of 1..K.
    for (int i = 0; i < c.K; ++i) a[static_cast<std::size_t>(i)] = (i * 7919) % c.K + 1;
    const Sums s = sums(a);
    double Xk = 0, Yk = 0;
    rbtest::STATLN(b.s, *b.w, PER, 7, c.K, 500, 250, a, s.sum, s.sumsq, Xk, Yk, 2.0);
    b.s.LUOUT.flush();
    const auto rows = b.out();
    ASSERT_EQ(rows.size(), 1u);
    // From column 30 the row holds six fields of ten: estimate, standard error, normal limits at
    // 50 and 60, percentile limits at 70 and 80.
    EXPECT_EQ(rows[0].substr(70, 10), f102(c.lower)) << c.K;
    EXPECT_EQ(rows[0].substr(80, 10), f102(c.upper)) << c.K;
    EXPECT_EQ(rows[0].substr(30, 10), f102((c.K + 1) / 2.0)) << c.K;
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
    EXPECT_EQ(Xk, 250.0);
    EXPECT_EQ(Yk, (c.K + 1) / 2.0);
  }
}

// The variance is (30 - 10 * 10 / 4) / 3 = 5/3, with K - 1 as divisor; its root is the standard
// error as it stands, not divided again by the root of K.
TEST(Statln, EstimateStandardErrorAndBothIntervals) {
  BootSession b;
  std::vector<double> a = {4, 1, 3, 2};
  double Xk = 0, Yk = 0;
  rbtest::STATLN(b.s, *b.w, PER, 7, 4, 12, 4, a, 10.0, 30.0, Xk, Yk, 2.0);
  b.s.LUPRT.flush();
  b.s.LUOUT.flush();
  // mean 2.5, SE sqrt(5/3) = 1.29, 2.5 -/+ 2.58; positions 1 and 3 of the sorted areas.
  EXPECT_EQ(b.out(), std::vector<std::string>{" 7  3/ 5/89 -  4/12/89  12   4      2.50      1.29"
                                              "      -.08      5.08      1.00      3.00"});
  const auto prt = b.prt();
  ASSERT_EQ(prt.size(), 7u);  // header (4) and entry (3)
  EXPECT_EQ(prt[4],
            "  7  3/ 5/89 -  4/12/89  12   4      2.50      1.29      -.08 <= X <=       5.08");
  // The 51 blanks put the Y limits directly under the X limits of the line above.
  EXPECT_EQ(prt[5], std::string(51, ' ') + "      1.00 <= Y <=       3.00");
  EXPECT_EQ(prt[6], "");
}

// With K = 1 the divisor K - 1 is zero, so this step must give a standard error of zero and put
// all four limits on the area itself.
TEST(Statln, AllLocationsStepCollapsesToTheArea) {
  BootSession b;
  std::vector<double> a = {1234.5};
  double Xk = 0, Yk = 0;
  rbtest::STATLN(b.s, *b.w, PER, 7, 1, 12, 12, a, 1234.5, 1234.5 * 1234.5, Xk, Yk, 2.0);
  b.s.LUOUT.flush();
  EXPECT_EQ(b.out(), std::vector<std::string>{" 7  3/ 5/89 -  4/12/89  12  12   1234.50       .00"
                                              "   1234.50   1234.50   1234.50   1234.50"});
  EXPECT_EQ(Xk, 12.0);
  EXPECT_EQ(Yk, 1234.5);
}

TEST(Statln, EqualAreasNeverGiveANegativeVariance) {
  // Find equal areas whose running sums leave sumsq - sum^2/K below zero by rounding.
  const int K = 1000;
  double v = 0, sum = 0, sumsq = 0;
  bool found = false;
  for (int t = 0; t < 1000 && !found; ++t) {
    v = 123456.789 + 0.0137 * t;
    sum = sumsq = 0;
    for (int i = 0; i < K; ++i) {
      sum += v;
      sumsq += v * v;
    }
    found = sumsq - sum * sum / K < 0.0;
  }
  // Without such a value the checks below would pass without exercising the rounding; the loop
  // stops at the first one, leaving v, sum and sumsq as that value made them.
  ASSERT_TRUE(found);
  BootSession b;
  std::vector<double> a(K, v);
  double Xk = 0, Yk = 0;
  rbtest::STATLN(b.s, *b.w, PER, 7, K, 500, 100, a, sum, sumsq, Xk, Yk, 2.0);
  b.s.LUOUT.flush();
  const auto rows = b.out();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].substr(40, 10), "       .00");
  EXPECT_EQ(rows[0].find('*'), std::string::npos);
  EXPECT_EQ(rows[0].substr(50, 10), rows[0].substr(30, 10));  // normal limits = estimate
}

// An ID of 100 needs three columns where two are given, and 10000000.00 needs eleven where ten are
// given.
TEST(Statln, WideIdAndHugeAreaFillTheirFieldsWithAsterisks) {
  BootSession b;
  std::vector<double> a = {1.0e7};
  double Xk = 0, Yk = 0;
  rbtest::STATLN(b.s, *b.w, PER, 100, 1, 12, 12, a, 1.0e7, 1.0e14, Xk, Yk, 2.0);
  b.s.LUPRT.flush();
  b.s.LUOUT.flush();
  const std::string stars(10, '*');
  EXPECT_EQ(b.out(), std::vector<std::string>{"**  3/ 5/89 -  4/12/89  12  12" + stars +
                                              "       .00" + stars + stars + stars + stars});
  const auto prt = b.prt();
  ASSERT_EQ(prt.size(), 7u);
  EXPECT_EQ(prt[4],
            " **  3/ 5/89 -  4/12/89  12  12" + stars + "       .00" + stars + " <= X <= " + stars);
  EXPECT_EQ(prt[5], std::string(51, ' ') + stars + " <= Y <= " + stars);
}

// The header depends on the ID of the call before, so one session serves all five calls; returning
// to 7 after 8 prints it again.
TEST(Statln, TableHeaderOncePerAnimalId) {
  BootSession b;
  double Xk = 0, Yk = 0;
  for (int id : {7, 7, 8, 7, 7}) {
    std::vector<double> a = {5.0};
    rbtest::STATLN(b.s, *b.w, PER, id, 1, 12, 12, a, 5.0, 25.0, Xk, Yk, 2.0);
  }
  b.s.LUPRT.flush();
  std::vector<int> headerBefore;  // entry number each header precedes
  int entries = 0;
  for (const auto& l : b.prt()) {
    if (l.rfind(" ID     FROM - TO", 0) == 0) headerBefore.push_back(entries);
    // The length test comes first because an entry ends with an empty line, on which substr(4, 19)
    // would throw. The Y line is blank in the period's columns, so each entry counts once.
    if (l.size() > 30 && l[0] == ' ' && l.substr(4, 19) == PER) ++entries;
  }
  EXPECT_EQ(entries, 5);
  EXPECT_EQ(headerBefore, (std::vector<int>{0, 2, 3}));
}

// The interval's bounds picked out without the whole sort are the sorted areas' own, to
// the bit, on sets made to trip a selection: ties, -0 beside +0, NaN, a single value,
// the smallest counts, values near the extremes of a double.
TEST(Statln, BoundsWithoutTheSortAreTheSortedAreas) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double huge = std::numeric_limits<double>::max();
  struct Case {
    const char* name;
    int K;
    std::vector<double> head;  // the first areas; the rest drawn with seed K
    int distinct;              // values the rest is drawn from (0: any)
  };
  const Case cases[] = {
      {"two", 2, {}, 0},
      {"three", 3, {}, 0},
      {"ties", 1000, {}, 7},
      {"one value", 100, {}, 1},
      {"zeros of both signs", 1000, {0.0, -0.0, -0.0, 0.0}, 3},
      {"signed zeros at the bounds", 40, {-0.0, 0.0, 0.0, -0.0, -0.0, 0.0, 0.0, -0.0}, 0},
      {"NaN", 500, {nan, 3.0, nan}, 0},
      {"extremes", 1000, {tiny, huge, tiny, huge, -huge}, 0},
      {"plain", 1000, {}, 0},
      {"odd count", 999, {}, 0},
      {"ties at the bounds", 1000, {}, 40},
      {"three thousand", 3000, {}, 0},
      {"more at each end than a pass keeps", 9000, {}, 0},
      {"negative", 1000, {-5.0, -1e300, -2.5}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 g(static_cast<unsigned>(c.K));
    std::vector<double> a = c.head;
    while (static_cast<int>(a.size()) < c.K) {
      // A 32-bit draw scaled by 2^-20 is exact and lies from 0 to just under 4096.
      const double v = c.distinct > 0 ? static_cast<double>(g() % static_cast<unsigned>(c.distinct))
                                      : std::ldexp(static_cast<double>(g()), -20);
      // Three distinct values become -0, +0 and 1 for draws of 0, 1 and 2, so zeros of both signs
      // are plentiful.
      a.push_back(c.distinct == 3 ? (v == 0 ? -0.0 : v - 1.0) : v);
    }
    std::shuffle(a.begin(), a.end(), g);
    // Both calls may reorder their areas, so each gets its own copy of the same shuffled order.
    std::vector<double> b = a;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const rb::StepResult want = rb::STATLN(c.K, 40, a, 1.0, 1.0, x1, y1, 2.0);
    // The last argument turns the full sort off. The sums of 1.0 are placeholders, as only the
    // percentile bounds are compared.
    const rb::StepResult got = rb::STATLN(c.K, 40, b, 1.0, 1.0, x2, y2, 2.0, false);
    // Bits are compared because == takes -0 and +0 as equal and a NaN as unequal to itself.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.plo), std::bit_cast<std::uint64_t>(want.plo));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.phi), std::bit_cast<std::uint64_t>(want.phi));
    // Ordering by bits stays a valid ordering with NaN present and separates the two zeros, so
    // equal bytes afterwards prove that neither call lost or altered an area.
    std::sort(b.begin(), b.end(), [](double u, double v) {
      return std::bit_cast<std::uint64_t>(u) < std::bit_cast<std::uint64_t>(v);
    });
    std::sort(a.begin(), a.end(), [](double u, double v) {
      return std::bit_cast<std::uint64_t>(u) < std::bit_cast<std::uint64_t>(v);
    });
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(double)))
        << "the same areas, reordered";
  }
}

TEST(Sortar, AscendingInPlace) {
  std::vector<double> a = {5, -1, 3, 3, 0, 12, 7, 2, 9, 1, 4, 8, 6, 11, 10, -3};
  std::vector<double> want = a;
  std::sort(want.begin(), want.end());
  rb::SORTAR(a);
  EXPECT_EQ(a, want);
}

}  // namespace
