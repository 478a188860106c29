// The hull area of points in the point sort's order: Akl-Toussaint's octagon sets aside the
// points that cannot be vertices of the lower hull, and those that cannot be vertices of the
// upper hull, Andrew's monotone chains are built over the rest, and the shoelace sum
// relative to the first point is taken in error-free steps.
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
//    hulls of the points they see: no vertex lost, no reflex turn kept, no point on an edge
//    kept. So the vertices they give, and with them every bit of the area, are the same
//    whichever rows the octagon sets aside, as long as it sets aside no vertex, and
//    whichever row of a tie it takes as a corner, or width of vector it tests them with.
// 2. The octagon sets aside from the lower chain only rows that are no vertices of the
//    lower hull, and from the upper chain only rows that are none of the upper hull. Its
//    corners are input rows: the first and last (least and greatest x), rows of least and
//    greatest y, x + y and x - y (whether a rounded sum picks the truly extreme row does
//    not matter, only that each corner is an input point). The lower corners in row order,
//    which is x order, form an x-monotone polyline from the first row to the last, the
//    upper ones another; both lie within the hull. A row strictly above the lower polyline
//    on its vertical line is strictly above the lower hull there, so no vertex of it; one
//    strictly below the upper polyline is none of the upper hull. The test for a row uses
//    the edge of each polyline whose corner rows enclose it, so that the edge spans the
//    row's x. For a row whose y lies within the corners' own range [ylo, yhi], every
//    difference in its orientation against an edge is at most W or Hc (the corners' y
//    extent), so by the bound of 1, with the margin mc = 4u (W' + Hc')^2, a rounded value
//    above mc against the lower edge says truly above, and one below -mc against the upper
//    edge truly below: the row is set aside from that chain. A row above yhi lies above
//    every corner, so above the lower polyline, and its value sets it aside from the lower
//    chain or not, rightly either way. A row below ylo lies below the lower edge, and its
//    rounded value is no larger than that of the point at ylo on its vertical line (each
//    step of it rounds monotonically, and the edge's x step is not negative), which lies
//    on or below the edge and so has a value within the bound, below mc: the row stays.
//    The upper chain likewise, mirrored.
//    A row on an edge, near it, or a corner itself gives a value within the margin (a
//    corner exactly 0) and stays; the first and last rows go to both chains. The rows of
//    least and greatest y are never set aside from the chain whose hull they are on, so
//    the rows kept have the extent W + H of all rows, from which the chains' margin m is
//    taken. A row that repeats the one before it in its chain's rows then tops the chain,
//    and is passed over: it is the same point.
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
// The bounds hold while the extents in them lie in [2^-474, 2^510]: below it a margin
// would underflow, above it a split could overflow. The octagon is used only when
// W' + Hc' lies in that range. When W' + H' lies below it every sign of the chains is taken
// exactly (what underflow loses is then absolute, a few units of 2^-1074); above it each
// axis is scaled by a power of 2 into the range, which is exact short of underflow, and
// the area scaled back.
//
// Three distinct points (however many rows) go straight to the area of their triangle.
// The work array: WORK.ld >= NPT rows. Columns 1 and 2 take the rows for the lower chain
// and then, in place, the lower chain itself (it never holds more points than have been
// read); columns 3 and 4 those for the upper chain and the upper chain. For a scaled set
// columns 3 and 4 hold the scaled points beforehand, which the rows for the upper chain
// overwrite only behind the row being read.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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

// N doubles side by side: the compiler's vector extension, which every target it builds for
// lowers to its own vector unit or to several narrower operations, each element rounded as
// alone, so that the lanes give the very values one double at a time would.
template <int N>
struct Lanes {
  typedef double V __attribute__((vector_size(8 * N)));
  // Rows r..r+N-1 of a column, at any double's alignment, as the compilers' own unaligned
  // loads are written (filled in place: a vector as a value would be passed otherwise by
  // each build).
  struct __attribute__((packed, may_alias)) Loose {
    V v;
  };
  static void load(V& v, const double* p) { v = reinterpret_cast<const Loose*>(p)->v; }
};

// The corners of the octagon: a row (the first or the last of a tie) of least and greatest
// y, x + y and x - y of rows 0..n-1 (sorted: row 0 has the least x, row n-1 the greatest),
// and the extent W + H.
struct Extent {
  int top = 0, bottom = 0;
  int sMin = 0, sMax = 0, dMin = 0, dMax = 0;
  double size = 0.0;
};

