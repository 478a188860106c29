// The hull area routine on hand-made point sets whose answers are known exactly.
#include "polygon/poly.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "run/types.hpp"

namespace {

using rb::MatView;
using Pt = std::pair<double, double>;

// Result.area starts from this value, so a rejected case that still reports it shows that POLY
// left the caller's area alone.
constexpr double kUntouched = -12345.0;
const std::string kTooFew = "POLY - YOU MUST SUPPLY AT LEAST 3 UNIQUE POINTS.";

// The text must be at most 80 characters long: the subtraction is unsigned, so a longer one would
// wrap to a huge count of blanks.
std::string padded(const std::string& s) {
  return s + std::string(80 - s.size(), ' ');
}

// The ierr of -1 matches no expected code, so a call that failed to set it could not pass for a
// result.
struct Result {
  double area = kUntouched;
  int ierr = -1;
  std::string msg;
  std::vector<Pt> after;  // rows 1..NPT of PTS after the call
  std::string console;
};

// Runs the routine with PTS of leading dimension maxpts and WORK of leading dimension ldw,
// both filled with junk first so that nothing depends on their earlier contents.
Result run(const std::vector<Pt>& p, int maxpts = (rb::LDWORK - 1), int ldw = rb::LDWORK) {
  // Column 1 holds x and column 2 holds y, each maxpts long. A row past the last point stays NaN,
  // and a NaN that reached the sums would fail both the exact and the tolerance comparison.
  std::vector<double> pb(2 * maxpts, std::nan(""));
  std::vector<double> wb(static_cast<std::size_t>(ldw) * rb::NCWORK, 99.9);
  MatView pts{pb.data(), maxpts};
  MatView work{wb.data(), ldw};
  const int n = static_cast<int>(p.size());
  // MatView rows and columns count from 1 while the vector counts from 0. The point count must not
  // exceed maxpts, or x values would run into the y column.
  for (int i = 1; i <= n; ++i) pts(i, 1) = p[i - 1].first, pts(i, 2) = p[i - 1].second;
  std::istringstream in;
  std::ostringstream out;
  rb::Console con(in, out, false);
  Result r;
  rb::PolyMsg msg;
  // POLY has to overwrite the whole message, since a leftover '?' would break the comparison with
  // the blank-padded text.
  msg.fill('?');
  rb::POLY(con, n, pts, work, r.area, r.ierr, msg);
  r.msg.assign(msg.begin(), msg.end());
  for (int i = 1; i <= n; ++i) r.after.push_back({pts(i, 1), pts(i, 2)});
  r.console = out.str();
  return r;
}

std::vector<Pt> shifted(std::vector<Pt> p, double dx, double dy) {
  for (Pt& q : p) q.first += dx, q.second += dy;
  return p;
}

struct Case {
  const char* what;
  std::vector<Pt> pts;
  int ierr;
  double area;  // expected when ierr is 0
  double tol;   // absolute; 0 means exact
  // The default sizes make ldw exactly maxpts + 1, the smallest work array that the LDW cases
  // below expect to be accepted.
  int maxpts = (rb::LDWORK - 1);
  int ldw = rb::LDWORK;
};

const std::vector<Pt> kTriangle = {{0, 0}, {4, 0}, {0, 3}};
// A convex hexagon; its area is its own shoelace sum.
const std::vector<Pt> kHexagon = {{0, 0}, {6, -1}, {9, 3}, {7, 7}, {2, 8}, {-2, 4}};

// Vertices must be listed in order around the polygon, counterclockwise for a positive result; the
// modulo joins the last one to the first. For kTriangle the terms are 0, 12 and 0, giving 6, and
// for kHexagon they add up to 135, giving 67.5.
double shoelace(const std::vector<Pt>& p) {
  double s = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Pt& a = p[i];
    const Pt& b = p[(i + 1) % p.size()];
    s += a.first * b.second - a.second * b.first;
  }
  return s / 2;
}

