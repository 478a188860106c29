#include <cmath>
#include <limits>

#include "regression/nliter.hpp"
#include "regression/nlreg.hpp"

namespace rb {

void NLCONF(RecordSink& prt, int NPAR, int NOBS, std::span<double> HW, std::span<double> DER,
            Mat W2, Mat W10, std::span<const double> P, double SSOLD, Mat W13,
            std::span<const double> X, std::span<double> YHAT) {
  const Mat J{DER.data(), NOBS, NPAR};
  CURVE(2, NPAR, NOBS, DER, P, X, YHAT);
  MATMPY(prt, 2, J, J, W2);
  double det = 0.0;
  MATINV(prt, W2, NPAR, W13, W10, det);
  const int DF = NOBS - NPAR;
  double t = 0.0;
  TCRIT(DF, t);
  if (DF < 1) {
    // No degree of freedom is left for the residual variance: the half-widths are
    // unbounded rather than a division by zero.
    for (int i = 0; i < NPAR; ++i) HW[i] = std::numeric_limits<double>::infinity();
    return;
  }
  const double s2 = SSOLD / DF;
  for (int i = 1; i <= NPAR; ++i) HW[i - 1] = std::sqrt(W10(i, i) * s2) * t;
}

void TCRIT(int DF, double& t) {
  // Two-sided 95% points of Student's t for 1 ... 30 degrees of freedom, then 40, 60,
  // 120 and infinity, to three decimals; kept in single precision like the printed table
  // they come from.
  static constexpr float T[34] = {12.706F, 4.303F, 3.182F, 2.776F, 2.571F, 2.447F, 2.365F,
                                  2.306F,  2.262F, 2.228F, 2.201F, 2.179F, 2.160F, 2.145F,
                                  2.131F,  2.120F, 2.110F, 2.101F, 2.093F, 2.086F, 2.080F,
                                  2.074F,  2.069F, 2.064F, 2.060F, 2.056F, 2.052F, 2.048F,
                                  2.045F,  2.042F, 2.021F, 2.000F, 1.980F, 1.960F};
  const double t30 = T[29];
  const double t40 = T[30];
  const double t60 = T[31];
  const double t120 = T[32];
  const double tinf = T[33];
  const double df = DF;
  if (DF < 1) {
    t = 999.0;
  } else if (DF <= 30) {
    t = T[DF - 1];
  } else if (DF < 40) {
    t = t30 - (t30 - t40) * (df - 30.0) / 10.0;
  } else if (DF < 60) {
    t = t40 - (t40 - t60) * (df - 40.0) / 20.0;
  } else if (DF < 120) {
    t = t60 - (t60 - t120) * (df - 60.0) / 60.0;
  } else {
    // Reaches the value for infinity at 999999 degrees of freedom.
    t = t120 - (t120 - tinf) * (df - 120.0) / 999879.0;
  }
}

}  // namespace rb
