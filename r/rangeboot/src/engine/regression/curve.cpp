#include <cmath>

#include "regression/nlreg.hpp"

namespace rb {

void CURVE(int MODE, int /*NPAR*/, int NOBS, std::span<double> DER, std::span<const double> P,
           std::span<const double> X, std::span<double> YHAT) {
  const double a = P[0];
  const double b = P[1];
  if (MODE == 1) {
    for (int i = 0; i < NOBS; ++i) YHAT[i] = a * (1.0 - std::exp(-(X[i] * b)));
    return;
  }
  // The second column is the true partial derivative a·x·e. Leaving out the factor a
  // would scale every step in b by the asymptote, which for areas of realistic size makes
  // the fit crawl or overflow, and would also give a wrong half-width for b.
  for (int i = 0; i < NOBS; ++i) {
    const double e = std::exp(-(X[i] * b));
    DER[i] = 1.0 - e;
    DER[NOBS + i] = a * X[i] * e;
  }
}

}  // namespace rb
