#include "polygon/hullsteps.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "polygon/keysort.hpp"
#include "polygon/poly.hpp"

namespace rb::hull {

namespace {

// The direction cosines of the steps from row e to rows k and k2, as the arcs take them
// one at a time (the same correctly rounded operations, so the same values); k2's goes to
// t2.
inline double cosinePair(const double* x, const double* y, int k, int k2, int e, double& t2) {
#if defined(__SSE2__)
  const __m128d dx = _mm_sub_pd(_mm_set_pd(x[k2], x[k]), _mm_set1_pd(x[e]));
  const __m128d dy = _mm_sub_pd(_mm_set_pd(y[k2], y[k]), _mm_set1_pd(y[e]));
  const __m128d t = _mm_div_pd(dx, _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dy, dy), _mm_mul_pd(dx, dx))));
  t2 = _mm_cvtsd_f64(_mm_unpackhi_pd(t, t));
  return _mm_cvtsd_f64(t);
#else
  const double dx2 = x[k2] - x[e], dy2 = y[k2] - y[e];
  t2 = dx2 / std::sqrt(dy2 * dy2 + dx2 * dx2);
  const double dx = x[k] - x[e], dy = y[k] - y[e];
  return dx / std::sqrt(dy * dy + dx * dx);
#endif
}

// One hull arc from the anchor row A to the row LAST, rows 1-based. Upper arcs (1 and 2)
// run above their chord, so a candidate lower than the arc's end is the suspect one; lower
// arcs (3 and 4) mirror that. Fwd arcs take their candidates upward from A and retreat
// downward to A; the others the reverse. The cosine tests face one way on arcs 1 and 4
// and the other way on arcs 2 and 3. Every comparison is exact on purpose: a point on a
// hull edge gives T == S and is kept as a vertex, which leaves the area unchanged.
//
// The rows between the anchor and the end that are not marked are the arc built so far.
// They are also kept in order on chain (anchor first, the end last), so that a retreat
// goes straight from one to the next instead of walking the rows and passing over the
// marked ones: the same rows in the same order, with the same tests.
template <bool Upper, bool Fwd>
void arc(const double* x, const double* y, double* h, int A, int LAST, int* chain) {
  constexpr bool plus = (Upper == Fwd);
  constexpr int d = Fwd ? 1 : -1;
  const int a = A - 1;
  const int last = LAST - 1;
  auto wrongSide = [](double dy) { return Upper ? dy < 0.0 : dy > 0.0; };
  auto usable = [](double dy) { return Upper ? dy >= 0.0 : dy <= 0.0; };
  int e = a;
  double s = 0.0;
  h[a] = 0.0;
  int len = 0;  // rows on chain
  chain[len++] = a;
  // The cosine of the next candidate from the same end is made beside this one's: it
  // holds if the end stays, as it does for every candidate set aside by the first test.
  bool ahead = false;  // tAhead is candidate k's cosine from e
  double tAhead = 0.0;
  for (int k = a + d; Fwd ? k <= last : k >= last; k += d) {
    double dx = x[k] - x[e];
    double dy = y[k] - y[e];
    double t;
    bool paired = false;
    if (ahead) {
      t = tAhead;
      ahead = false;
    } else if (Fwd ? k + 1 <= last : k - 1 >= last) {
      t = cosinePair(x, y, k, k + d, e, tAhead);
      paired = true;
    } else {
      t = dx / std::sqrt(dy * dy + dx * dx);
    }
    if (wrongSide(dy) && (plus ? t < -s : t > -s)) {
      h[k] = MARK;
      ahead = paired;
      continue;
    }
    if ((plus ? t > s : t < s) || wrongSide(dy)) {
      // The retreat: the end is marked, then the rows not marked, from the end's
      // neighbour to the anchor, until one holds.
      auto drop = [&](int row) {
        h[row] = MARK;
        --len;
      };
      drop(e);
      for (int l = e;;) {
        if (len == 0) break;
        l = chain[len - 1];
        s = h[l];
        dy = y[k] - y[l];
        if (!usable(dy)) {
          drop(l);
          continue;
        }
        dx = x[k] - x[l];
        t = dx / std::sqrt(dy * dy + dx * dx);
        if (plus ? t <= s : t >= s) break;
        drop(l);
      }
    }
    h[k] = t;
    s = t;
    e = k;
    chain[len++] = k;
  }
}

}  // namespace

