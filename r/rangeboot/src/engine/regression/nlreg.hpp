// Damped least squares fit of area = P(1)·(1 − e^(−P(2)·x)).
#pragma once

#include <span>

namespace rb {

class RecordSink;

// MODE 1: YHAT = curve at X; any other MODE: DER (NOBS x 2, column-major, ld NOBS) =
// derivatives with respect to P(1) and P(2).
void CURVE(int MODE, int NPAR, int NOBS, std::span<double> DER, std::span<const double> P,
           std::span<const double> X, std::span<double> YHAT);

// Fits P (start values in, fitted values out) to the NOBS points (X, Y); HW receives the
// 95% half-widths; IER 0 when the fit converged, 1 when it stopped at MAXIT, 2 when the
// normal matrix has a zero diagonal (P and HW are then not a fit). The iteration table goes
// to the console, matrix messages to the report. WORK holds LWORK doubles. NITER, when
// given, receives the number of iterations made.
void NLREG(RecordSink& con, RecordSink& prt, int& IER, int NPAR, int NOBS, int LWORK, int MAXIT,
           std::span<double> HW, std::span<double> DER, double TOL, double NU, double LAMBDA,
           std::span<double> P, std::span<const double> X, std::span<const double> Y,
           std::span<double> YHAT, std::span<double> WORK, int* NITER = nullptr);

// Two-sided 95% Student t value for DF degrees of freedom.
void TCRIT(int DF, double& t);

}  // namespace rb
