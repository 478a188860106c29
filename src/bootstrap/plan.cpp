#include "bootstrap/plan.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "bootstrap/placeorder.hpp"

namespace rb {

namespace {

// +0 and -0 compare equal but are not the same value.
bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

// The gather order. The polygon routine wants its points in the point sort's order,
// and its area depends on the set of points alone, so handing them over in that order
// spares it the sort. That holds when no two locations compare equal without being
// the very same values (+0 and -0) and none is NaN; a stand-in polygon routine, or such
// a set, gets the locations in their own order. dups counts the locations that repeat
// an earlier one, or is -1 when unknown.
int makeGatherPlan(const LOCSET& set, decltype(&POLY) hookPoly, GatherPlan& plan,
                   decltype(&POLY)& poly) {
  const int n = set.NPTS;
  plan.resize(n);
  auto xOf = [&](int i) { return set.XY[static_cast<std::size_t>(2 * i)]; };
  auto yOf = [&](int i) { return set.XY[static_cast<std::size_t>(2 * i + 1)]; };
  int* order = plan.order.data();
  std::iota(order, order + n, 0);
  bool numbers = true;  // no NaN
  for (int i = 0; i < n && numbers; ++i) numbers = !std::isnan(xOf(i)) && !std::isnan(yOf(i));
  bool ordered = hookPoly == &POLY && numbers;
  int dups = -1;
  if (ordered) {
    orderByPlace(set.XY.data(), n, order);
    dups = 0;
    for (int r = 1; r < n && ordered; ++r) {
      const int a = order[r - 1], b = order[r];
      if (xOf(a) < xOf(b) || (xOf(a) == xOf(b) && yOf(a) < yOf(b))) continue;
      ordered = sameBits(xOf(a), xOf(b)) && sameBits(yOf(a), yOf(b));
      ++dups;
    }
    if (!ordered) {
      std::iota(order, order + n, 0);
      dups = -1;
    }
  }
  // In plan order every gather is in the point sort's own order, repeats being the very
  // same values: the monotone chains take that order as given. Locations equal without
  // being the same values (+0 and -0) go to the chains with the point sort first; a set
  // with a NaN, and a stand-in routine, get the routine the hooks name.
  poly = dups >= 0 ? &polyChainPresorted : hookPoly == &POLY && numbers ? &polyChain : hookPoly;
  for (int r = 0; r < n; ++r) {
    plan.rank[static_cast<std::size_t>(order[r])] = r;
    plan.x[static_cast<std::size_t>(r)] = xOf(order[r]);
    plan.y[static_cast<std::size_t>(r)] = yOf(order[r]);
  }
  return dups;
}

}  // namespace rb
