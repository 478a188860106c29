/*
 * Exercises the matrix routines by running them on small hand-computed cases and comparing the
 * result matrix, plus any message text, with what is expected. M owns the numbers and lends them
 * out as a Mat, through which a routine writes its answer back into the same vector. Results are
 * usually prefilled with a value the right answer lacks, so a skipped write shows up.
 * Multiplication, addition and inversion report to a file, the reciprocal scaling to the console.
 */
#include "regression/matrix.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/term.hpp"
#include "support.hpp"

namespace {

using rb::Mat;

// The report is read back raw, so the leading 0 and the newline have to match too.
const std::string kMulMsg =
    "0**DIMENSIONS OF MATRICES NOT CONFORMABLE FOR SPECIFIED MULTIPLICATION**\n";
const std::string kAddMsg =
    "0**DIMENSIONS OF MATRICES NOT CONFORMABLE FOR SPECIFIED ADDITION OR SUBTRACTION**\n";

// A matrix owning its column-major storage, filled from rows as written.
struct M {
  int r, c;
  std::vector<double> v;
  M(int rows, int cols, std::initializer_list<double> byRow) : r(rows), c(cols), v(rows * cols) {
    auto it = byRow.begin();
    // A short list is padded with zeros and surplus values are ignored. Rows 1 2 3 and 4 5 6 are
    // stored as 1, 4, 2, 5, 3, 6.
    for (int i = 0; i < r; ++i)
      for (int j = 0; j < c; ++j) v[j * r + i] = it == byRow.end() ? 0.0 : *it++;
  }
  M(int rows, int cols, double fill) : r(rows), c(cols), v(rows * cols, fill) {}
  // The view points into v, so this M must outlive its use.
  Mat m() { return Mat{v.data(), r, c}; }
  // Indices start at 1: with two rows, at(1, 2) reads v[2].
  double at(int i, int j) const { return v[(j - 1) * r + (i - 1)]; }
};

// A shape mismatch returns from this helper before any element is indexed, but the calling test
// carries on.
void expectEq(const M& got, const M& want) {
  ASSERT_EQ(got.r, want.r);
  ASSERT_EQ(got.c, want.c);
  for (int i = 1; i <= got.r; ++i)
    for (int j = 1; j <= got.c; ++j) EXPECT_DOUBLE_EQ(got.at(i, j), want.at(i, j)) << i << "," << j;
}

TEST(Matmpy, CrossProductsOfTheColumnsInMode2) {
  rbtest::Report rep;
  M a(5, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  M c(2, 2, 0.0);
  // The same matrix serves as both operands. The off-diagonal entry is 1·2 + 3·4 + 5·6 + 7·8 +
  // 9·10 = 190.
  rb::MATMPY(rep.file, 2, a.m(), a.m(), c.m());
  expectEq(c, M(2, 2, {165, 190, 190, 220}));
  EXPECT_EQ(rep.text(), "");
}

TEST(Matmpy, EveryModeWithItsTranspositions) {
  M a(2, 3, {1, 2, 3, 4, 5, 6});
  M b(3, 2, {7, 8, 9, 10, 11, 12});
  M a2(3, 2, {1, 4, 2, 5, 3, 6});     // the transpose of a
  M b2(2, 3, {7, 9, 11, 8, 10, 12});  // the transpose of b
  const M ab(2, 2, {58, 64, 139, 154});
  struct Case {
    int mode;
    M* lhs;
    M* rhs;
  };
  // Mode 2 transposes the left operand, 3 the right and 4 both; 1, 7 and 0 all give the plain
  // product. Operands are stored pre-transposed to suit, so every case must yield the same ab.
  const Case cases[] = {{1, &a, &b},  {7, &a, &b},  {0, &a, &b},
                        {2, &a2, &b}, {3, &a, &b2}, {4, &a2, &b2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    rbtest::Report rep;
    M c(2, 2, -1.0);
    rb::MATMPY(rep.file, k.mode, k.lhs->m(), k.rhs->m(), c.m());
    expectEq(c, ab);
    EXPECT_EQ(rep.text(), "");
  }
}

TEST(Matmpy, NonConformableOperandsAreReportedAndLeaveTheResult) {
  M a(5, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  M b(2, 3, 1.0);
  struct Case {
    int mode;
    M* lhs;
    M* rhs;
  };
  // Each pair conforms for some other mode but not for this one.
  const Case cases[] = {{1, &a, &a}, {7, &a, &a}, {2, &a, &b}, {3, &a, &b}, {4, &b, &b}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    rbtest::Report rep;
    // The fill must survive, showing that the shapes are checked before anything is written.
    M c(2, 2, -3.5);
    rb::MATMPY(rep.file, k.mode, k.lhs->m(), k.rhs->m(), c.m());
    expectEq(c, M(2, 2, -3.5));
    EXPECT_EQ(rep.text(), kMulMsg);
  }
}

TEST(Matadd, SumDifferenceAndMismatch) {
  M a(2, 2, {1, 2, 3, 4});
  M b(2, 2, {10, 20, 30, 40});
  // Only mode 2 subtracts; 3 and -2 add just as 1 does.
  for (int mode : {1, 3, -2}) {
    rbtest::Report rep;
    M c(2, 2, 0.0);
    rb::MATADD(rep.file, mode, a.m(), b.m(), c.m());
    expectEq(c, M(2, 2, {11, 22, 33, 44}));
    EXPECT_EQ(rep.text(), "");
  }
  {
    rbtest::Report rep;
    M c(2, 2, 0.0);
    rb::MATADD(rep.file, 2, a.m(), b.m(), c.m());
    expectEq(c, M(2, 2, {-9, -18, -27, -36}));
  }
  M col(2, 1, {1, 2});
  M row(1, 2, {1, 2});
  // The row has as many elements as the column and a has as many rows, so both dimensions must be
  // compared.
  for (M* other : {&row, &a}) {
    rbtest::Report rep;
    M c(2, 1, 5.0);
    rb::MATADD(rep.file, 1, col.m(), other->m(), c.m());
    expectEq(c, M(2, 1, 5.0));
    EXPECT_EQ(rep.text(), kAddMsg);
  }
}

TEST(Matinv, RowExchangeNegatesTheDeterminant) {
  rbtest::Report rep;
  M a(2, 2, {0, 1, 1, 0});
  M w(2, 2, 9.0), inv(2, 2, 9.0);
  double det = 0.0;
  rb::MATINV(rep.file, a.m(), 2, w.m(), inv.m(), det);
  expectEq(inv, M(2, 2, {0, 1, 1, 0}));
  // Both pivots are 1 after the exchange, so the sign comes from the exchange alone.
  EXPECT_EQ(det, -1.0);
  expectEq(a, M(2, 2, {0, 1, 1, 0}));
  EXPECT_EQ(rep.text(), "");
}

TEST(Matinv, GeneralInverseAndDeterminant) {
  rbtest::Report rep;
  // det = 2·(3·4 − 1·0) − 1·(1·4 − 1·2) + 0 = 22; the pivots need two exchanges.
  M a(3, 3, {2, 1, 0, 1, 3, 1, 2, 0, 4});
  const M keep = a;
  M w(3, 3, 0.0), inv(3, 3, 0.0);
  double det = 0.0;
  rb::MATINV(rep.file, a.m(), 3, w.m(), inv.m(), det);
  EXPECT_NEAR(det, 22.0, 1e-12);
  expectEq(a, keep);
  // inverse = adjugate / 22
  const M want(3, 3,
               {12.0 / 22, -4.0 / 22, 1.0 / 22, -2.0 / 22, 8.0 / 22, -2.0 / 22, -6.0 / 22, 2.0 / 22,
                5.0 / 22});
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(inv.at(i, j), want.at(i, j), 1e-15);
  EXPECT_EQ(rep.text(), "");
}

TEST(Matinv, SingularPivotsAreReportedWithTheirColumn) {
  struct Case {
    M a;
    std::string msg;
    // On failure this is the signed product of the pivots accepted so far: -2 after one exchange
    // and a pivot of 2, or 1 when the first pivot is refused.
    double det;
  };
  const Case cases[] = {
      // rows exchanged at k = 1 (|2| > |1|), then nothing is left for k = 2
      {M(2, 2, {1, 2, 2, 4}), "0**SINGULAR MATRIX FOR K =  2**\n", -2.0},
      // invertible, but the tolerance is absolute
      {M(2, 2, {1.0E-11, 0, 0, 1}), "0**SINGULAR MATRIX FOR K =  1**\n", 1.0},
      // a pivot equal to the tolerance is still too small
      {M(2, 2, {1.0E-10, 0, 0, 1}), "0**SINGULAR MATRIX FOR K =  1**\n", 1.0},
      {M(2, 2, {2.0E-10, 0, 0, 1}), "", 2.0E-10},
  };
  // Copied because m() needs a non-const M.
  for (Case k : cases) {
    SCOPED_TRACE(k.msg);
    rbtest::Report rep;
    M w(2, 2, 0.0), inv(2, 2, 0.0);
    double det = 0.0;
    rb::MATINV(rep.file, k.a.m(), 2, w.m(), inv.m(), det);
    EXPECT_EQ(rep.text(), k.msg);
    EXPECT_DOUBLE_EQ(det, k.det);
  }
}

TEST(Scaler, ReciprocalsOfTheDiagonal) {
  rbtest::Screen s;
  M a(2, 2, {4, 1, 1, 0.5});
  // The 7s must all go: off-diagonal entries become 0 whatever a holds there.
  M d(2, 2, 7.0);
  EXPECT_TRUE(rb::SCALER(s.con, 2, a.m(), d.m()));
  expectEq(d, M(2, 2, {0.25, 0, 0, 2}));
  EXPECT_EQ(s.text(), "");
}

TEST(Scaler, ZeroDiagonalFailsWithItsMessage) {
  rbtest::Screen s;
  M a(2, 2, {4, 1, 1, 0.0});
  M d(2, 2, 7.0);
  EXPECT_FALSE(rb::SCALER(s.con, 2, a.m(), d.m()));
  EXPECT_EQ(s.text(), "ERROR:  DIVISION BY ZERO IN SCALER\n");
}

TEST(Diaglm, ScalarTimesIdentity) {
  M m(3, 3, 5.0);
  rb::DIAGLM(3, 0.25, m.m());
  expectEq(m, M(3, 3, {0.25, 0, 0, 0, 0.25, 0, 0, 0, 0.25}));
}

}  // namespace
