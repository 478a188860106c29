/*
 * Solves Y = A (1 - exp(-B X)) for B at one early point, with A read off the last.
 */
#include "bootstrap/start.hpp"

#include <algorithm>
#include <cmath>

namespace rb {

bool startValues(std::span<const double> X, std::span<const double> Y, double& A, double& B) {
  const int k = static_cast<int>(Y.size());
  if (k < 1 || X.size() < Y.size()) return false;
  // A stays overwritten even when no B is found; B is then untouched.
  A = Y[static_cast<std::size_t>(k - 1)];
  for (int m = std::max(1, k / 4); m >= 1; --m) {
    const double ym = Y[static_cast<std::size_t>(m - 1)];
    if (!(ym < A)) continue;  // also passes over NaN
    // With A = 100, ym = 50 and X = 10, b is ln 2 / 10, about 0.069.
    const double b = -std::log(1.0 - ym / A) / X[static_cast<std::size_t>(m - 1)];
    if (std::isfinite(b) && b > 0.0) {
      B = b;
      return true;
    }
  }
  return false;
}

}  // namespace rb
