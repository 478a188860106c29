#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plot/plot.hpp"

namespace rb {

double niceStep(double range, int maxTicks, double minStep) {
  if (!(range > 0.0) || !std::isfinite(range)) return minStep > 0.0 ? minStep : 1.0;
  const double raw = range / std::max(1, maxTicks);
  double mag = std::pow(10.0, std::floor(std::log10(raw)));
  double step = 10.0 * mag;
  for (double f : {1.0, 2.0, 5.0}) {
    // A hair of slack so that a range of exactly 5 steps of 1 is not pushed to steps of 2.
    if (f * mag >= raw * (1.0 - 1e-9)) {
      step = f * mag;
      break;
    }
  }
  return std::max(step, minStep);
}

Axis niceAxis(double dmin, double dmax, int maxTicks, double p0, double p1, double minStep) {
  if (dmax < dmin) std::swap(dmin, dmax);
  Axis a;
  a.step = niceStep(dmax - dmin, maxTicks, minStep);
  // Whole steps around the data; a slack against values a rounding error past a step.
  a.lo = std::floor(dmin / a.step + 1e-9) * a.step;
  a.hi = std::ceil(dmax / a.step - 1e-9) * a.step;
  if (a.hi <= a.lo) a.hi = a.lo + a.step;
  a.p0 = p0;
  a.p1 = p1;
  return a;
}

std::vector<double> Axis::ticks() const {
  std::vector<double> t;
  const long long first = std::llround(lo / step);
  const long long last = std::llround(hi / step);
  // Each tick from its whole multiple of the step, so that no sum of steps drifts.
  for (long long i = first; i <= last; ++i) t.push_back(static_cast<double>(i) * step);
  return t;
}

std::string tickLabel(double v, double step) {
  const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  if (std::fabs(v) < step * 1e-6) v = 0.0;  // no "-0"
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

}  // namespace rb