// For n >= 2N rows.
template <int N>
[[gnu::always_inline]] inline Extent cornersBody(const double* x, const double* y, int n) {
  static_assert(2 * N <= kOctagonMin, "the first rows are read N at a time, twice");
  using L = Lanes<N>;
  using V = typename L::V;
  // The extreme values first, N rows at a time and without a branch; then the rows that
  // hold them. In x order the least x + y and x - y lie near the start and the greatest
  // near the end, so those are looked for from there. Two of each in turn, so that no
  // minimum waits for the one before it.
  struct Six {
    V ymax, ymin, smax, smin, dmax, dmin;
    void start(const double* x, const double* y) {
      V xr, yr;
      L::load(xr, x), L::load(yr, y);
      ymax = ymin = yr;
      smax = smin = xr + yr;
      dmax = dmin = xr - yr;
    }
    void add(const double* x, const double* y) {
      V xr, yr;
      L::load(xr, x), L::load(yr, y);
      const V s = xr + yr, d = xr - yr;
      ymax = yr > ymax ? yr : ymax;
      ymin = yr < ymin ? yr : ymin;
      smax = s > smax ? s : smax;
      smin = s < smin ? s : smin;
      dmax = d > dmax ? d : dmax;
      dmin = d < dmin ? d : dmin;
    }
    void merge(const Six& o) {
      ymax = o.ymax > ymax ? o.ymax : ymax;
      ymin = o.ymin < ymin ? o.ymin : ymin;
      smax = o.smax > smax ? o.smax : smax;
      smin = o.smin < smin ? o.smin : smin;
      dmax = o.dmax > dmax ? o.dmax : dmax;
      dmin = o.dmin < dmin ? o.dmin : dmin;
    }
  } a, b;
  a.start(x, y);
  b = a;
  int r = N;
  for (; r + 2 * N <= n; r += 2 * N) {
    a.add(x + r, y + r);
    b.add(x + r + N, y + r + N);
  }
  if (r + N <= n) a.add(x + r, y + r), r += N;
  a.merge(b);
  double yhi = a.ymax[0], ylo = a.ymin[0], shi = a.smax[0], slo = a.smin[0], dhi = a.dmax[0],
         dlo = a.dmin[0];
  for (int j = 1; j < N; ++j) {
    yhi = std::max(yhi, a.ymax[j]), ylo = std::min(ylo, a.ymin[j]);
    shi = std::max(shi, a.smax[j]), slo = std::min(slo, a.smin[j]);
    dhi = std::max(dhi, a.dmax[j]), dlo = std::min(dlo, a.dmin[j]);
  }
  for (; r < n; ++r) {
    const double s = x[r] + y[r], d = x[r] - y[r];
    yhi = std::max(yhi, y[r]), ylo = std::min(ylo, y[r]);
    shi = std::max(shi, s), slo = std::min(slo, s);
    dhi = std::max(dhi, d), dlo = std::min(dlo, d);
  }
  // A row that holds the value v: every N-th row is looked at, from the start or from the
  // end, those of the lane that found it; every row should that fail (the last few rows),
  // and row 0 should none hold it (only a sum that is not a number could fail to be
  // found, and the extent then rules the octagon out).
  auto find = [&](const V& found, double v, bool fromEnd, auto holds) {
    for (int lane = 0; lane < N; ++lane) {
      if (!(found[lane] == v)) continue;
      if (fromEnd) {
        for (int i = n - 1 - (n - 1 - lane) % N; i >= 0; i -= N)
          if (holds(i)) return i;
      } else {
        for (int i = lane; i < n; i += N)
          if (holds(i)) return i;
      }
    }
    for (int i = 0; i < n; ++i)
      if (holds(i)) return i;
    return 0;
  };
  Extent e;
  e.sMin = find(a.smin, slo, false, [&](int i) { return x[i] + y[i] == slo; });
  e.dMin = find(a.dmin, dlo, false, [&](int i) { return x[i] - y[i] == dlo; });
  e.sMax = find(a.smax, shi, true, [&](int i) { return x[i] + y[i] == shi; });
  e.dMax = find(a.dmax, dhi, true, [&](int i) { return x[i] - y[i] == dhi; });
  e.top = find(a.ymax, yhi, false, [&](int i) { return y[i] == yhi; });
  e.bottom = find(a.ymin, ylo, false, [&](int i) { return y[i] == ylo; });
  e.size = (x[n - 1] - x[0]) + (y[e.top] - y[e.bottom]);
  return e;
}