std::vector<Case> cases() {
  std::vector<Case> c;
  c.push_back({"triangle", kTriangle, 0, 6, 0});
  // The fifth point is the mean of all five, so it has no direction from the centre and must not
  // disturb the area of 4.
  c.push_back({"square with its centroid", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}}, 0, 4, 0});
  c.push_back(
      {"triangle corners twice", {{0, 0}, {4, 0}, {0, 3}, {0, 3}, {4, 0}, {0, 0}}, 0, 6, 0});
  // Seven rows hold only two positions, so the row count alone must not satisfy the minimum of
  // three points.
  c.push_back({"two distinct positions",
               {{1, 1}, {2, 3}, {1, 1}, {2, 3}, {2, 3}, {1, 1}, {1, 1}},
               3,
               0,
               0});
  c.push_back({"one position", {{5, 5}, {5, 5}, {5, 5}}, 3, 0, 0});
  // The middle point (1, 1) is also the mean of the three, and the expected code is 1. In the
  // uneven triple below the mean is (4/3, 4/3), which is none of the points, so that one succeeds
  // with an area near zero.
  c.push_back({"evenly spaced collinear triple", {{0, 0}, {1, 1}, {2, 2}}, 1, 0, 0});
  c.push_back(
      {"evenly spaced vertical triple, repeated", {{3, 0}, {3, 1}, {3, 2}, {3, 1}}, 1, 0, 0});
  c.push_back({"unevenly spaced collinear triple", {{0, 0}, {1, 1}, {3, 3}}, 0, 0, 1e-12});
  c.push_back({"horizontal line", {{0, 5}, {1, 5}, {3, 5}, {7, 5}, {2, 5}}, 0, 0, 0});
  c.push_back({"vertical line", {{-2, 0}, {-2, 9}, {-2, 1}, {-2, 4}}, 0, 0, 0});
  c.push_back({"oblique line", {{0, 0}, {1, 2}, {2, 4}, {5, 10}, {7, 14}}, 0, 0, 1e-12});
  c.push_back({"rectangle corners and side midpoints",
               {{0, 0}, {4, 0}, {4, 2}, {0, 2}, {2, 0}, {4, 1}, {2, 2}, {0, 1}},
               0,
               8,
               0});
  c.push_back({"triangle with points on its edges and inside",
               {{0, 0}, {4, 0}, {0, 3}, {2, 0}, {0, 1}, {2, 1.5}, {1, 1}, {0.5, 0.5}, {3, 0}},
               0,
               6,
               0});
  c.push_back({"hexagon", kHexagon, 0, shoelace(kHexagon), 0});
  c.push_back({"hexagon with interior points",
               [] {
                 auto p = kHexagon;
                 p.insert(p.end(), {{3, 3}, {1, 2}, {6, 5}, {4, 0}, {2, 7}});
                 return p;
               }(),
               0, shoelace(kHexagon), 1e-12});
  // Both diagonals are 6 long, so the area is 6 * 6 / 2 = 18; the repeated (3, 0) and the inner
  // (0, 0.5) must add nothing.
  c.push_back({"diamond, axis extremes tied",
               {{0, -3}, {3, 0}, {0, 3}, {-3, 0}, {3, 0}, {0, 0.5}},
               0,
               18,
               0});
  c.push_back({"square rotated off the axes", {{1, 0}, {3, 1}, {2, 3}, {0, 2}}, 0, 5, 0});
  // A work array no longer than MAXPTS gives code 2 even for a valid triangle, and one more row is
  // enough. The pair with MAXPTS 3 shows that the rule follows the arguments rather than LDWORK.
  c.push_back({"LDW = MAXPTS", kTriangle, 2, 0, 0, (rb::LDWORK - 1), (rb::LDWORK - 1)});
  c.push_back({"LDW = MAXPTS + 1", kTriangle, 0, 6, 0, (rb::LDWORK - 1), (rb::LDWORK - 1) + 1});
  c.push_back({"small MAXPTS, LDW = MAXPTS + 1", kTriangle, 0, 6, 0, 3, 4});
  c.push_back({"small MAXPTS, LDW = MAXPTS", kTriangle, 2, 0, 0, 3, 3});
  c.push_back({"no points", {}, 3, 0, 0});
  c.push_back({"one point", {{1, 2}}, 3, 0, 0});
  c.push_back({"two points", {{1, 2}, {3, 4}}, 3, 0, 0});
  // Moving a shape leaves its true area unchanged, so the small triangle's 6 is still the answer;
  // the tolerance allows for rounding at large coordinates.
  c.push_back({"UTM-size triangle", shifted(kTriangle, 4500000, 500000), 0, 6, 1e-8});
  c.push_back(
      {"UTM-size hexagon", shifted(kHexagon, 4499990.5, 612345.25), 0, shoelace(kHexagon), 1e-8});
  c.push_back(
      {"UTM-size collinear triple", shifted({{0, 0}, {1, 1}, {2, 2}}, 4000000, 300000), 1, 0, 0});
  return c;
}

