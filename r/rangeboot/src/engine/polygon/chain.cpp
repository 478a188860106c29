// The hull area of points in the point sort's order: Akl-Toussaint's octagon sets aside the
// points that cannot be vertices, Andrew's two monotone chains are built in one pass over
// the rest, and the shoelace sum relative to the first point is taken in error-free steps.
//
// Why the result is the area of the hull of the doubles as given, to about one rounding:
//
// 1. The chains decide with exact signs. An orientation (b - a) x (c - a) of three input
//    points is first taken in doubles: four differences, two products, one difference, each
//    rounded to nearest, so the value is off by at most ((1 + u)^4 - 1)(|T1| + |T2|) with
//    u = 2^-53 and T1, T2 the two true products. Every difference of two input points is at
//    most W (the x extent) or H (the y extent) in size, so |T1| + |T2| <= 2WH <= (W + H)^2 / 2
//    and the error is below (2u + 4u^2)(W + H)^2. The margin m = 4u (W' + H')^2, taken from
//    the rounded extents W', H' in doubles, is at least 4u (1 - u)^5 (W + H)^2, above that
//    bound: a rounded value beyond +-m has the true sign. Within the margin the sign is
//    taken in exact arithmetic (exact.cpp). The chains are then the true lower and upper
//    hulls of the points they see: no vertex lost, no reflex turn kept.
// 2. The octagon sets aside only points that are not vertices. Its corners are input rows:
//    the first and last (least and greatest x), those of least and greatest y, x + y and
//    x - y (whether a rounded sum picks the truly extreme row does not matter, only that
//    each corner is an input point). The lower corners in row order, which is x order, form
//    an x-monotone polyline, the upper ones another; a point between the two on its
//    vertical line lies on a segment joining two points of the hull, and one strictly
//    between them is no vertex (a vertex of a convex set lies between none of its points).
//    The test for a row uses the edge of each polyline whose corner rows enclose it, so
//    that the edge spans the row's x, and sets the row aside only when the rounded
//    orientation against the lower edge exceeds m and that against the upper edge is below
//    -m, both true signs by the bound of 1 (the corners are input points too). A row on an
//    edge, near it, or a corner itself gives a value within the margin (a corner exactly 0)
//    and stays. Rows that repeat the row before them stay out as well: they are the same
//    point.
// 3. The area is half the sum of the cross products of consecutive vertices taken relative
//    to the first (the leftmost, lowest point): each coordinate difference is split into its
//    rounded value and its error (two-sum), each product of rounded values into its rounded
//    value and its error (Veltkamp's split and Dekker's product: no fused multiply-add),
//    the rounded products summed with two-sum and every error term gathered beside them.
//    What is lost is the rounding of the gathered errors, bounded by (24k^2 + 36k) u^2
//    times the sum of the products' sizes over k terms, and the final rounding of the sum.
//    Where that bound is above a quarter of a unit in the last place of the result (only
//    for a hull within a rounding of a line) the sum is taken again in an exact expansion.
//    So the area is within one unit in the last place of the exact area, and exact where
//    every step is (small integers, halves, quarters).
//
// The bound holds while (W' + H') lies in [2^-474, 2^510]: below it m would underflow
// (the octagon is then not used and every sign is taken exactly; what underflow loses is
// then absolute, a few units of 2^-1074), above it a split could overflow (each axis is then
// scaled by a power of 2 into the range, which is exact short of underflow, and the area
// scaled back).
//
// Three distinct points (however many rows) go straight to the area of their triangle.
// The work array: WORK.ld >= NPT rows. Columns 1 and 2 take the rows that stay, and then,
// in place, the upper chain (it never holds more points than have been read); columns 3
// and 4 the lower chain (and, for a scaled set, the scaled points beforehand).
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "polygon/exact.hpp"
#include "polygon/poly.hpp"
#include "polygon/polymsg.hpp"
#include "polygon/sorts.hpp"

