// The hull area routine against an independent hull (Andrew's monotone chain, written here)
// on seeded random point sets of several kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "polygon/poly.hpp"
#include "run/types.hpp"

namespace {

using rb::MatView;
using Pt = std::pair<double, double>;
using LD = long double;

// Area of the convex hull, coordinates taken relative to the first point so that UTM-size
// values lose nothing; long double keeps the orientation tests of float-derived data exact.
// Also reports whether the points are all on one line (or fewer than three distinct).
LD hullArea(std::vector<Pt> p, bool& degenerate) {
  // The list is taken by value, so sorting leaves the caller's order alone. Ordering by x, then y,
  // brings duplicates together for unique and is the order the chains below rely on.
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
  // Set before the early return, so that exit reports it too; only a point off the line clears it.
  degenerate = true;
  if (p.size() < 3) return 0;
  const LD ox = p[0].first, oy = p[0].second;
  struct Q {
    LD x, y;
  };
  std::vector<Q> q;
  for (const Pt& a : p)
    q.push_back({static_cast<LD>(a.first) - ox, static_cast<LD>(a.second) - oy});
  // Twice the signed area of triangle o, a, b: positive for a left turn, zero on a line. (0,0),
  // (1,0), (0,1) gives 1.
  auto cross = [](const Q& o, const Q& a, const Q& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  // The points are distinct by now, so q[0] and q[1] fix a line and one point off it is enough.
  for (std::size_t i = 2; i < q.size(); ++i)
    if (cross(q[0], q[1], q[i]) != 0) degenerate = false;
  if (degenerate) return 0;
  // The first pass pushes n points and the second n - 1, so 2n slots suffice even if nothing is
  // popped.
  std::vector<Q> h(2 * q.size());
  std::size_t k = 0;
  // Lower chain, left to right: popping on <= 0 drops right turns and also middle points of
  // straight runs.
  for (std::size_t i = 0; i < q.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], q[i]) <= 0) --k;
    h[k++] = q[i];
  }
  // Upper chain, right to left. It starts at the last point but one, since the last already ends
  // the lower chain; t stops the pops from eating into that chain. The pass ends by pushing q[0]
  // again, which closes the ring.
  for (std::size_t i = q.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(h[k - 2], h[k - 1], q[i]) <= 0) --k;
    h[k++] = q[i];
  }
  LD s = 0;
  // Shoelace sum over the closed ring, positive because the hull runs counterclockwise. A unit
  // square sums to 2, halved to 1.
  for (std::size_t i = 0; i + 1 < k; ++i) s += h[i].x * h[i + 1].y - h[i].y * h[i + 1].x;
  return s / 2;
}

enum class Kind { Uniform, Grid, Circle, Utm };

std::vector<Pt> make(Kind kind, std::mt19937_64& g) {
  std::uniform_int_distribution<int> size(3, kind == Kind::Grid ? 60 : 500);
  int n = size(g);
  if (g() % 3 == 0) n = 3 + static_cast<int>(g() % 8);  // many small sets too
  std::vector<Pt> p(n);
  switch (kind) {
    case Kind::Uniform: {
      // Half-widths run from 2^-10 to 2^29, so the scale of the area varies widely.
      const double r = std::ldexp(1.0, static_cast<int>(g() % 40) - 10);
      std::uniform_real_distribution<double> u(-r, r);
      for (Pt& a : p) a = {u(g), u(g)};
      break;
    }
    case Kind::Grid: {
      // At most 6 by 6 places for up to 60 points, so repeats and collinear sets turn up; both
      // steps are exact in binary.
      const int m = 1 + static_cast<int>(g() % 5);
      std::uniform_int_distribution<int> u(0, m);
      const double step = g() % 2 ? 1.0 : 0.25;
      for (Pt& a : p) a = {u(g) * step, u(g) * step};
      break;
    }
    case Kind::Circle: {
      std::uniform_real_distribution<double> ang(0.0, 2 * std::numbers::pi);
      std::uniform_real_distribution<double> c(-1e4, 1e4);
      const double cx = c(g), cy = c(g), rad = 1.0 + std::fabs(c(g));
      for (Pt& a : p) {
        const double t = ang(g);
        a = {cx + rad * std::cos(t), cy + rad * std::sin(t)};
      }
      break;
    }
    case Kind::Utm: {
      // Fixes as the reader delivers them: single-precision northings near 4,500,000 m
      // (so a 0.5 m grid, with repeats and collinear runs) or full doubles.
      std::uniform_real_distribution<double> c(-20000.0, 20000.0);
      const double cn = 4500000.0 + c(g), ce = 500000.0 + c(g);
      // Spread from 8 to 4096.
      const double spread = std::ldexp(1.0, 3 + static_cast<int>(g() % 10));
      std::normal_distribution<double> d(0.0, spread);
      const bool single = g() % 2;
      for (Pt& a : p) {
        a = {cn + d(g), ce + d(g)};
        if (single) a = {static_cast<float>(a.first), static_cast<float>(a.second)};
      }
      break;
    }
  }
  return p;
}

