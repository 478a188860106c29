#include "bootstrap/degenerate.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "run/types.hpp"

namespace rb {

bool onOneLine(const LOCSET& set, double areaAll) {
  if (set.NPTS < 3 || !(areaAll >= 0.0)) return false;
  double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL}, scale = 0.0;
  for (int k = 0; k < set.NPTS; ++k)
    for (int c = 0; c < 2; ++c) {
      const double v = set.XY[static_cast<std::size_t>(2 * k + c)];
      lo[c] = std::min(lo[c], v);
      hi[c] = std::max(hi[c], v);
      scale = std::max(scale, std::fabs(v));
    }
  const double diagonal = std::hypot(hi[0] - lo[0], hi[1] - lo[1]);
  // Moving each location by d moves the area of a thin polygon along a segment of length L
  // by at most about 2 L d; four times that leaves room for the sums of the area itself.
  const double d = scale * (DBL_EPSILON / 2.0);
  return areaAll <= 8.0 * diagonal * d;
}

}  // namespace rb
