// The hull arcs against the arc procedure written out plainly, one candidate at a time,
// with its walk over the marked rows: the same marks and cosines in column 4, bit for bit, and
// POLY's area equal to the shoelace sum over all the rows, none left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "polygon/hullsteps.hpp"
#include "polygon/poly.hpp"
#include "polygon/sorts.hpp"
#include "run/types.hpp"

namespace {

using rb::MatView;
using rb::hull::MARK;
using Pt = std::pair<double, double>;

// One arc, rows numbered from 1. The candidates run from first to last in steps
// of d; the retreat walks the other way, down to or up to the anchor.
struct ArcRule {
  bool upper;  // the wrong side is below (upper arcs) or above (lower arcs)
  bool plus;   // the cosine tests of arcs 1 and 4, mirrored on arcs 2 and 3
};

void plainArc(const double* x1, const double* y1, double* h1, int A, int first, int last, int d,
              ArcRule rule) {
  // 1-based views.
  auto x = [&](int r) { return x1[r - 1]; };
  auto y = [&](int r) { return y1[r - 1]; };
  auto h = [&](int r) -> double& { return h1[r - 1]; };
  auto wrong = [&](double dy) { return rule.upper ? dy < 0.0 : dy > 0.0; };
  int E = A;
  double S = 0.0;
  h(A) = 0.0;
  for (int K = first; d > 0 ? K <= last : K >= last; K += d) {
    double DX = x(K) - x(E);
    double DY = y(K) - y(E);
    double T = DX / std::sqrt(DY * DY + DX * DX);
    const bool drop = wrong(DY) && (rule.plus ? T < -S : T > -S);
    if (drop) {
      h(K) = MARK;
      continue;
    }
    if ((rule.plus ? T > S : T < S) || wrong(DY)) {
      h(E) = MARK;
      for (int L = E - d; d > 0 ? L >= A : L <= A; L -= d) {
        if (h(L) == MARK) continue;
        S = h(L);
        DY = y(K) - y(L);
        if (wrong(DY)) {  // the usable test fails
          h(L) = MARK;
          continue;
        }
        DX = x(K) - x(L);
        T = DX / std::sqrt(DY * DY + DX * DX);
        if (rule.plus ? T <= S : T >= S) break;
        h(L) = MARK;
      }
    }
    h(K) = T;
    S = T;
    E = K;
  }
}

void plainArcs(const double* x, const double* y, double* h, int ncand, rb::hull::Extremes e) {
  plainArc(x, y, h, 1, 2, e.top, 1, {true, true});
  plainArc(x, y, h, e.left, e.left - 1, e.top, -1, {true, false});
  plainArc(x, y, h, e.left, e.left + 1, e.bottom, 1, {false, false});
  plainArc(x, y, h, ncand + 1, ncand, e.bottom, -1, {false, true});
}

double plainShoelace(const double* x, const double* y, const double* h, int ncand) {
  double sum = 0.0, xp = x[0], yp = y[0];
  for (int k = 1; k <= ncand; ++k) {
    if (h[k] == MARK) continue;
    sum += xp * y[k] - yp * x[k];
    xp = x[k];
    yp = y[k];
  }
  return sum / 2.0;
}

// The work array as the polygon routine has it before the arcs: the distinct points about
// their centroid in angular order, rotated. False when there are too few candidates.
// Room for sets larger than this system's (a caller of a larger capacity).
constexpr int kRows = 700, kLd = kRows + 1;

bool prepared(std::vector<Pt> p, std::vector<double>& work, int& ncand) {
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
  const int nuniq = static_cast<int>(p.size());
  if (nuniq < 3) return false;
  double sx = 0.0, sy = 0.0;
  for (const Pt& q : p) sx += q.first, sy += q.second;
  const double xbar = sx / nuniq, ybar = sy / nuniq;
  work.assign(kLd * rb::NCWORK, 0.0);
  const MatView W{work.data(), kLd};
  ncand = nuniq;
  for (int r = 0; r < nuniq; ++r) {
    W.col(1)[r] = p[static_cast<std::size_t>(r)].first - xbar;
    W.col(2)[r] = p[static_cast<std::size_t>(r)].second - ybar;
    if (W.col(1)[r] == 0.0 && W.col(2)[r] == 0.0) --ncand;
  }
  if (ncand < 3) return false;
  if (!rb::hull::angularOrder(W, nuniq, ncand)) {
    rb::hull::angles(W, nuniq);
    rb::SORTRK(W, nuniq, 3, 3);
    rb::hull::rotate(W, ncand);
  }
  return true;
}

// Twelve points on a small grid: leaving out the four strictly inside their hull (the
// points strictly inside the octagon of their extreme points) changes the routine's area
// in its last bit, so no such shortcut may stand in for the arcs.
const std::vector<Pt> kGrid12 = {{0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 4}, {1, 5},
                                 {2, 3}, {3, 3}, {3, 4}, {3, 6}, {4, 4}, {5, 5}};

std::vector<Pt> pointSet(int kind, std::mt19937_64& g) {
  int n = 3 + static_cast<int>(g() % 120);
  if (g() % 4 == 0) n = 3 + static_cast<int>(g() % 498);
  if (g() % 16 == 0) n = (rb::LDWORK - 1) + static_cast<int>(g() % (kRows - (rb::LDWORK - 1) + 1));
  std::vector<Pt> p(static_cast<std::size_t>(n));
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (Pt& a : p) {
    switch (kind) {
      case 0:  // small grids: repeats, points on edges, angles that tie
        a = {static_cast<double>(g() % 7), static_cast<double>(g() % 7)};
        break;
      case 1: {  // near-collinear runs
        const double t = u(g);
        a = {3.0 * t + 1e-12 * static_cast<double>(g() % 3),
             5.0 * t + static_cast<double>(g() % 2)};
        break;
      }
      case 2:  // UTM size, single-precision fixes
        a = {static_cast<float>(4.5e6 + 800.0 * u(g)), static_cast<float>(6e5 + 800.0 * u(g))};
        break;
      case 3: {  // on a circle: every point on the hull
        const double th = std::numbers::pi * (1.0 + u(g));
        a = {1e3 * std::cos(th), 1e3 * std::sin(th)};
        break;
      }
      case 4:  // huge and tiny coordinates
        a = {u(g) * 1e150, u(g) * 1e-150};
        break;
      default:  // rounded normal scatter, as fixes of a few metres
        a = {std::round(u(g) * 30.0), std::round(u(g) * 9.0)};
        break;
    }
  }
  return p;
}

TEST(HullArcs, EqualThePlainProcedureBitForBit) {
  std::mt19937_64 g(0xA4C5);
  int sets = 0;
  int large = 0;  // more candidates than this system's arcs keep in order
  for (int kind = 0; kind < 6; ++kind) {
    for (int i = 0; i < 500; ++i) {
      const std::vector<Pt> p = kind == 0 && i == 0 ? kGrid12 : pointSet(kind, g);
      std::vector<double> work;
      int ncand = 0;
      if (!prepared(p, work, ncand)) continue;
      std::vector<double> plain = work;
      const MatView W{work.data(), kLd}, P{plain.data(), kLd};
      const rb::hull::Extremes e = rb::hull::extremes(W.col(1), W.col(2), ncand);
      rb::hull::hullArcs(W.col(1), W.col(2), W.col(4), ncand, e);
      plainArcs(P.col(1), P.col(2), P.col(4), ncand, e);
      for (int r = 0; r <= ncand; ++r)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(W.col(4)[r]),
                  std::bit_cast<std::uint64_t>(P.col(4)[r]))
            << "kind " << kind << " set " << i << " row " << r + 1;
      const double plainArea = plainShoelace(P.col(1), P.col(2), P.col(4), ncand);
      ASSERT_EQ(
          std::bit_cast<std::uint64_t>(rb::hull::shoelace(W.col(1), W.col(2), W.col(4), ncand)),
          std::bit_cast<std::uint64_t>(plainArea));

      // The whole routine, on the points in their sorted order: every row reaches the arcs.
      std::vector<Pt> sorted = p;
      std::sort(sorted.begin(), sorted.end());
      std::vector<double> pts(2 * kRows, 0.0), w2(kLd * rb::NCWORK, 0.0);
      for (std::size_t k = 0; k < sorted.size(); ++k)
        pts[k] = sorted[k].first, pts[kRows + k] = sorted[k].second;
      std::istringstream in;
      std::ostringstream out;
      rb::Console con(in, out, false);
      double area = -1.0;
      int ierr = -1;
      rb::PolyMsg msg;
      rb::POLY(con, static_cast<int>(p.size()), MatView{pts.data(), kRows}, MatView{w2.data(), kLd},
               area, ierr, msg);
      ASSERT_EQ(ierr, 0);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(area), std::bit_cast<std::uint64_t>(plainArea))
          << "kind " << kind << " set " << i;
      ++sets;
      large += ncand > (rb::LDWORK - 1);
    }
  }
  EXPECT_GT(sets, 2500);
  EXPECT_GT(large, 50);
}

