// The pieces of the damped least-squares fit behind NLREG.
#pragma once

#include <span>

#include "regression/matrix.hpp"

namespace rb {

class RecordSink;

// Each pair is a given control value and the variable that receives it: the given value
// when greater than 0.0, else the default (tolerance 1.0E-6, factor 2.0, damping 1.0).
void NLDFLT(double TOLIN, double& TOL, double NUIN, double& NU, double LAMIN, double& LAMBDA);

// True when a change of the residual sum of squares from SSOLD to SSNEW ends the fit:
// within TOL, or within the rounding noise of a sum of that size.
bool NLCONV(double SSOLD, double SSNEW, double TOL);

// The whole iteration: start, trials, finish. W1 ... W13 are the work blocks (vectors as
// n x 1 matrices). LAMBDA is the damping value, updated in place. NITER, when given,
// receives the number of trials made. IER 2: a zero diagonal in the scaling, no fit.
void NLITER(RecordSink& con, RecordSink& prt, int NPAR, int NOBS, int& IER, int MAXIT,
            std::span<double> HW, std::span<double> DER, double TOL, double NU, double& LAMBDA,
            std::span<double> P, std::span<const double> X, std::span<const double> Y,
            std::span<double> YHAT, Mat W1, Mat W2, Mat W3, Mat W4, Mat W5, Mat W6, Mat W7, Mat W8,
            Mat W9, Mat W10, Mat W11, Mat W12, Mat W13, int* NITER = nullptr);

// One trial at damping value MU from the accepted P, with D in W7, A* in W9 and g* in
// W12: trial parameters into W5, fitted values into YHAT, residuals into W6.
void NLSTEP(RecordSink& prt, int NPAR, int NOBS, std::span<double> DER, double MU,
            std::span<double> P, std::span<const double> X, std::span<const double> Y,
            std::span<double> YHAT, Mat W1, Mat W4, Mat W5, Mat W6, Mat W7, Mat W8, Mat W9, Mat W10,
            Mat W11, Mat W12, Mat W13, double& SSNEW);

// R = Y − YHAT for the first N points and S = the sum of their squares, added in order.
void RESSQ(int N, std::span<const double> Y, std::span<const double> YHAT, std::span<double> R,
           double& S);

// 95% half-widths HW of the parameters P, from the normal matrix at P (into W2, its inverse
// into W10) and the residual mean square SSOLD / (NOBS − NPAR).
void NLCONF(RecordSink& prt, int NPAR, int NOBS, std::span<double> HW, std::span<double> DER,
            Mat W2, Mat W10, std::span<const double> P, double SSOLD, Mat W13,
            std::span<const double> X, std::span<double> YHAT);

// Console iteration table: its heading, and the line of one trial (SS, then the NPAR
// parameters, eight numbers to a record).
void NLHEAD(RecordSink& con);
void NLLINE(RecordSink& con, int ITER, double SS, int NPAR, std::span<const double> P);

}  // namespace rb
