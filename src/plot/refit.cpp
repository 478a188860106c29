#include <algorithm>
#include <cmath>

#include "bootstrap/start.hpp"
#include "console/sink.hpp"
#include "console/term.hpp"
#include "plot/plot.hpp"
#include "regression/nlreg.hpp"

namespace rb {

bool refitCurve(const std::vector<double>& X, const std::vector<double>& Y, int MAXIT,
                const std::array<double, 2>* start, Curve& c, double& HW1, int& IER) {
  const std::size_t k = Y.size();
  if (k < 3 || X.size() != k) return false;
  std::array<double, 2> P{};
  if (start != nullptr)
    P = *start;
  else if (!startValues(X, Y, P[0], P[1]))
    return false;

  // The regression's iteration table and matrix messages are not wanted here.
  NullSink con, prt;
  std::array<double, 2> HW{};
  std::vector<double> DER(2 * k), YHAT(k), WORK(38 + k);
  IER = 0;
  try {
    NLREG(con, prt, IER, 2, static_cast<int>(k), static_cast<int>(WORK.size()), MAXIT, HW, DER, 0.0,
          0.0, 0.0, P, X, Y, YHAT, WORK);
  } catch (const Termination&) {  // a stop inside the regression
    return false;
  }
  // IER 2: a zero column of derivatives; P is then no fit.
  if (IER == 2) return false;
  if (!std::isfinite(P[0]) || !std::isfinite(P[1])) return false;
  c.A = P[0];
  c.B = P[1];
  c.refitted = true;
  HW1 = HW[0];
  return true;
}

}  // namespace rb
