#include "regression/nlreg.hpp"

#include <algorithm>
#include <cstddef>

#include "console/console.hpp"
#include "console/term.hpp"
#include "regression/nliter.hpp"

namespace rb {

void NLDFLT(double TOLIN, double& TOL, double NUIN, double& NU, double LAMIN, double& LAMBDA) {
  TOL = TOLIN > 0.0 ? TOLIN : 1.0E-6;
  NU = NUIN > 0.0 ? NUIN : 2.0;
  LAMBDA = LAMIN > 0.0 ? LAMIN : 1.0;
}

void NLREG(RecordSink& con, RecordSink& prt, int& IER, int NPAR, int NOBS, int LWORK, int MAXIT,
           std::span<double> HW, std::span<double> DER, double TOL, double NU, double LAMBDA,
           std::span<double> P, std::span<const double> X, std::span<const double> Y,
           std::span<double> YHAT, std::span<double> WORK, int* NITER) {
  IER = 0;
  double tol = 0.0;
  double nu = 0.0;
  double lambda = 0.0;
  NLDFLT(TOL, tol, NU, nu, LAMBDA, lambda);

  const int n = NPAR;
  const int nn = n * n;
  // Block lengths in block order: vectors of N, matrices of N·N, the residuals of M.
  const int len[13] = {n, nn, n, nn, n, NOBS, nn, n, nn, nn, nn, n, nn};
  int start[13];
  int need = 0;
  for (int b = 0; b < 13; ++b) {
    start[b] = need;
    need += len[b];
  }
  // A span shorter than the length claimed is held to its real length, so that a
  // mistaken LWORK cannot send the blocks past the end of the array.
  const long long have = std::min<long long>(LWORK, static_cast<long long>(WORK.size()));
  if (have < need) {
    con.free({"INSUFFICIENT WORK AREA.  MINIMUM REQUIRED = ", need});
    STOP();
  }
  auto blk = [&](int b, int rows, int cols) { return Mat{WORK.data() + start[b - 1], rows, cols}; };
  NLITER(con, prt, NPAR, NOBS, IER, MAXIT, HW, DER, tol, nu, lambda, P, X, Y, YHAT, blk(1, n, 1),
         blk(2, n, n), blk(3, n, 1), blk(4, n, n), blk(5, n, 1), blk(6, NOBS, 1), blk(7, n, n),
         blk(8, n, 1), blk(9, n, n), blk(10, n, n), blk(11, n, n), blk(12, n, 1), blk(13, n, n),
         NITER);
}

}  // namespace rb