void hullArcs(const double* x, const double* y, double* h, int ncand, Extremes e) {
  // An arc holds at most ncand + 1 rows. The links are held per thread and grow to the
  // largest polygon it meets, rather than a capacity's worth on every thread's stack.
  thread_local std::vector<int> chain;
  const auto rows = static_cast<std::size_t>(ncand) + 1;
  if (chain.size() < rows) chain.resize(rows);
  arc<true, true>(x, y, h, 1, e.top, chain.data());
  arc<true, false>(x, y, h, e.left, e.top, chain.data());
  arc<false, true>(x, y, h, e.left, e.bottom, chain.data());
  arc<false, false>(x, y, h, ncand + 1, e.bottom, chain.data());
}

void angles(MatView WORK, int nuniq) {
  const double* x = WORK.col(1);
  const double* y = WORK.col(2);
  double* ang = WORK.col(3);
  const double twopi = 2.0 * std::acos(-1.0);
  for (int r = 0; r < nuniq; ++r) {
    const double dx = x[r];
    const double dy = y[r];
    if (dx == 0.0 && dy == 0.0) {
      ang[r] = MARK;
    } else {
      double a = std::acos(dx / std::sqrt(dy * dy + dx * dx));
      if (dy < 0.0) a = twopi - a;
      ang[r] = a;
    }
  }
}

// Two rows at a time where the processor has the vector unit for it: the same correctly
// rounded operations, so the same values, and no branch on the side of the centroid.
bool cosinesAndKeys(const double* x, const double* y, double* cosine, double* key, int n) {
  int r = 0;
  bool bad = false;
#if defined(__SSE2__)
  const __m128d one = _mm_set1_pd(1.0), three = _mm_set1_pd(3.0), zero = _mm_setzero_pd();
  const __m128d minus1 = _mm_set1_pd(-1.0), mark = _mm_set1_pd(MARK);
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  __m128d outside = _mm_setzero_pd();
  for (; r + 2 <= n; r += 2) {
    const __m128d dx = _mm_loadu_pd(x + r);
    const __m128d dy = _mm_loadu_pd(y + r);
    const __m128d len = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dy, dy), _mm_mul_pd(dx, dx)));
    const __m128d d =
        _mm_div_pd(dx, _mm_add_pd(_mm_and_pd(dx, magnitude), _mm_and_pd(dy, magnitude)));
    const __m128d below = _mm_cmplt_pd(dy, zero);
    const __m128d c = _mm_div_pd(dx, len);
    const __m128d centre = _mm_and_pd(_mm_cmpeq_pd(dx, zero), _mm_cmpeq_pd(dy, zero));
    const __m128d k = _mm_or_pd(_mm_and_pd(below, _mm_add_pd(three, d)),
                                _mm_andnot_pd(below, _mm_sub_pd(one, d)));
    _mm_storeu_pd(cosine + r, c);
    _mm_storeu_pd(key + r, _mm_or_pd(_mm_and_pd(centre, mark), _mm_andnot_pd(centre, k)));
    // Not in [-1, 1] (a NaN neither): the comparisons that hold for a true cosine fail.
    const __m128d inside = _mm_and_pd(_mm_cmpge_pd(c, minus1), _mm_cmple_pd(c, one));
    outside =
        _mm_or_pd(outside, _mm_andnot_pd(_mm_or_pd(inside, centre), _mm_cmpeq_pd(zero, zero)));
  }
  bad = _mm_movemask_pd(outside) != 0;
#endif
  for (; r < n; ++r) {
    cosine[r] = x[r] / std::sqrt(y[r] * y[r] + x[r] * x[r]);
    const double d = x[r] / (std::fabs(x[r]) + std::fabs(y[r]));
    const bool centre = x[r] == 0.0 && y[r] == 0.0;
    key[r] = centre ? MARK : y[r] < 0.0 ? 3.0 + d : 1.0 - d;
    bad |= !centre && !(cosine[r] >= -1.0 && cosine[r] <= 1.0);
  }
  return !bad;
}

