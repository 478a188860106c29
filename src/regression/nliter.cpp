#include "regression/nliter.hpp"

#include <algorithm>
#include <cmath>

#include "console/console.hpp"
#include "console/records.hpp"
#include "regression/nlreg.hpp"

namespace rb {

bool NLCONV(double SSOLD, double SSNEW, double TOL) {
  // Once the minimum is reached a large sum of squares still moves by its rounding
  // noise (about 1.0E-16 of it per term), which can exceed any fixed tolerance; a change
  // within 1.0E-13 of the sum is no change.
  return std::fabs(SSOLD - SSNEW) <= std::max(TOL, 1.0E-13 * SSOLD);
}

void RESSQ(int N, std::span<const double> Y, std::span<const double> YHAT, std::span<double> R,
           double& S) {
  S = 0.0;
  for (int i = 0; i < N; ++i) {
    R[i] = Y[i] - YHAT[i];
    S += R[i] * R[i];
  }
}

void NLHEAD(RecordSink& con) {
  con.put(" ");
  con.put(" ");
  con.put(" ");
  con.put(" NONLINEAR REGRESSION");
  con.put("0ITERATION      RES SUM SQ           P(1)           P(2) ...");
}

void NLLINE(RecordSink& con, int ITER, double SS, int NPAR, std::span<const double> P) {
  const int count = NPAR + 1;
  int k = 0;
  while (k < count) {
    Record r;
    if (k == 0) {
      r.X(1).I(5, ITER).X(5);
    } else {
      r.X(11);
    }
    for (int f = 0; f < 8 && k < count; ++f, ++k) r.F(15, 4, k == 0 ? SS : P[k - 1]);
    con.put(r.str());
  }
}

void NLSTEP(RecordSink& prt, int NPAR, int NOBS, std::span<double> /*DER*/, double MU,
            std::span<double> P, std::span<const double> X, std::span<const double> Y,
            std::span<double> YHAT, Mat W1, Mat W4, Mat W5, Mat W6, Mat W7, Mat W8, Mat W9, Mat W10,
            Mat W11, Mat W12, Mat W13, double& SSNEW) {
  const Mat pv{P.data(), NPAR, 1};
  double det = 0.0;
  DIAGLM(NPAR, MU, W4);
  MATADD(prt, 1, W9, W4, W11);
  MATINV(prt, W11, NPAR, W13, W10, det);
  MATMPY(prt, 1, W10, W12, W1);
  MATMPY(prt, 1, W7, W1, W8);
  MATADD(prt, 1, pv, W8, W5);
  const std::span<const double> pt(W5.a, static_cast<std::size_t>(NPAR));
  CURVE(1, NPAR, NOBS, {}, pt, X, YHAT);
  RESSQ(NOBS, Y, YHAT, std::span<double>(W6.a, static_cast<std::size_t>(NOBS)), SSNEW);
}

void NLITER(RecordSink& con, RecordSink& prt, int NPAR, int NOBS, int& IER, int MAXIT,
            std::span<double> HW, std::span<double> DER, double TOL, double NU, double& LAMBDA,
            std::span<double> P, std::span<const double> X, std::span<const double> Y,
            std::span<double> YHAT, Mat W1, Mat W2, Mat W3, Mat W4, Mat W5, Mat W6, Mat W7, Mat W8,
            Mat W9, Mat W10, Mat W11, Mat W12, Mat W13, int* NITER) {
  const Mat J{DER.data(), NOBS, NPAR};
  const std::span<double> resid(W6.a, static_cast<std::size_t>(NOBS));
  const std::span<const double> pt(W5.a, static_cast<std::size_t>(NPAR));
  auto trial = [&](double mu, double& ss) {
    NLSTEP(prt, NPAR, NOBS, DER, mu, P, X, Y, YHAT, W1, W4, W5, W6, W7, W8, W9, W10, W11, W12, W13,
           ss);
  };

  double SSOLD = 0.0;
  CURVE(1, NPAR, NOBS, DER, P, X, YHAT);
  RESSQ(NOBS, Y, YHAT, resid, SSOLD);
  int ITER = 0;
  NLHEAD(con);
  NLLINE(con, ITER, SSOLD, NPAR, P);

  double SSNEW = SSOLD;
  for (;;) {
    CURVE(2, NPAR, NOBS, DER, P, X, YHAT);
    MATMPY(prt, 2, J, J, W2);
    if (!SCALER(con, NPAR, W2, W7)) {
      // A zero column of the derivatives (a curve flat in one parameter at every sample
      // size) leaves no step to take: the fit of this curve ends here, unfitted.
      IER = 2;
      if (NITER != nullptr) *NITER = ITER;
      return;
    }
    // Scale by 1/√A(i,i), so that A* has a unit diagonal and the damping adds μ·A(i,i):
    // the path then does not depend on the units of the areas. With the reciprocal itself
    // the damping grows as A(i,i)², which for the rate (A(2,2) near 1.0E15 for areas of a
    // million) holds the rate at its start value, and the pivots of A* + μ·I fall below
    // the inversion's absolute tolerance before the rate can move.
    for (int i = 1; i <= NPAR; ++i) W7(i, i) = std::sqrt(W7(i, i));
    MATMPY(prt, 1, W7, W2, W13);
    MATMPY(prt, 1, W13, W7, W9);
    MATMPY(prt, 2, J, W6, W3);
    MATMPY(prt, 1, W7, W3, W12);

    // The first trial of an iteration is bolder than the damping that last succeeded;
    // LAMBDA itself only changes on a retry or on acceptance.
    trial(LAMBDA / NU, SSNEW);
    ++ITER;
    NLLINE(con, ITER, SSNEW, NPAR, pt);
    if (NLCONV(SSOLD, SSNEW, TOL)) break;
    if (ITER > MAXIT) break;
    bool done = false;
    while (!(SSNEW < SSOLD)) {
      trial(LAMBDA, SSNEW);
      ++ITER;
      NLLINE(con, ITER, SSNEW, NPAR, pt);
      if (SSNEW >= SSOLD) LAMBDA *= NU;
      if (NLCONV(SSOLD, SSNEW, TOL) || ITER > MAXIT) {
        done = true;
        break;
      }
    }
    if (done) break;
    std::copy(pt.begin(), pt.end(), P.begin());
    LAMBDA /= NU;
    SSOLD = SSNEW;
  }

  // The last trial is returned even when it did not lower the sum; the half-widths use
  // the sum of squares of the last accepted parameters.
  std::copy(pt.begin(), pt.end(), P.begin());
  NLCONF(prt, NPAR, NOBS, HW, DER, W2, W10, P, SSOLD, W13, X, YHAT);
  if (!NLCONV(SSOLD, SSNEW, TOL)) IER = 1;
  if (NITER != nullptr) *NITER = ITER;
}

}  // namespace rb