namespace rb {

namespace {

using exact::Two;

// Fewer rows than this go to the chains without the octagon: finding its corners would
// cost more than it saves.
constexpr int kOctagonMin = 12;

constexpr double kMarginFactor = 0x1p-51;  // 4u
constexpr double kExtentMin = 0x1p-474;
constexpr double kExtentMax = 0x1p510;

// The sign of (b - a) x (c - a): the rounded value where it is clear of the margin m, the
// exact sign otherwise (an infinite m sends every call to the exact sign).
inline int orientation(double ax, double ay, double bx, double by, double cx, double cy, double m) {
  const double det = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  if (det > m) return 1;
  if (det < -m) return -1;
  return exact::orientationSign(ax, ay, bx, by, cx, cy);
}

// The rows of the polylines' corners in row order, a corner named twice kept once.
struct Corners {
  std::array<int, 5> row{};
  int n = 0;
};

// Row 0, the rows a, b, c in order, and row last (the extremes of x lie at the ends).
Corners corners(int a, int b, int c, int last) {
  if (a > b) std::swap(a, b);
  if (b > c) std::swap(b, c);
  if (a > b) std::swap(a, b);
  Corners k;
  for (const int r : {0, a, b, c, last})
    if (k.n == 0 || k.row[static_cast<std::size_t>(k.n - 1)] != r)
      k.row[static_cast<std::size_t>(k.n++)] = r;
  return k;
}

// An edge from row p to row q of a polyline, as the test of a row against it uses it.
struct Edge {
  double px, py, ex, ey;
};

Edge edge(const double* x, const double* y, int p, int q) {
  return {x[p], y[p], x[q] - x[p], y[q] - y[p]};
}

// The extreme rows (the first of a tie) of y, and for the octagon of x + y and x - y, and
// the extent W + H of rows 0..n-1 (sorted: row 0 has the least x, row n-1 the greatest),
// in one pass.
struct Extent {
  int top = 0, bottom = 0;
  int sMin = 0, sMax = 0, dMin = 0, dMax = 0;  // with the diagonals only
  double size = 0.0;
};

Extent extentOf(const double* x, const double* y, int n, bool diagonals) {
  Extent e;
  double ymax = y[0], ymin = y[0];
  int top = 0, bottom = 0;
  if (diagonals) {
    double smin = x[0] + y[0], smax = smin, dmin = x[0] - y[0], dmax = dmin;
    int sMin = 0, sMax = 0, dMin = 0, dMax = 0;
    for (int r = 1; r < n; ++r) {
      const double s = x[r] + y[r], d = x[r] - y[r];
      // A new extreme is rare past the first rows (in x order the greatest x + y and x - y
      // move on more often): branches, measured faster here than chains of selects.
      if (__builtin_expect(y[r] > ymax, 0)) ymax = y[r], top = r;
      if (__builtin_expect(y[r] < ymin, 0)) ymin = y[r], bottom = r;
      if (__builtin_expect(s < smin, 0)) smin = s, sMin = r;
      if (__builtin_expect(s > smax, 0)) smax = s, sMax = r;
      if (__builtin_expect(d < dmin, 0)) dmin = d, dMin = r;
      if (__builtin_expect(d > dmax, 0)) dmax = d, dMax = r;
    }
    e.sMin = sMin, e.sMax = sMax, e.dMin = dMin, e.dMax = dMax;
  } else {
    for (int r = 1; r < n; ++r) {
      if (y[r] > ymax) ymax = y[r], top = r;
      if (y[r] < ymin) ymin = y[r], bottom = r;
    }
  }
  e.top = top, e.bottom = bottom;
  e.size = (x[n - 1] - x[0]) + (ymax - ymin);
  return e;
}

// Rows 1..n-1 that are not set aside go to (kx, ky) after row 0; returns their count, row 0
// included. Rows n-1 and 0 always stay.
int octagon(const double* x, const double* y, int n, const Extent& e, double m, double* kx,
            double* ky) {
  // Lower: least x, least x + y, least y, greatest x - y, greatest x. Upper: least x, least
  // x - y, greatest y, greatest x + y, greatest x.
  const Corners lo = corners(e.sMin, e.bottom, e.dMax, n - 1);
  const Corners up = corners(e.dMin, e.top, e.sMax, n - 1);

  kx[0] = x[0];
  ky[0] = y[0];
  int k = 1;
  int il = 0, iu = 0;
  int r = 1;
  while (r < n) {
    // Rows r..end lie between the corners of one lower and one upper edge.
    const int ql = lo.row[static_cast<std::size_t>(il + 1)];
    const int qu = up.row[static_cast<std::size_t>(iu + 1)];
    const int end = std::min(ql, qu);
    const Edge el = edge(x, y, lo.row[static_cast<std::size_t>(il)], ql);
    const Edge eu = edge(x, y, up.row[static_cast<std::size_t>(iu)], qu);
    for (; r <= end; ++r) {
      const double xr = x[r], yr = y[r];
      const double cl = el.ex * (yr - el.py) - el.ey * (xr - el.px);
      const double cu = eu.ex * (yr - eu.py) - eu.ey * (xr - eu.px);
      const bool inside = (cl > m) & (cu < -m);
      const bool repeat = (xr == x[r - 1]) & (yr == y[r - 1]);
      kx[k] = xr;
      ky[k] = yr;
      k += static_cast<int>(!(inside | repeat));
    }
    il += static_cast<int>(ql == end);
    iu += static_cast<int>(qu == end);
  }
  return k;
}

// Rows 1..n-1 that do not repeat the row before them, after row 0.
int distinctRows(const double* x, const double* y, int n, double* kx, double* ky) {
  kx[0] = x[0];
  ky[0] = y[0];
  int k = 1;
  for (int r = 1; r < n; ++r) {
    kx[k] = x[r];
    ky[k] = y[r];
    k += static_cast<int>((x[r] != x[r - 1]) | (y[r] != y[r - 1]));
  }
  return k;
}

// Twice the area: the shoelace sum of the vertices given one by one after the origin (the
// first vertex, which adds nothing relative to itself), in error-free steps, with a bound
// on what the gathering of the error terms can lose.
class AreaSum {
 public:
  AreaSum(double ox, double oy) : ox_(ox), oy_(oy) {}

