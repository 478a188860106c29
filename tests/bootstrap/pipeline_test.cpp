// The bootstrap with the real drawing, polygon and regression routines on a dozen
// locations. Expected statistics come from an independent replay: the same draws, a plain
// monotone-chain hull, and the sums taken afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "bootstrap/bootst.hpp"
#include "bootstrap/fixture.hpp"
#include "random/draw.hpp"

namespace {

using rbtest::BootSession;

// The offsets give the real routines map-sized coordinates, while the replay works on the bare
// integers of kPts. Moving a polygon leaves its area unchanged, so both must reach the same
// figures.
constexpr double N0 = 4500000.0, E0 = 600000.0;
// Corners of a 100 m square and eight points strictly inside it: all-locations area 10000.
const std::array<std::array<int, 2>, 12> kPts = {{{0, 0},
                                                  {0, 100},
                                                  {100, 0},
                                                  {100, 100},
                                                  {10, 20},
                                                  {30, 72},
                                                  {57, 46},
                                                  {80, 15},
                                                  {25, 90},
                                                  {70, 60},
                                                  {45, 5},
                                                  {90, 85}}};

rb::LOCSET dozen(int ID, const std::string& PERTXT) {
  rb::LOCSET set;
  set.ID = ID;
  set.resize(12);
  set.PERTXT = PERTXT;
  for (std::size_t i = 0; i < kPts.size(); ++i) {
    set.XY[2 * i] = static_cast<double>(N0 + kPts[i][0]);
    set.XY[2 * i + 1] = static_cast<double>(E0 + kPts[i][1]);
  }
  return set;
}

// Twice the signed area of the triangle o, a, b: positive for a left turn, zero when the three are
// in a line. For (0,0), (100,0), (0,100) it is 100 * 100 - 0 = 10000.
long long cross(std::array<int, 2> o, std::array<int, 2> a, std::array<int, 2> b) {
  return 1LL * (a[0] - o[0]) * (b[1] - o[1]) - 1LL * (a[1] - o[1]) * (b[0] - o[0]);
}

// Sorts its own copy of the points. p must not be empty, since the second pass starts from
// p.size() - 1; the replay draws at least three.
double hullArea(std::vector<std::array<int, 2>> p) {
  std::sort(p.begin(), p.end());
  std::vector<std::array<int, 2>> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The second chain walks back from the last point but one, the last being on h already. t keeps
  // the pops from eating into the finished first chain. The walk ends by pushing p[0] again, which
  // closes the ring.
  for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // Shoelace sum over the closed ring, in whole numbers. The 100 m square gives 0 + 10000 + 10000
  // + 0 = 20000, halved to 10000.
  long long twice = 0;
  for (std::size_t i = 0; i + 1 < k; ++i)
    twice += 1LL * h[i][0] * h[i + 1][1] - 1LL * h[i + 1][0] * h[i][1];
  return std::fabs(static_cast<double>(twice)) / 2.0;
}

struct Expected {
  int SAMSIZ;
  double est, se, nlo, nhi, plo, phi;
};

// Repeats the run's draws in the same order from the same seeds, advancing s1 and s2 in place for
// the caller to compare. Sizes up to half of 12 use DRAWIN, larger ones DRAWEX; after either, a
// true flag marks a location in the sample.
std::vector<Expected> replay(std::int16_t& s1, std::int16_t& s2, int NBOOT, double CRIT) {
  std::istringstream in;
  std::ostringstream out;
  rb::Console con(in, out, false);
  std::array<bool, 500> flags{};
  std::vector<Expected> v;
  for (int n = 3; n <= 11; ++n) {
    std::vector<double> areas;
    double sum = 0, sumsq = 0;
    for (int j = 0; j < NBOOT; ++j) {
      if (n <= 6)
        rb::DRAWIN(con, s1, s2, 12, n, flags);
      else
        rb::DRAWEX(con, s1, s2, 12, n, flags);
      std::vector<std::array<int, 2>> p;
      for (int i = 0; i < 12; ++i)
        if (flags[static_cast<std::size_t>(i)]) p.push_back(kPts[static_cast<std::size_t>(i)]);
      const double a = hullArea(p);
      areas.push_back(a);
      sum += a;
      sumsq += a * a;
    }
    std::sort(areas.begin(), areas.end());
    const double c = NBOOT, est = sum / c;
    // Rounding can take the difference just below zero, where the root would be NaN, hence the
    // floor.
    const double se = std::sqrt(std::max(0.0, (sumsq - sum * sum / c) / (c - 1)));
    // NBOOT 100: positions 3 and 97
    v.push_back({n, est, se, est - CRIT * se, est + CRIT * se, areas[2], areas[96]});
  }
  return v;
}

// Reads the 10-column figures from column 30 on, six in a 90-column row. A field of asterisks
// would make std::stod throw.
std::vector<double> fields(const std::string& row) {
  std::vector<double> v;
  for (std::size_t p = 30; p + 10 <= row.size(); p += 10) v.push_back(std::stod(row.substr(p, 10)));
  return v;
}

TEST(BootstPipeline, DozenLocationsAgainstAnIndependentReplay) {
  // The replay has no step for drawing a sample again, so locations in a line, which could give a
  // sample without area, are ruled out first.
  for (std::size_t a = 0; a < kPts.size(); ++a)
    for (std::size_t b = a + 1; b < kPts.size(); ++b)
      for (std::size_t c = b + 1; c < kPts.size(); ++c)
        ASSERT_NE(cross(kPts[a], kPts[b], kPts[c]), 0) << a << b << c;

  BootSession bs;
  rb::RUNSET rs;
  rs.NBOOT = 100;
  rs.SEED1 = 1;
  rs.SEED2 = 2;
  const std::string per1 = " 3/ 5/89 -  4/12/89", per2 = " 5/ 1/89 -  6/30/89";
  rb::BOOTST(bs.s, dozen(7, per1), rs, *bs.w);

  std::int16_t s1 = 1, s2 = 2;
  const auto want = replay(s1, s2, 100, rs.CRIT);
  // A draw more or less on either side shows up here even where the figures agree.
  EXPECT_EQ(rs.SEED1, s1);
  EXPECT_EQ(rs.SEED2, s2);

  const auto rows = bs.out();
  ASSERT_EQ(rows.size(), 10u);
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].SAMSIZ);
    ASSERT_EQ(rows[i].size(), 90u);
    char head[40];
    std::snprintf(head, sizeof head, " 7 %s  12 %3d", per1.c_str(), want[i].SAMSIZ);
    EXPECT_EQ(rows[i].substr(0, 30), head);
    const auto f = fields(rows[i]);
    const std::vector<double> w = {want[i].est, want[i].se,  want[i].nlo,
                                   want[i].nhi, want[i].plo, want[i].phi};
    // Printing two decimals moves a figure by up to 0.005; the rest of the tolerance allows for
    // sums rounded differently.
    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(f[k], w[k], 0.0051) << k;
  }
  EXPECT_EQ(rows[9],
            " 7  3/ 5/89 -  4/12/89  12  12  10000.00       .00  10000.00  10000.00  10000.00"
            "  10000.00");

  const auto prt = bs.prt();
  EXPECT_NE(std::find(prt.begin(), prt.end(),
                      "  7  3/ 5/89 -  4/12/89  12  12  10000.00       .00  10000.00 <= X <=   "
                      "10000.00"),
            prt.end());
  const auto idx = std::find_if(prt.begin(), prt.end(), [](const std::string& l) {
    return l.rfind("0HOME RANGE SIZE INDEX", 0) == 0;
  });
  ASSERT_NE(idx, prt.end());
  EXPECT_EQ(idx->size(), 80u);

  // A second period of the same animal adds no header; another animal (ID 100) does.
  rb::BOOTST(bs.s, dozen(7, per2), rs, *bs.w);
  rb::BOOTST(bs.s, dozen(100, per1), rs, *bs.w);
  const auto prt2 = bs.prt();
  const auto headers = std::count_if(prt2.begin(), prt2.end(), [](const std::string& l) {
    return l.rfind(" ID     FROM - TO", 0) == 0;
  });
  EXPECT_EQ(headers, 2);
  const auto rows2 = bs.out();
  // Each of the three calls appended nine sizes and the all-locations row. Row 10 opens the second
  // call; row 29 closes the third, whose ID of 100 overflows its two columns.
  ASSERT_EQ(rows2.size(), 30u);
  EXPECT_EQ(rows2[10].substr(0, 22), " 7" + std::string(" ") + per2);
  EXPECT_EQ(rows2[29].substr(0, 2), "**");
}

}  // namespace