// The angle is arccos(c) of the direction cosine c above the centroid (dy >= 0), falling
// as c grows, and 2 pi - arccos(c) below it, rising with c, so the order is that of -c
// above and then of c below. It is the order the row sort gives by the angles only when
// every angle is different, and that is sure only when neighbouring cosines are kApart;
// when they are not (or a cosine is not in [-1, 1]) this returns false, having moved no
// row, and the angles must be taken and sorted. The rows are sorted on a pseudo-angle
// from 0 to 4 that rises with the angle and spreads evenly over its range (the cosine
// itself crowds towards -1 and 1), and the order is then checked on the cosines. Columns 3
// and 4 serve as scratch: nothing after the order reads column 3, and the arcs write
// column 4 afresh.
bool angularOrder(MatView WORK, int nuniq, int ncand) {
  if (nuniq < kKeySortMin || nuniq > kKeySortCap) return false;
  double* x = WORK.col(1);
  double* y = WORK.col(2);
  double* key = WORK.col(3);
  double* cosine = WORK.col(4);
  if (!cosinesAndKeys(x, y, cosine, key, nuniq)) return false;
  std::array<KeyRow, kKeySortCap> order;
  if (!sortKeysIn(key, nuniq, order.data(), 0.0, 4.0)) return false;
  // The rows in sorted order, side by side, so that the checks and the rotation below
  // read them in sequence.
  std::array<double, kKeySortCap> sx, sy, sc;
  for (int i = 0; i < nuniq; ++i) {
    const auto r = static_cast<std::size_t>(order[static_cast<std::size_t>(i)].row);
    sx[static_cast<std::size_t>(i)] = x[r];
    sy[static_cast<std::size_t>(i)] = y[r];
    sc[static_cast<std::size_t>(i)] = cosine[r];
  }
  const int last = order[static_cast<std::size_t>(nuniq - 1)].key == MARK ? nuniq - 1 : nuniq;
  // Every neighbouring pair is looked at, without a branch: a failure is rare.
  bool apart = true;
  for (std::size_t i = 1; i < static_cast<std::size_t>(last); ++i) {
    const bool belowA = sy[i - 1] < 0.0, belowB = sy[i] < 0.0;
    const double step = sc[i - 1] - sc[i];  // exactly minus sc[i] - sc[i - 1]
    const bool stepApart = (belowA ? -step : step) > kApart;
    // One from above, one from below: not both next to the angle pi.
    const bool halvesApart = sc[i - 1] > -1.0 + kApart || sc[i] > -1.0 + kApart;
    apart &= belowA == belowB ? stepApart : halvesApart;
  }
  if (!apart) return false;
  // The rows go straight into their places after the rotation that brings the
  // lowest-numbered row of largest x first and repeats it in row ncand + 1 (the
  // centroid's row, when there is one, is not a candidate and is overwritten there).
  std::size_t first = 0;
  double xmax = sx[0];
  for (std::size_t i = 1; i < static_cast<std::size_t>(ncand); ++i) {
    if (sx[i] > xmax) {
      xmax = sx[i];
      first = i;
    }
  }
  const std::size_t n = static_cast<std::size_t>(ncand), tail = n - first;
  auto place = [&](const auto& sorted, double* col) {
    std::copy_n(sorted.begin() + static_cast<std::ptrdiff_t>(first), tail, col);
    std::copy_n(sorted.begin(), first, col + tail);
    col[n] = sorted[first];
  };
  place(sx, x);
  place(sy, y);
  return true;
}

void rotate(MatView WORK, int ncand) {
  double* x = WORK.col(1);
  double* y = WORK.col(2);
  double* ang = WORK.col(3);
  int irt = 0;
  for (int r = 1; r < ncand; ++r)
    if (x[r] > x[irt]) irt = r;
  if (irt > 0) {
    for (int c = 1; c <= 3; ++c) ROTCOL(WORK, irt + 1, ncand, c);
  } else {
    x[ncand] = x[0];
    y[ncand] = y[0];
    ang[ncand] = ang[0];
  }
}

Extremes extremes(const double* x, const double* y, int ncand) {
  // Strict comparisons: the lowest-numbered row wins a tie; the bottom row stays the
  // closing row unless a candidate lies strictly below row 1.
  Extremes e{1, 1, ncand + 1};
  double xmin = x[0];
  double ymax = y[0];
  double ymin = y[ncand];
  for (int r = 1; r < ncand; ++r) {
    if (y[r] < ymin) {
      ymin = y[r];
      e.bottom = r + 1;
    }
    if (x[r] < xmin) {
      xmin = x[r];
      e.left = r + 1;
    }
    if (y[r] > ymax) {
      ymax = y[r];
      e.top = r + 1;
    }
  }
  return e;
}

double shoelace(const double* x, const double* y, const double* h, int ncand) {
  double sum = 0.0;
  double xp = x[0];
  double yp = y[0];
  for (int r = 1; r <= ncand; ++r) {
    if (h[r] == MARK) continue;
    sum += xp * y[r] - yp * x[r];
    xp = x[r];
    yp = y[r];
  }
  return sum / 2.0;
}

}  // namespace rb::hull