  void vertex(double x, double y) {
    const Two dx = exact::twoDiff(x, ox_), dy = exact::twoDiff(y, oy_);
    const Two sx = exact::split(dx.hi), sy = exact::split(dy.hi);
    if (have_) {
      // prev x cur = (px + ex)(dy.hi + dy.lo) - (py + ey)(dx.hi + dx.lo).
      const Two a = exact::twoProduct(px_, spx_, dy.hi, sy);
      const Two b = exact::twoProduct(py_, spy_, dx.hi, sx);
      const Two s1 = exact::twoSum(sum_, a.hi);
      const Two s2 = exact::twoSum(s1.hi, -b.hi);
      sum_ = s2.hi;
      err_ += (s1.lo + s2.lo) + (a.lo - b.lo);
      // The differences' own errors, where there are any: mostly none, the points lying
      // within a factor of 2 of the origin.
      if ((dx.lo != 0.0) | (dy.lo != 0.0) | (ex_ != 0.0) | (ey_ != 0.0))
        err_ +=
            (px_ * dy.lo + ex_ * dy.hi + ex_ * dy.lo) - (py_ * dx.lo + ey_ * dx.hi + ey_ * dx.lo);
      magnitude_ += std::fabs(a.hi) + std::fabs(b.hi);
      ++terms_;
    }
    px_ = dx.hi;
    ex_ = dx.lo;
    py_ = dy.hi;
    ey_ = dy.lo;
    spx_ = sx;
    spy_ = sy;
    have_ = true;
  }

  // Twice the area, rounded once.
  double twice() const { return sum_ + err_; }

  // Whether twice() is within a quarter of a unit in its last place of the sum in
  // exact arithmetic, besides its own rounding. The products and sums are exact; what the
  // error terms lose in their own products and their plain sum is at most about
  // (24 k^2 + 36 k) u^2 times the sum of the products' sizes over k terms (each term adds
  // at most 3u + 2ku of that size in errors, summed in up to 12k roundings), taken here
  // with room to spare. Only a hull within a rounding of a line fails it.
  bool faithful() const {
    const double k = terms_;
    const double lost = (32.0 * k * k + 64.0 * k) * 0x1p-106 * magnitude_;
    return lost <= 0x1p-55 * std::fabs(twice());
  }

