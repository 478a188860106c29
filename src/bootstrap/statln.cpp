#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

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

// The k-th area (from 1) in the order `before`, for the few an interval takes from either
// end: a sample of the areas gives a bound that some more than k areas are before, one pass
// without branches keeps those, and the selection is made among them alone. Nothing when
// the bound keeps fewer than k (ties at it) or more than the room: the caller then selects
// among all.
template <class Before>
std::optional<double> fromEnd(std::span<const double> a, int k, Before before) {
  constexpr int kSample = 128, kRoom = 512;
  const auto n = static_cast<int>(a.size());
  if (k > kRoom / 4) return std::nullopt;
  const int step = std::max(1, n / kSample);
  std::array<double, 2 * kSample> sample;
  int m = 0;
  for (int i = 0; i < n && m < 2 * kSample; i += step) sample[static_cast<std::size_t>(m++)] = a[i];
  // Twice the sample's share of k, and a few more, so that fewer than k fall before it
  // only by a rare chance.
  const int j = std::min(m, 2 * k * m / n + 3);
  std::nth_element(sample.begin(), sample.begin() + (j - 1), sample.begin() + m, before);
  const double bound = sample[static_cast<std::size_t>(j - 1)];
  std::array<double, kRoom + 1> kept;
  int c = 0;
  for (int i = 0; i < n && c < kRoom; ++i) {
    kept[static_cast<std::size_t>(c)] = a[static_cast<std::size_t>(i)];
    c += before(a[static_cast<std::size_t>(i)], bound) ? 1 : 0;
  }
  if (c < k || c >= kRoom) return std::nullopt;
  std::nth_element(kept.begin(), kept.begin() + (k - 1), kept.begin() + c, before);
  return kept[static_cast<std::size_t>(k - 1)];
}

// The areas at positions lower and upper (from 1, lower <= upper) of their ascending
// order, by selection rather than by the whole sort. Equal values are then the same bits,
// except -0 and +0 (and NaN, equal to nothing), whose place only the sort itself fixes:
// with any of those the sort is done after all.
void pctBounds(std::span<double> a, int lower, int upper, double& lo, double& hi) {
  bool plain = true;
  // Both tests on every area, without a branch: NaN alone is unequal to itself.
  for (const double v : a) plain &= (v != 0.0) & (v == v);
  if (!plain) {
    SORTAR(a);
    lo = a[static_cast<std::size_t>(lower - 1)];
    hi = a[static_cast<std::size_t>(upper - 1)];
    return;
  }
  const auto K = static_cast<int>(a.size());
  // The fromTop-th largest is the upper-th smallest. With no zero and no NaN the order is
  // total, so any selection gives the same values.
  const int fromTop = K - upper + 1;
  if (const auto l = fromEnd(a, lower, std::less<double>{})) {
    if (const auto h = fromEnd(a, fromTop, std::greater<double>{})) {
      lo = *l;
      hi = *h;
      return;
    }
  }
  std::nth_element(a.begin(), a.begin() + (lower - 1), a.end());
  lo = a[static_cast<std::size_t>(lower - 1)];
  if (upper > lower) std::nth_element(a.begin() + lower, a.begin() + (upper - 1), a.end());
  hi = a[static_cast<std::size_t>(upper - 1)];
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
