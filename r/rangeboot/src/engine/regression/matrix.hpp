// Small dense matrix routines of the regression, column-major, leading dimension = rows.
#pragma once

namespace rb {

class RecordSink;

// A rows x cols matrix stored column by column in caller-owned memory; the row count is
// the leading dimension, and (i, j) count from 1. A vector is an n x 1 matrix.
struct Mat {
  double* a;
  int rows;
  int cols;
  double& operator()(int i, int j) const { return a[(j - 1) * rows + (i - 1)]; }
};

// C = op(A)·op(B): mode 2 Aᵀ·B, 3 A·Bᵀ, 4 Aᵀ·Bᵀ, any other A·B. Inner dimensions that
// differ are reported to the report file and leave C as it was.
void MATMPY(RecordSink& prt, int MODE, Mat A, Mat B, Mat C);
// C = A − B for mode 2, A + B otherwise; differing dimensions are reported, C unchanged.
void MATADD(RecordSink& prt, int MODE, Mat A, Mat B, Mat C);
// AINV = A⁻¹ and DET = det A by Gauss-Jordan with row pivoting; B (n x n) is the working
// copy. A pivot within 1.0E-10 of zero is reported and ends the inversion where it stands.
void MATINV(RecordSink& prt, Mat A, int n, Mat B, Mat AINV, double& DET);
// D = diagonal matrix of 1 / A(i,i). An exactly zero diagonal element has no reciprocal:
// its message goes to the console and the result is false (D is then incomplete).
bool SCALER(RecordSink& con, int n, Mat A, Mat D);
// M = s·I (n x n).
void DIAGLM(int n, double s, Mat M);

}  // namespace rb