// What the grid set above shows: the arcs' result on all twelve rows is not their result
// on the rows without the four points strictly inside the hull, the centroid kept.
TEST(HullArcs, InteriorPointsReachTheLastBit) {
  std::vector<double> work;
  int ncand = 0;
  ASSERT_TRUE(prepared(kGrid12, work, ncand));
  const MatView W{work.data(), kLd};
  rb::hull::hullArcs(W.col(1), W.col(2), W.col(4), ncand,
                     rb::hull::extremes(W.col(1), W.col(2), ncand));
  const double all = rb::hull::shoelace(W.col(1), W.col(2), W.col(4), ncand);

  const double xbar = 23.0 / 12.0, ybar = 47.0 / 12.0;  // as the routine sums them
  const std::vector<Pt> inside = {{1, 4}, {2, 3}, {3, 4}, {4, 4}};
  std::vector<double> kept(rb::LDWORK * rb::NCWORK, 0.0);
  const MatView K{kept.data(), rb::LDWORK};
  int nk = 0;
  for (const Pt& q : kGrid12) {
    if (std::find(inside.begin(), inside.end(), q) != inside.end()) continue;
    K.col(1)[nk] = q.first - xbar;
    K.col(2)[nk] = q.second - ybar;
    ++nk;
  }
  ASSERT_EQ(nk, 8);
  if (!rb::hull::angularOrder(K, nk, nk)) {
    rb::hull::angles(K, nk);
    rb::SORTRK(K, nk, 3, 3);
    rb::hull::rotate(K, nk);
  }
  rb::hull::hullArcs(K.col(1), K.col(2), K.col(4), nk, rb::hull::extremes(K.col(1), K.col(2), nk));
  const double fewer = rb::hull::shoelace(K.col(1), K.col(2), K.col(4), nk);
  EXPECT_NEAR(fewer, all, 1e-14);
  EXPECT_NE(std::bit_cast<std::uint64_t>(fewer), std::bit_cast<std::uint64_t>(all));
}

}  // namespace
