/*
 * Checks CURVE, the model a(1 - exp(-b x)) that the regression fits, in its two roles: mode 1
 * fills the values, the other modes tried fill the derivatives by a and by b. Outputs are mostly
 * preset to a sentinel, so that an element left unwritten, or written by the wrong mode, shows up.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "regression/nlreg.hpp"

namespace {

// Negative and far from the expected results, so it cannot be mistaken for one of them.
constexpr double kSentinel = -777.0;

struct Point {
  double a, b, x;
  double value, dA, dB;
};

// Expected values worked out by hand: e = exp(-b·x), value a(1 − e), ∂/∂a = 1 − e,
// ∂/∂b = a·x·e.
const Point kPoints[] = {
    {100.0, 0.1, 10.0, 63.212055882855767, 0.63212055882855767, 367.87944117144233},
    {100.0, -0.1, 10.0, -171.82818284590452, -1.7182818284590452, 2718.2818284590452},
    {100.0, 0.1, 0.0, 0.0, 0.0, 0.0},
    {100.0, 0.0, 7.0, 0.0, 0.0, 700.0},
};

TEST(Curve, ValuesAndExactDerivatives) {
  for (const Point& p : kPoints) {
    SCOPED_TRACE(testing::Message() << "a=" << p.a << " b=" << p.b << " x=" << p.x);
    const std::array<double, 2> P{p.a, p.b};
    const std::array<double, 1> X{p.x};
    std::array<double, 1> yhat{kSentinel};
    std::array<double, 2> der{kSentinel, kSentinel};
    rb::CURVE(1, 2, 1, der, P, X, yhat);
    // For an expected 0 the relative part vanishes and 1e-300 remains, which in practice demands
    // zero itself.
    EXPECT_NEAR(yhat[0], p.value, 1e-12 * std::fabs(p.value) + 1e-300);
    rb::CURVE(2, 2, 1, der, P, X, yhat);
    EXPECT_NEAR(der[0], p.dA, 1e-14 * std::fabs(p.dA) + 1e-300);
    EXPECT_NEAR(der[1], p.dB, 1e-12 * std::fabs(p.dB) + 1e-300);
  }
}

TEST(Curve, ZeroRateGivesZeroValuesAndZeroFirstColumn) {
  const std::array<double, 2> P{5.0e5, 0.0};
  const std::array<double, 3> X{3.0, 4.0, 5.0};
  std::array<double, 3> yhat{};
  std::array<double, 6> der{};
  // The expected values are zero, as is a fresh array, so only the sentinel shows that they were
  // written.
  yhat.fill(kSentinel);
  rb::CURVE(1, 2, 3, der, P, X, yhat);
  rb::CURVE(2, 2, 3, der, P, X, yhat);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(yhat[i], 0.0);
    EXPECT_EQ(der[i], 0.0);
    EXPECT_EQ(der[3 + i], 5.0e5 * X[i]);
  }
}

TEST(Curve, ColumnsAreStoredOneAfterTheOther) {
  const std::array<double, 2> P{2.0, 0.5};
  const std::array<double, 3> X{0.0, 2.0, 4.0};
  std::array<double, 3> yhat{};
  std::array<double, 6> der{};
  rb::CURVE(2, 2, 3, der, P, X, yhat);
  const double e1 = std::exp(-1.0);
  const double e2 = std::exp(-2.0);
  const std::array<double, 6> expected{0.0, 1.0 - e1,       1.0 - e2,
                                       0.0, 2.0 * 2.0 * e1, 2.0 * 4.0 * e2};
  // The derivative by parameter j at point i sits at der[3 * j + i], both from 0. Stored point by
  // point, der[1] would be the 0 of the second column instead of 1 - e1 = 0.632.
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(der[k], expected[k]) << k;
}

TEST(Curve, EachModeWritesOnlyItsOwnOutput) {
  const std::array<double, 2> P{100.0, 0.1};
  const std::array<double, 2> X{10.0, 20.0};
  for (int mode : {1, 2, 5, 0, -1}) {
    SCOPED_TRACE(mode);
    std::array<double, 2> yhat{kSentinel, kSentinel};
    // One element more than the span passed on: the fifth is a guard behind the 2 x 2 derivatives.
    std::array<double, 5> der{kSentinel, kSentinel, kSentinel, kSentinel, kSentinel};
    rb::CURVE(mode, 2, 2, std::span<double>(der).first(4), P, X, yhat);
    if (mode == 1) {
      for (double d : der) EXPECT_EQ(d, kSentinel);
      EXPECT_NE(yhat[0], kSentinel);
      EXPECT_NE(yhat[1], kSentinel);
    } else {
      for (double y : yhat) EXPECT_EQ(y, kSentinel);
      for (int k = 0; k < 4; ++k) EXPECT_NE(der[k], kSentinel);
      EXPECT_EQ(der[4], kSentinel);  // nothing past the two columns
    }
  }
}

}  // namespace
