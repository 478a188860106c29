// The consecutive-days curve against a hand computation and against hull areas taken in
// exact arithmetic, window by window.
#include "days/days.hpp"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "polygon/exact.hpp"

namespace rb {
namespace {

struct Fix {
  int month, day, year;
  double x, y;
};

LOCSET setOf(const std::vector<Fix>& fixes) {
  LOCSET s;
  s.ID = 1;
  s.resize(static_cast<int>(fixes.size()));
  for (std::size_t i = 0; i < fixes.size(); ++i) {
    s.XY[2 * i] = fixes[i].x;
    s.XY[2 * i + 1] = fixes[i].y;
    s.IDATES[3 * i] = fixes[i].month;
    s.IDATES[3 * i + 1] = fixes[i].day;
    s.IDATES[3 * i + 2] = fixes[i].year;
  }
  return s;
}

// Twice the hull area of points, exactly (monotone chain on rationals).
mpq_class exactTwiceArea(std::vector<std::pair<double, double>> p) {
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
  if (p.size() < 3) return 0;
  auto cross = [](const auto& o, const auto& a, const auto& b) -> mpq_class {
    return (mpq_class(a.first) - o.first) * (mpq_class(b.second) - o.second) -
           (mpq_class(a.second) - o.second) * (mpq_class(b.first) - o.first);
  };
  std::vector<std::pair<double, double>> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  mpq_class a = 0;
  for (std::size_t i = 0; i + 1 < k; ++i)
    a += mpq_class(h[i].first) * h[i + 1].second - mpq_class(h[i + 1].first) * h[i].second;
  return a;
}

// A track by hand: June 28 to July 3 (six calendar days). June 28: a triangle of area 2;
// June 29: one fix; June 30 and July 1: none; July 2: two fixes; July 3: a square of side 1
// apart from the rest.
TEST(DaysCurve, SmallTrackByHand) {
  const LOCSET s = setOf({{6, 28, 2024, 0, 0},
                          {6, 28, 2024, 2, 0},
                          {6, 28, 2024, 0, 2},
                          {6, 29, 2024, 2, 2},
                          {7, 2, 2024, 4, 0},
                          {7, 2, 2024, 4, 1},
                          {7, 3, 2024, 10, 10},
                          {7, 3, 2024, 11, 10},
                          {7, 3, 2024, 11, 11},
                          {7, 3, 2024, 10, 11}});
  const DaysCurve c = daysCurve(s);
  ASSERT_TRUE(c.dated);
  EXPECT_EQ(c.span, 6);
  EXPECT_EQ(c.daysWithFixes, 4);
  EXPECT_EQ(c.thinDays, 2);  // June 29 (1 fix) and July 2 (2 fixes)
  EXPECT_FALSE(c.enough());
  ASSERT_EQ(c.rows.size(), 6u);
  // Each window's hull by hand, by first day (June 30 and July 1 hold no fix):
  //   w 1: 28 triangle 2; 29 one fix 0; July 2 two fixes 0; July 3 square 1.
  //   w 2: 28-29 square of side 2, 4; 29-30 0; 1-2 0; 2-3 the hull (4,0) (11,10) (11,11)
  //        (10,11) (4,1), 12 by the shoelace ((10,10) lies inside).
  //   w 3: 28-30 4; 29-1 0; 30-2 0; 1-3 12.
  //   w 4: 28-1 4; 29-2 the triangle (2,2) (4,0) (4,1), 1; 30-3 12.
  //   w 5: 28-2 (0,0) (4,0) (4,1) (2,2) (0,2), 7; 29-3 (2,2) (4,0) (11,10) (11,11) (10,11), 26.
  //   w 6: all fixes, (0,0) (4,0) (11,10) (11,11) (10,11) (0,2), 41.
  struct Want {
    std::vector<double> areas;
  };
  const std::vector<std::vector<double>> want = {{2, 0, 0, 1}, {4, 0, 0, 12}, {4, 0, 0, 12},
                                                 {4, 1, 12},   {7, 26},       {41}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    const auto& a = want[i];
    const DaysRow& r = c.rows[i];
    double sum = 0;
    for (double v : a) sum += v;
    const double mean = sum / static_cast<double>(a.size());
    double ss = 0;
    for (double v : a) ss += (v - mean) * (v - mean);
    EXPECT_EQ(r.w, static_cast<int>(i + 1));
    EXPECT_EQ(r.windows, static_cast<int>(a.size())) << "w " << i + 1;
    EXPECT_EQ(r.mean, mean) << "w " << i + 1;
    EXPECT_EQ(r.min, *std::min_element(a.begin(), a.end())) << "w " << i + 1;
    EXPECT_EQ(r.max, *std::max_element(a.begin(), a.end())) << "w " << i + 1;
    if (a.size() > 1) {
      EXPECT_EQ(r.sd, std::sqrt(ss / static_cast<double>(a.size() - 1)));
    }
  }
  EXPECT_EQ(c.rows[5].windows, 1);
  EXPECT_TRUE(std::isnan(c.rows[5].sd));
  EXPECT_EQ(c.rows[5].mean, c.rows[5].max);
}

// Every window of random tracks, against the exact hull area of its fixes: integers and
// halves exactly, UTM-size fixes to one unit in the last place. Empty days, days of one fix,
// repeats and collinear days are all in them.
TEST(DaysCurve, EveryWindowIsTheExactHullArea) {
  for (const bool utm : {false, true}) {
    std::mt19937 gen(utm ? 7 : 3);
    std::vector<Fix> fixes;
    int month = 12, day = 20, year = 1999;  // across a year's end
    for (int d = 0; d < 25; ++d) {
      const int k = static_cast<int>(gen() % 7);  // 0 to 6 fixes
      for (int i = 0; i < k; ++i) {
        double x = static_cast<double>(gen() % 40) / 2.0, y = static_cast<double>(gen() % 40);
        if (d == 5) y = x;  // a day on one line
        if (utm) x = 4500000.0 + x * 37.123456789, y = 600000.0 + y * 41.987654321;
        fixes.push_back({month, day, year, x + d % 3, y});
      }
      if (++day > 31 && month == 12) month = 1, day = 1, ++year;
    }
    const LOCSET s = setOf(fixes);
    const DaysCurve c = daysCurve(s);
    ASSERT_TRUE(c.dated);
    long long d0 = 0;
    ASSERT_TRUE(dayNumber(c.first[0], c.first[1], c.first[2], d0));
    for (const DaysRow& r : c.rows) {
      std::vector<double> areas;
      for (int st = 0; st + r.w <= c.span; ++st) {
        std::vector<std::pair<double, double>> p;
        for (const Fix& f : fixes) {
          long long n = 0;
          dayNumber(f.month, f.day, f.year, n);
          if (n - d0 >= st && n - d0 < st + r.w) p.push_back({f.x, f.y});
        }
        if (p.empty()) continue;
        const mpq_class twice = exactTwiceArea(p);
        areas.push_back(mpq_class(twice / 2).get_d());
      }
      ASSERT_EQ(r.windows, static_cast<int>(areas.size())) << "w " << r.w;
      const double lo = *std::min_element(areas.begin(), areas.end());
      const double hi = *std::max_element(areas.begin(), areas.end());
      if (utm) {  // to a unit in the last place
        EXPECT_NEAR(r.min, lo, 2 * std::ldexp(lo, -52)) << "w " << r.w;
        EXPECT_NEAR(r.max, hi, 2 * std::ldexp(hi, -52)) << "w " << r.w;
      } else {
        EXPECT_EQ(r.min, lo) << "w " << r.w;
        EXPECT_EQ(r.max, hi) << "w " << r.w;
        double sum = 0;
        for (double a : areas) sum += a;
        EXPECT_EQ(r.mean, sum / static_cast<double>(areas.size())) << "w " << r.w;
      }
    }
  }
}

// The hull's turns take the sign in doubles where it is sure, and exactly elsewhere. Points
// a few units in the last place from a line through (12, 12) and (24, 24) near (0.5, 0.5),
// where the determinant in doubles often has the wrong sign, and the same at GPS coordinates
// and next to the ends of the range: every sign as the exact expansion gives it.
TEST(DaysCurve, TurnsHaveTheExactSign) {
  struct Case {
    double x0, y0, bx, by, cx, cy;
  };
  const Case cases[] = {{0.5, 0.5, 12.0, 12.0, 24.0, 24.0},
                        {4500000.5, 600000.5, 4500012.0, 600012.0, 4500024.0, 600024.0},
                        {1e-300, 1e-300, 12e-300, 12e-300, 24e-300, 24e-300},
                        {1e300, 1e300, 1.2e301, 1.2e301, 2.4e301, 2.4e301}};
  for (const Case& k : cases) {
    int disagreeNaive = 0;
    for (int i = 0; i < 64; ++i) {
      for (int j = 0; j < 64; ++j) {
        double ax = k.x0, ay = k.y0;
        for (int u = 0; u < i; ++u) ax = std::nextafter(ax, 1e308);
        for (int u = 0; u < j; ++u) ay = std::nextafter(ay, 1e308);
        const int want = exact::orientationSign(ax, ay, k.bx, k.by, k.cx, k.cy);
        ASSERT_EQ(turnSign(ax, ay, k.bx, k.by, k.cx, k.cy), want) << i << ' ' << j;
        ASSERT_EQ(turnSign(k.bx, k.by, k.cx, k.cy, ax, ay), want) << i << ' ' << j;
        const double naive = (k.bx - ax) * (k.cy - ay) - (k.by - ay) * (k.cx - ax);
        disagreeNaive += ((naive > 0) - (naive < 0)) != want;
      }
    }
    if (k.x0 == 0.5) {
      EXPECT_GT(disagreeNaive, 0) << "the case no longer tests the bound";
    }
  }
}

TEST(DaysCurve, DatesAndFloors) {
  long long a = 0, b = 0;
  ASSERT_TRUE(dayNumber(2, 28, 2024, a));
  ASSERT_TRUE(dayNumber(3, 1, 2024, b));
  EXPECT_EQ(b - a, 2);  // 2024 is a leap year
  ASSERT_TRUE(dayNumber(2, 28, 1900, a));
  ASSERT_TRUE(dayNumber(3, 1, 1900, b));
  EXPECT_EQ(b - a, 1);
  EXPECT_FALSE(dayNumber(2, 30, 2024, a));
  EXPECT_FALSE(dayNumber(13, 1, 2024, a));
  EXPECT_FALSE(dayNumber(0, 0, 0, a));
  // A fix without a date: no curve, and a note that says why.
  const DaysCurve undated = daysCurve(setOf({{1, 1, 20, 0, 0}, {0, 0, 0, 1, 1}}));
  EXPECT_FALSE(undated.dated);
  EXPECT_TRUE(undated.rows.empty());
  EXPECT_EQ(daysNotes(undated),
            std::vector<std::string>{"0DAYS: 1 FIXES HAVE NO CALENDAR DATE: NO CURVE OF "
                                     "CONSECUTIVE DAYS"});
  // Twelve days of ten fixes, the first and last with two: thin days counted and named.
  std::vector<Fix> f;
  for (int d = 1; d <= 12; ++d)
    for (int i = 0; i < (d == 1 || d == 12 ? 2 : 10); ++i)
      f.push_back({5, d, 2023, 1.0 * i, 1.0 * d});
  const DaysCurve c = daysCurve(setOf(f));
  EXPECT_TRUE(c.enough());
  EXPECT_EQ(c.medianFixes, 10);
  EXPECT_EQ(daysNotes(c),
            (std::vector<std::string>{
                "0DAYS: 2 OF 12 DAYS HAVE FEWER THAN 3 FIXES",
                "0DAYS: FIRST AND LAST DAYS HOLD UNDER 1/4 OF THE MEDIAN DAY'S 10 FIXES"}));
}

}  // namespace
}  // namespace rb
