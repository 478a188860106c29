#include "regression/matrix.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "console/console.hpp"
#include "console/records.hpp"
#include "console/term.hpp"
#include "files/files.hpp"

namespace rb {

void MATMPY(RecordSink& prt, int MODE, Mat A, Mat B, Mat C) {
  bool ok = false;
  switch (MODE) {
    case 2:
      ok = A.rows == B.rows;
      break;
    case 3:
      ok = A.cols == B.cols;
      break;
    case 4:
      ok = A.rows == B.cols;
      break;
    default:
      ok = A.cols == B.rows;
      break;
  }
  if (!ok) {
    prt.put("0**DIMENSIONS OF MATRICES NOT CONFORMABLE FOR SPECIFIED MULTIPLICATION**");
    return;
  }
  // The running sum is kept in C(i,j) itself, adding k = 1, 2, ... in order, so every
  // element is the same rounded sum whatever the mode.
  for (int i = 1; i <= C.rows; ++i) {
    for (int j = 1; j <= C.cols; ++j) {
      C(i, j) = 0.0;
      switch (MODE) {
        case 2:
          for (int k = 1; k <= A.rows; ++k) C(i, j) += A(k, i) * B(k, j);
          break;
        case 3:
          for (int k = 1; k <= A.cols; ++k) C(i, j) += A(i, k) * B(j, k);
          break;
        case 4:
          for (int k = 1; k <= A.rows; ++k) C(i, j) += A(k, i) * B(j, k);
          break;
        default:
          for (int k = 1; k <= A.cols; ++k) C(i, j) += A(i, k) * B(k, j);
          break;
      }
    }
  }
}

void MATADD(RecordSink& prt, int MODE, Mat A, Mat B, Mat C) {
  if (A.rows != B.rows || A.cols != B.cols) {
    prt.put("0**DIMENSIONS OF MATRICES NOT CONFORMABLE FOR SPECIFIED ADDITION OR SUBTRACTION**");
    return;
  }
  for (int i = 1; i <= C.rows; ++i) {
    for (int j = 1; j <= C.cols; ++j) {
      C(i, j) = MODE == 2 ? A(i, j) - B(i, j) : A(i, j) + B(i, j);
    }
  }
}

void MATINV(RecordSink& prt, Mat A, int n, Mat B, Mat AINV, double& DET) {
  // The tolerance is absolute: the regression's matrices are scaled before inversion, so
  // a pivot this small means a (numerically) dependent column, not a small unit.
  constexpr double TINY = 1.0E-10;
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      B(i, j) = A(i, j);
      AINV(i, j) = i == j ? 1.0 : 0.0;
    }
  }
  DET = 1.0;
  for (int k = 1; k <= n; ++k) {
    if (k < n) {
      int p = k;
      double big = std::fabs(B(k, k));
      for (int i = k + 1; i <= n; ++i) {
        // Strictly greater: on ties the upper row stays the pivot row.
        if (std::fabs(B(i, k)) > big) {
          big = std::fabs(B(i, k));
          p = i;
        }
      }
      if (p != k) {
        for (int j = 1; j <= n; ++j) {
          std::swap(B(k, j), B(p, j));
          std::swap(AINV(k, j), AINV(p, j));
        }
        DET = -DET;
      }
    }
    if (std::fabs(B(k, k)) - TINY <= 0.0) {
      prt.put("0**SINGULAR MATRIX FOR K =" + editI(3, k) + "**");
      return;
    }
    const double q = B(k, k);
    DET *= q;
    for (int j = 1; j <= n; ++j) {
      B(k, j) /= q;
      AINV(k, j) /= q;
    }
    for (int i = 1; i <= n; ++i) {
      if (i == k) continue;
      const double f = B(i, k);
      for (int j = 1; j <= n; ++j) {
        B(i, j) -= B(k, j) * f;
        AINV(i, j) -= AINV(k, j) * f;
      }
    }
  }
}

bool SCALER(RecordSink& con, int n, Mat A, Mat D) {
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (i != j) {
        D(i, j) = 0.0;
        continue;
      }
      // Only an exact zero fails: a tiny diagonal still has a finite reciprocal.
      if (A(i, i) == 0.0) {
        con.free({"ERROR:  DIVISION BY ZERO IN SCALER"});
        return false;
      }
      D(i, i) = 1.0 / A(i, i);
    }
  }
  return true;
}

void DIAGLM(int n, double s, Mat M) {
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) M(i, j) = i == j ? s : 0.0;
  }
}

}  // namespace rb
