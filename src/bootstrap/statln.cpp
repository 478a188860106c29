#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "bootstrap/bootst.hpp"
#include "polygon/quicksort.hpp"

namespace rb {

void SORTAR(std::span<double> a) {
  sortReals(a.data(), static_cast<int>(a.size()));
}

void pctPositions(int K, int& lower, int& upper) {
  // Nearest integer with halves away from zero: K = 100 gives 3 and 97, so two areas are
  // excluded below and three above.
  lower = static_cast<int>(std::lround(0.025 * static_cast<double>(K)));
  if (lower < 1) lower = 1;
  upper = K - lower;
}

namespace {

// Areas from either end a single pass selects; further in, nth_element does.
constexpr int kEnds = 64;

// The areas at positions lower and upper (from 1, lower <= upper) of their ascending
// order, by selection rather than by the whole sort. Equal values are then the same bits,
// except -0 and +0 (and NaN, equal to nothing), whose place only the sort itself fixes:
// with any of those the sort is done after all.
void pctBounds(std::span<double> a, int lower, int upper, double& lo, double& hi) {
  bool plain = true;
  for (const double v : a) plain &= v != 0.0 && !std::isnan(v);
  if (!plain) {
    SORTAR(a);
    lo = a[static_cast<std::size_t>(lower - 1)];
    hi = a[static_cast<std::size_t>(upper - 1)];
    return;
  }
  const auto K = static_cast<int>(a.size());
  const int fromTop = K - upper + 1;  // upper is the fromTop-th largest
  if (lower > kEnds || fromTop > kEnds) {
    std::nth_element(a.begin(), a.begin() + (lower - 1), a.end());
    lo = a[static_cast<std::size_t>(lower - 1)];
    if (upper > lower) std::nth_element(a.begin() + lower, a.begin() + (upper - 1), a.end());
    hi = a[static_cast<std::size_t>(upper - 1)];
    return;
  }
  // A percentile interval takes a few areas from each end: one pass keeps the lower
  // smallest and the fromTop largest seen, each in a heap whose top is the one to beat.
  // With no zero and no NaN the order is total, so the values are the selection's own.
  std::array<double, kEnds> low{}, high{};
  int nl = 0, nh = 0;
  const auto less = std::less<double>{};
  const auto greater = std::greater<double>{};
  for (const double v : a) {
    if (nl < lower) {
      low[static_cast<std::size_t>(nl++)] = v;
      std::push_heap(low.begin(), low.begin() + nl, less);
    } else if (v < low[0]) {
      std::pop_heap(low.begin(), low.begin() + nl, less);
      low[static_cast<std::size_t>(nl - 1)] = v;
      std::push_heap(low.begin(), low.begin() + nl, less);
    }
    if (nh < fromTop) {
      high[static_cast<std::size_t>(nh++)] = v;
      std::push_heap(high.begin(), high.begin() + nh, greater);
    } else if (v > high[0]) {
      std::pop_heap(high.begin(), high.begin() + nh, greater);
      high[static_cast<std::size_t>(nh - 1)] = v;
      std::push_heap(high.begin(), high.begin() + nh, greater);
    }
  }
  lo = low[0];
  hi = high[0];
}

}  // namespace

StepResult STATLN(int K, int SAMSIZ, std::span<double> areas, double sum, double sumsq, double& Xk,
                  double& Yk, double CRIT, bool sorted) {
  const double c = static_cast<double>(K);
  int lower = 0, upper = 0;
  pctPositions(K, lower, upper);

  StepResult r;
  r.SAMSIZ = SAMSIZ;
  r.K = K;
  r.sum = sum;
  r.sumsq = sumsq;
  if (K > 1) {
    r.est = sum / c;
    // Equal (or nearly equal) areas can leave the difference a few units of rounding
    // below zero; the spread is then zero, never the root of a negative number.
    const double var = std::max(0.0, (sumsq - sum * sum / c) / (c - 1.0));
    r.se = std::sqrt(var);
    r.nlo = r.est - CRIT * r.se;
    r.nhi = r.est + CRIT * r.se;
    if (sorted) {
      SORTAR(areas.first(static_cast<std::size_t>(K)));
      r.plo = areas[static_cast<std::size_t>(lower - 1)];
      r.phi = areas[static_cast<std::size_t>(upper - 1)];
    } else {
      pctBounds(areas.first(static_cast<std::size_t>(K)), lower, upper, r.plo, r.phi);
    }
  } else {
    r.est = sum;
    r.se = 0.0;
    r.nlo = r.nhi = r.plo = r.phi = sum;
  }
  Xk = static_cast<double>(SAMSIZ);
  Yk = r.est;
  return r;
}

}  // namespace rb