 private:
  double ox_, oy_;
  bool have_ = false;
  double px_ = 0.0, ex_ = 0.0, py_ = 0.0, ey_ = 0.0;  // the vertex before, relative
  Two spx_{}, spy_{};                                 // its halves
  double sum_ = 0.0, err_ = 0.0, magnitude_ = 0.0;
  int terms_ = 0;
};

// Twice the area as AreaSum takes it, but every term kept in an exact expansion: for the
// hulls AreaSum cannot vouch for.
class ExactAreaSum {
 public:
  ExactAreaSum(double ox, double oy) : ox_(ox), oy_(oy) {}

  void vertex(double x, double y) {
    const Two dx = exact::twoDiff(x, ox_), dy = exact::twoDiff(y, oy_);
    if (have_) {
      sum_.addProduct(px_, dy, false);
      sum_.addProduct(py_, dx, true);
    }
    px_ = dx;
    py_ = dy;
    have_ = true;
  }

  double twice() const { return sum_.value(); }

 private:
  double ox_, oy_;
  bool have_ = false;
  Two px_{}, py_{};
  exact::Expansion<2100> sum_;
};

// The hull of rows 0..n-1 of (x, y) (sorted, at least three distinct), its area. Work
// columns as described above; x and y may be columns 3 and 4 themselves (a scaled set).
double hullArea(const double* x, const double* y, int n, const Extent& ext, MatView WORK) {
  const bool inRange = ext.size >= kExtentMin && ext.size <= kExtentMax;
  const double m =
      inRange ? kMarginFactor * (ext.size * ext.size) : std::numeric_limits<double>::infinity();

  double* kx = WORK.col(1);
  double* ky = WORK.col(2);
  const int k = inRange && n >= kOctagonMin ? octagon(x, y, n, ext, m, kx, ky)
                                            : distinctRows(x, y, n, kx, ky);

  // Both chains in one pass; the upper one over the rows already read.
  double* lx = WORK.col(3);
  double* ly = WORK.col(4);
  double* ux = kx;
  double* uy = ky;
  int nl = 0, nu = 0;
  for (int i = 0; i < k; ++i) {
    const double xi = kx[i], yi = ky[i];
    while (nl >= 2 && orientation(lx[nl - 2], ly[nl - 2], lx[nl - 1], ly[nl - 1], xi, yi, m) <= 0)
      --nl;
    lx[nl] = xi;
    ly[nl] = yi;
    ++nl;
    while (nu >= 2 && orientation(ux[nu - 2], uy[nu - 2], ux[nu - 1], uy[nu - 1], xi, yi, m) >= 0)
      --nu;
    ux[nu] = xi;
    uy[nu] = yi;
    ++nu;
  }

  // Counterclockwise from the first point: the lower chain, then the upper one back.
  auto shoelace = [&](auto sum) {
    for (int i = 1; i < nl; ++i) sum.vertex(lx[i], ly[i]);
    for (int i = nu - 2; i >= 1; --i) sum.vertex(ux[i], uy[i]);
    return sum;
  };
  const AreaSum sum = shoelace(AreaSum(lx[0], ly[0]));
  if (sum.faithful()) return sum.twice() / 2.0;
  return shoelace(ExactAreaSum(lx[0], ly[0])).twice() / 2.0;
}

void chainBody(int NPT, MatView PTS, MatView WORK, double& AREA, int& IERR, PolyMsg& MSG) {
  const double* px = PTS.col(1);
  const double* py = PTS.col(2);

  // Up to four distinct points, as POLY counts them: a row differs from the row before it.
  std::array<int, 4> first{};
  int nd = 0;
  if (NPT >= 1) {
    first[static_cast<std::size_t>(nd++)] = 0;
    for (int r = 1; r < NPT && nd < 4; ++r)
      if (px[r] != px[r - 1] || py[r] != py[r - 1]) first[static_cast<std::size_t>(nd++)] = r;
  }
  if (nd < 3) {
    polymsg::set(MSG, polymsg::kTooFew);
    IERR = 3;
    return;
  }
  if (nd == 3) {
    // POLY's centroid of the three, summed in row order: one of them exactly on it (three
    // evenly spaced on a line) leaves it fewer than three candidates. With four or more
    // distinct points at most one lies on the centroid, which leaves three.
    double sx = 0.0, sy = 0.0;
    for (int i = 0; i < 3; ++i) {
      sx += px[first[static_cast<std::size_t>(i)]];
      sy += py[first[static_cast<std::size_t>(i)]];
    }
    const double xbar = sx / 3, ybar = sy / 3;
    for (int i = 0; i < 3; ++i) {
      const int r = first[static_cast<std::size_t>(i)];
      if (px[r] - xbar == 0.0 && py[r] - ybar == 0.0) {
        polymsg::set(MSG, polymsg::kTooFew);
        IERR = 1;
        return;
      }
    }
  }

  if (nd == 3) {
    // The hull is the three of them, in either turn.
    const int a = first[0], b = first[1], c = first[2];
    const double w = px[c] - px[a];
    const double h = std::max({py[a], py[b], py[c]}) - std::min({py[a], py[b], py[c]});
    if (w + h <= kExtentMax) {
      AreaSum sum(px[a], py[a]);
      sum.vertex(px[b], py[b]);
      sum.vertex(px[c], py[c]);
      if (sum.faithful()) {
        AREA = std::fabs(sum.twice()) / 2.0;
      } else {
        ExactAreaSum exact(px[a], py[a]);
        exact.vertex(px[b], py[b]);
        exact.vertex(px[c], py[c]);
        AREA = std::fabs(exact.twice()) / 2.0;
      }
      return;
    }
  }

  const Extent ext = extentOf(px, py, NPT, NPT >= kOctagonMin);
  if (!(ext.size <= kExtentMax)) {
    // Each axis scaled by a power of 2 that brings its largest coordinate near 1 (exact,
    // short of underflow: a linear map keeps the hull's vertices), and the area back. A
    // coordinate that is not a finite number gives no area, as POLY gives none (a NaN).
    double mx = 0.0, my = 0.0;
    bool finite = true;
    for (int r = 0; r < NPT; ++r) {
      finite = finite && std::isfinite(px[r]) && std::isfinite(py[r]);
      mx = std::max(mx, std::fabs(px[r]));
      my = std::max(my, std::fabs(py[r]));
    }
    if (!finite) {
      AREA = std::numeric_limits<double>::quiet_NaN();
      return;
    }
    const int ex = mx > 0.0 ? std::ilogb(mx) : 0, ey = my > 0.0 ? std::ilogb(my) : 0;
    double* sx = WORK.col(3);
    double* sy = WORK.col(4);
    for (int r = 0; r < NPT; ++r) {
      sx[r] = std::ldexp(px[r], -ex);
      sy[r] = std::ldexp(py[r], -ey);
    }
    AREA =
        std::ldexp(hullArea(sx, sy, NPT, extentOf(sx, sy, NPT, NPT >= kOctagonMin), WORK), ex + ey);
    return;
  }
  AREA = hullArea(px, py, NPT, ext, WORK);
}

}  // namespace

void polyChainPresorted(RecordSink&, int NPT, MatView PTS, MatView WORK, double& AREA, int& IERR,
                        PolyMsg& MSG) {
  if (NPT > WORK.ld) {
    polymsg::set(MSG, polymsg::kWorkTooSmall);
    IERR = 2;
    return;
  }
  MSG.fill(' ');
  IERR = 0;
  chainBody(NPT, PTS, WORK, AREA, IERR, MSG);
}

void polyChain(RecordSink& con, int NPT, MatView PTS, MatView WORK, double& AREA, int& IERR,
               PolyMsg& MSG) {
  if (NPT > WORK.ld) {
    polymsg::set(MSG, polymsg::kWorkTooSmall);
    IERR = 2;
    return;
  }
  MSG.fill(' ');
  IERR = 0;
  SORTR8(con, PTS, NPT);
  chainBody(NPT, PTS, WORK, AREA, IERR, MSG);
}

}  // namespace rb