TEST(POLY, EdgeCases) {
  std::mt19937 g(31337);
  for (const Case& k : cases()) {
    SCOPED_TRACE(k.what);
    Result r = run(k.pts, k.maxpts, k.ldw);
    ASSERT_EQ(r.ierr, k.ierr);
    EXPECT_EQ(r.console, "");
    switch (k.ierr) {
      case 0:
        EXPECT_EQ(r.msg, std::string(80, ' '));
        if (k.tol == 0) {
          EXPECT_EQ(r.area, k.area);
        } else {
          EXPECT_NEAR(r.area, k.area, k.tol);
        }
        break;
      case 2:
        EXPECT_EQ(r.msg, padded("WORK ARRAY SIZE TOO SMALL"));
        EXPECT_EQ(r.area, kUntouched);
        EXPECT_EQ(r.after, k.pts);  // tested before anything else is touched
        break;
      // Codes 1 and 3 share this branch because both report the same message and leave the area
      // unset.
      default:
        EXPECT_EQ(r.msg, padded(kTooFew));
        EXPECT_EQ(r.area, kUntouched);
        break;
    }
    // Code 2 is decided before the sort, so its rows keep the input order. Codes 1 and 3 come
    // after it, so even rejected points end up sorted.
    if (k.ierr != 2) {
      std::vector<Pt> sorted = k.pts;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(r.after, sorted);  // left sorted
    }
    // The same points in other orders give the same answer, to the last bit.
    for (int rep = 0; rep < 6; ++rep) {
      std::vector<Pt> p = k.pts;
      std::shuffle(p.begin(), p.end(), g);
      Result s = run(p, k.maxpts, k.ldw);
      EXPECT_EQ(s.ierr, r.ierr);
      EXPECT_EQ(s.msg, r.msg);
      if (r.ierr == 0) {
        EXPECT_EQ(s.area, r.area);
      }
    }
  }
}

// The answer for a configuration far from the origin matches the one near it: the sums run
// on coordinates relative to the centroid.
TEST(POLY, UtmSizeMatchesOrigin) {
  std::mt19937 g(7);
  std::uniform_real_distribution<double> u(-800.0, 800.0);
  for (int rep = 0; rep < 50; ++rep) {
    std::vector<Pt> p(40);
    // Whole numbers of this size stay exact after the shift, so the two sets have identical shapes
    // and a difference in area can come only from POLY's own arithmetic.
    for (Pt& q : p) q = {std::round(u(g)), std::round(u(g))};
    Result near = run(p);
    Result far = run(shifted(p, 4000000, 500000));
    ASSERT_EQ(near.ierr, 0);
    ASSERT_EQ(far.ierr, 0);
    EXPECT_NEAR(far.area, near.area, 1e-9 * near.area);
  }
}

TEST(ROTCOL, RotatesAndRepeatsTheFirstValue) {
  std::vector<double> buf(7 * rb::NCWORK, 0.0);
  MatView w{buf.data(), 7};
  for (int i = 1; i <= 7; ++i) w(i, 2) = 10 + i, w(i, 3) = 20 + i;
  // Rows 1 to 5 of column 2 hold 11 to 15. Starting from row 3 they become 13, 14, 15, 11, 12, and
  // row 6 repeats the 13, so the column needs one row more than the count.
  rb::ROTCOL(w, 3, 5, 2);
  const double want[] = {13, 14, 15, 11, 12, 13};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(w(i, 2), want[i - 1]) << "row " << i;
  EXPECT_EQ(w(7, 2), 17);
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(w(i, 3), 20 + i);
  // Starting from row 1 moves nothing, but the closing copy is still made: row 5 changes from 25
  // to 21.
  rb::ROTCOL(w, 1, 4, 3);
  const double same[] = {21, 22, 23, 24, 21};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(w(i, 3), same[i - 1]) << "row " << i;
}

}  // namespace