// The rows that can be vertices of the lower hull go to (lx, ly), those that can be
// vertices of the upper hull to (ux, uy), each list in row order and opening with row 0;
// their counts go to nl and nu. Rows 0 and n-1 go to both, every corner to its own. A row
// is set aside from the lower list when it lies above the lower polyline, and from the
// upper one when it lies below the upper polyline, as the margin m of the corners' extent
// tells. The lists may take the place of x and y: a row is written only after it and the
// corners are read.
template <int N>
[[gnu::always_inline]] inline void octagonBody(const double* x, const double* y, int n,
                                               const Extent& e, double m, double* lx, double* ly,
                                               int& nl, double* ux, double* uy, int& nu) {
  using L = Lanes<N>;
  using V = typename L::V;
  // Lower: least x, least x + y, least y, greatest x - y, greatest x. Upper: least x, least
  // x - y, greatest y, greatest x + y, greatest x.
  const Corners lo = corners(e.sMin, e.bottom, e.dMax, n - 1);
  const Corners up = corners(e.dMin, e.top, e.sMax, n - 1);
  std::array<Edge, 4> lowerEdges, upperEdges;
  for (int i = 0; i + 1 < lo.n; ++i)
    lowerEdges[static_cast<std::size_t>(i)] =
        edge(x, y, lo.row[static_cast<std::size_t>(i)], lo.row[static_cast<std::size_t>(i + 1)]);
  for (int i = 0; i + 1 < up.n; ++i)
    upperEdges[static_cast<std::size_t>(i)] =
        edge(x, y, up.row[static_cast<std::size_t>(i)], up.row[static_cast<std::size_t>(i + 1)]);

  const double x0 = x[0], y0 = y[0];
  lx[0] = ux[0] = x0;
  ly[0] = uy[0] = y0;
  int kl = 1, ku = 1;
  int il = 0, iu = 0;
  int r = 1;
  while (r < n) {
    // Rows r..end lie between the corners of one lower and one upper edge.
    const int ql = lo.row[static_cast<std::size_t>(il + 1)];
    const int qu = up.row[static_cast<std::size_t>(iu + 1)];
    const int end = std::min(ql, qu);
    const Edge el = lowerEdges[static_cast<std::size_t>(il)];
    const Edge eu = upperEdges[static_cast<std::size_t>(iu)];
    // N rows at a time, each written to both lists and counted in the one it stays in,
    // without a branch; the rest of the stretch one at a time.
    for (; r + N - 1 <= end; r += N) {
      V xr, yr;
      L::load(xr, x + r), L::load(yr, y + r);
      const V cl = el.ex * (yr - el.py) - el.ey * (xr - el.px);
      const V cu = eu.ex * (yr - eu.py) - eu.ey * (xr - eu.px);
      // -1 where the row is set aside, 0 where it stays.
      const auto lowerAside = cl > m;
      const auto upperAside = cu < -m;
      if constexpr (N == 4) {  // four rows in neither list are common enough to pass over at once
        const auto both = lowerAside & upperAside;
        if ((both[0] & both[1] & both[2] & both[3]) != 0) continue;
      }
      for (int j = 0; j < N; ++j) {
        lx[kl] = xr[j];
        ly[kl] = yr[j];
        kl += 1 + static_cast<int>(lowerAside[j]);
      }
      for (int j = 0; j < N; ++j) {
        ux[ku] = xr[j];
        uy[ku] = yr[j];
        ku += 1 + static_cast<int>(upperAside[j]);
      }
    }
    for (; r <= end; ++r) {
      const double xr = x[r], yr = y[r];
      const double cl = el.ex * (yr - el.py) - el.ey * (xr - el.px);
      const double cu = eu.ex * (yr - eu.py) - eu.ey * (xr - eu.px);
      lx[kl] = xr;
      ly[kl] = yr;
      kl += static_cast<int>(!(cl > m));
      ux[ku] = xr;
      uy[ku] = yr;
      ku += static_cast<int>(!(cu < -m));
    }
    il += static_cast<int>(ql < r);
    iu += static_cast<int>(qu < r);
  }
  nl = kl;
  nu = ku;
}