const char* name(Kind k) {
  switch (k) {
    case Kind::Uniform:
      return "uniform";
    case Kind::Grid:
      return "grid";
    case Kind::Circle:
      return "circle";
    case Kind::Utm:
      return "utm";
  }
  return "";
}

TEST(POLY, AgreesWithMonotoneChain) {
  // One seeded generator feeds all the kinds in turn, so an extra draw in make changes every later
  // set.
  std::mt19937_64 g(0x5eed2024);
  // Must hold the largest set make can return, 500 points.
  std::vector<double> pb(2 * (rb::LDWORK - 1));
  std::vector<double> wb(rb::LDWORK * rb::NCWORK);
  MatView pts{pb.data(), (rb::LDWORK - 1)};
  MatView work{wb.data(), rb::LDWORK};
  std::istringstream in;
  std::ostringstream out;
  rb::Console con(in, out, false);
  // Stale work-array contents of every kind a previous call could leave.
  const double junk[] = {std::nan(""), 99.9, 0.0, -1.0};
  int checked = 0;
  int degenerateSets = 0;
  for (Kind kind : {Kind::Uniform, Kind::Grid, Kind::Circle, Kind::Utm}) {
    for (int set = 0; set < 1000; ++set) {
      std::vector<Pt> p = make(kind, g);
      const int n = static_cast<int>(p.size());
      SCOPED_TRACE(std::string(name(kind)) + " set " + std::to_string(set) +
                   " n=" + std::to_string(n));
      std::fill(wb.begin(), wb.end(), junk[set % 4]);
      for (int i = 1; i <= n; ++i) pts(i, 1) = p[i - 1].first, pts(i, 2) = p[i - 1].second;
      // Starting values that no accepted result matches: an ierr left at -1 fails either branch
      // below.
      double area = -1.0;
      int ierr = -1;
      rb::PolyMsg msg;
      rb::POLY(con, n, pts, work, area, ierr, msg);
      bool degenerate = false;
      const LD want = hullArea(p, degenerate);
      double minx = p[0].first, maxx = minx, miny = p[0].second, maxy = miny;
      for (const Pt& a : p) {
        minx = std::min(minx, a.first), maxx = std::max(maxx, a.first);
        miny = std::min(miny, a.second), maxy = std::max(maxy, a.second);
      }
      // Squared diagonal of the bounding box, the scale for judging a leftover area; it is 0 when
      // all points coincide, and then the area must be exactly 0.
      const double extent2 = (maxx - minx) * (maxx - minx) + (maxy - miny) * (maxy - miny);
      if (degenerate) {
        ++degenerateSets;
        // A set without area may be reported by code 1 or 3, or pass as 0 with a negligible area.
        ASSERT_TRUE(ierr == 0 || ierr == 1 || ierr == 3) << ierr;
        if (ierr == 0) {
          ASSERT_LE(std::fabs(area), 1e-12 * extent2);
        }
        continue;
      }
      ASSERT_EQ(ierr, 0);
      // The tolerance is relative: an area of 2e6 may differ by 0.002.
      ASSERT_NEAR(area, static_cast<double>(want), 1e-9 * static_cast<double>(want))
          << "relative " << (area - want) / want;
      ++checked;
    }
  }
  EXPECT_EQ(out.str(), "");
  // Of 4000 sets, over 3000 must have reached the area comparison, so generators that drift into
  // degenerate sets fail here.
  EXPECT_GT(checked, 3000);
  EXPECT_GT(degenerateSets, 0);
}

}  // namespace