// The corners and the lists, two lanes wide wherever the code is built; four wide where the
// processor has the vector unit for it, which gives every value the same (each lane
// rounds as alone, and nothing is fused), and the same lists from the same corners. Only
// which row of a tie becomes a corner may differ with the width, which changes no bit of
// the area (see 1). Built with RB_POLYGON_NARROW, two lanes only (as the tests build it
// beside the library's own, to compare the two).
#if defined(__GNUC__) && defined(__x86_64__) && !defined(RB_POLYGON_NARROW)
#define RB_POLYGON_WIDE 1
[[gnu::target("avx2")]] Extent cornersWide(const double* x, const double* y, int n) {
  return cornersBody<4>(x, y, n);
}
[[gnu::target("avx2")]] void octagonWide(const double* x, const double* y, int n, const Extent& e,
                                         double m, double* lx, double* ly, int& nl, double* ux,
                                         double* uy, int& nu) {
  octagonBody<4>(x, y, n, e, m, lx, ly, nl, ux, uy, nu);
}
const bool kWide = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
#endif

Extent cornersOf(const double* x, const double* y, int n) {
#ifdef RB_POLYGON_WIDE
  if (kWide) return cornersWide(x, y, n);
#endif
  return cornersBody<2>(x, y, n);
}

void octagon(const double* x, const double* y, int n, const Extent& e, double m, double* lx,
             double* ly, int& nl, double* ux, double* uy, int& nu) {
#ifdef RB_POLYGON_WIDE
  if (kWide) return octagonWide(x, y, n, e, m, lx, ly, nl, ux, uy, nu);
#endif
  octagonBody<2>(x, y, n, e, m, lx, ly, nl, ux, uy, nu);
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

// The hull of rows 0..n-1 of (x, y) (sorted, at least three distinct), its area; false,
// with nothing computed, when the extent is above the range (the caller scales). Work
// columns as described above; x and y may be columns 3 and 4 themselves (a scaled set).
bool hullArea(const double* x, const double* y, int n, MatView WORK, double& area) {
  double* lx = WORK.col(1);
  double* ly = WORK.col(2);
  double* ux = WORK.col(3);
  double* uy = WORK.col(4);
  int kl = 0, ku = 0;
  bool filtered = false;
  if (n >= kOctagonMin) {
    const Extent c = cornersOf(x, y, n);
    if (c.size >= kExtentMin && c.size <= kExtentMax) {
      octagon(x, y, n, c, kMarginFactor * (c.size * c.size), lx, ly, kl, ux, uy, ku);
      filtered = true;
    }
  }
  if (!filtered) {
    kl = ku = distinctRows(x, y, n, lx, ly);
    std::copy_n(lx, kl, ux);
    std::copy_n(ly, kl, uy);
  }

  // The extent of every row, taken over the rows kept: the lowest rows are never set aside
  // from the lower list, nor the highest from the upper one.
  double ymin = ly[0], ymax = uy[0];
  for (int i = 1; i < kl; ++i) ymin = std::min(ymin, ly[i]);
  for (int i = 1; i < ku; ++i) ymax = std::max(ymax, uy[i]);
  const double size = (lx[kl - 1] - lx[0]) + (ymax - ymin);
  if (!(size <= kExtentMax)) return false;
  const double m =
      size >= kExtentMin ? kMarginFactor * (size * size) : std::numeric_limits<double>::infinity();

  // Each chain in place over its list (it never holds more points than have been read). A
  // row that repeats the row before it (it then tops the chain) is passed over.
  int nl = 0, nu = 0;
  for (int i = 0; i < kl; ++i) {
    const double xi = lx[i], yi = ly[i];
    if (nl > 0 && xi == lx[nl - 1] && yi == ly[nl - 1]) continue;
    while (nl >= 2 && orientation(lx[nl - 2], ly[nl - 2], lx[nl - 1], ly[nl - 1], xi, yi, m) <= 0)
      --nl;
    lx[nl] = xi;
    ly[nl] = yi;
    ++nl;
  }
  for (int i = 0; i < ku; ++i) {
    const double xi = ux[i], yi = uy[i];
    if (nu > 0 && xi == ux[nu - 1] && yi == uy[nu - 1]) continue;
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
  area = sum.faithful() ? sum.twice() / 2.0 : shoelace(ExactAreaSum(lx[0], ly[0])).twice() / 2.0;
  return true;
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

  if (hullArea(px, py, NPT, WORK, AREA)) return;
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
  double scaledArea = 0.0;
  hullArea(sx, sy, NPT, WORK, scaledArea);
  AREA = std::ldexp(scaledArea, ex + ey);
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
