#include "regression/nlreg.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/term.hpp"
#include "regression/nliter.hpp"
#include "support.hpp"

namespace {

constexpr int kLwork = 2505;

// The arrays a caller owns for one fit.
struct Fit {
  std::vector<double> x, y;
  std::array<double, 2> P{}, HW{};
  std::vector<double> der, yhat, work;
  int IER = -5;
  Fit(std::vector<double> xs, std::vector<double> ys, double a, double b)
      : x(std::move(xs)), y(std::move(ys)), der(2 * x.size()), yhat(x.size()), work(kLwork) {
    P = {a, b};
  }
  int n() const { return static_cast<int>(x.size()); }
  void run(rbtest::Screen& s, rbtest::Report& r, int maxit, double tol = 0.0, double nu = 0.0,
           double lambda = 0.0) {
    rb::NLREG(s.con, r.file, IER, 2, n(), kLwork, maxit, HW, der, tol, nu, lambda, P, x, y, yhat,
              work);
  }
};

// The small fit whose table is checked line by line: five points, a start far enough off
// that the first trial overshoots and is retried.
Fit smallFit() {
  return Fit({1, 2, 3, 4, 5}, {3.3, 5.5, 7.0, 8.0, 8.6}, 8.0, 2.0);
}

const std::string kHead =
    "\n\n\nNONLINEAR REGRESSION\n\nITERATION      RES SUM SQ           P(1)           P(2) ...\n";

// Trial lines of smallFit: I5, five blanks, three F15.4 fields (carriage control removed).
// The numbers come from the damped step in closed form, (A + μ·diag(A(i,i)))⁻¹·g, worked
// out in 40-digit arithmetic: trial 1 at μ = 0.5 raises the sum, its retry at μ = 1 lowers
// it, then μ = 0.5 and 0.25 are accepted.
// clang-format off
const char* const kTrials[] = {
    "    0" "     " "        19.9450" "         8.0000" "         2.0000\n",
    "    1" "     " "       850.0751" "         7.5754" "         -.1733\n",
    "    2" "     " "        18.2416" "         7.6091" "          .3527\n",
    "    3" "     " "          .3714" "         9.0332" "          .4666\n",
    "    4" "     " "          .0737" "         9.4040" "          .4544\n",
};
// clang-format on

TEST(Tcrit, TableAndInterpolation) {
  struct Case {
    int df;
    double t;
  };
  const double t30 = 2.042F, t40 = 2.021F, t60 = 2.000F, t120 = 1.980F;
  const Case cases[] = {
      {-3, 999.0},
      {0, 999.0},
      {1, static_cast<double>(12.706F)},
      {2, static_cast<double>(4.303F)},
      {10, static_cast<double>(2.228F)},
      {29, static_cast<double>(2.045F)},
      {30, t30},
      {35, (t30 + t40) / 2},
      {40, t40},
      {50, (t40 + t60) / 2},
      {60, t60},
      {90, (t60 + t120) / 2},
      {120, t120},
      {999999, static_cast<double>(1.960F)},
  };
  for (const Case& c : cases) {
    double t = -1.0;
    rb::TCRIT(c.df, t);
    EXPECT_DOUBLE_EQ(t, c.t) << "DF " << c.df;
  }
  // Linear between the tabled points: 31 is one tenth of the way from 30 to 40.
  double t31 = 0.0;
  rb::TCRIT(31, t31);
  EXPECT_DOUBLE_EQ(t31, t30 - (t30 - t40) / 10);
}

TEST(Nlreg, WorkAreaBelowTheMinimumStopsWithTheRequiredLength) {
  // 7·2² + 5·2 + 10 = 48 doubles for ten observations.
  std::vector<double> x{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, y(10, 1.0), der(20), yhat(10);
  std::array<double, 2> P{1.0, 0.5}, HW{-1.0, -1.0};
  for (int lwork : {47, 48}) {
    SCOPED_TRACE(lwork);
    rbtest::Screen s;
    rbtest::Report r;
    // The array is longer than LWORK says; what lies past the blocks must stay untouched.
    std::vector<double> work(60, -9.0);
    int IER = -1;
    P = {1.0, 0.5};
    try {
      rb::NLREG(s.con, r.file, IER, 2, 10, lwork, 5, HW, der, 0.0, 0.0, 0.0, P, x, y, yhat, work);
      EXPECT_EQ(lwork, 48) << "no stop";
    } catch (const rb::Termination& t) {
      EXPECT_EQ(lwork, 47);
      EXPECT_EQ(t.kind, rb::Termination::Kind::Stop);
      EXPECT_EQ(s.text(), "INSUFFICIENT WORK AREA.  MINIMUM REQUIRED =          48\n");
      EXPECT_EQ(P[0], 1.0);
      EXPECT_EQ(P[1], 0.5);
      EXPECT_EQ(HW[0], -1.0);
    }
    for (std::size_t k = 48; k < work.size(); ++k) EXPECT_EQ(work[k], -9.0) << k;
  }
}

TEST(Nlreg, ArrayShorterThanItsClaimedLengthIsRefused) {
  std::vector<double> x{1, 2, 3}, y{1, 2, 3}, der(6), yhat(3), work(40);
  std::array<double, 2> P{1.0, 0.5}, HW{};
  rbtest::Screen s;
  rbtest::Report r;
  int IER = 0;
  EXPECT_THROW(rb::NLREG(s.con, r.file, IER, 2, 3, 2505, 5, HW, der, 0.0, 0.0, 0.0, P, x, y, yhat,
                         std::span<double>(work)),
               rb::Termination);
  EXPECT_EQ(s.text(), "INSUFFICIENT WORK AREA.  MINIMUM REQUIRED =          41\n");
}

TEST(Nlreg, PrintsTheIterationTableAndReturnsTheLastTrial) {
  rbtest::Screen s;
  rbtest::Report r;
  Fit f = smallFit();
  f.run(s, r, 3);
  std::string want = kHead;
  for (const char* line : kTrials) want += line;
  EXPECT_EQ(s.text(), want);
  EXPECT_EQ(r.text(), "");
  // Trial 4 exceeds MAXIT = 3: it is returned although it was never accepted, and the
  // half-widths use the sum of squares of trial 3, the last accepted one (t = 3.182 for
  // three degrees of freedom).
  EXPECT_EQ(f.IER, 1);
  EXPECT_NEAR(f.P[0], 9.4039526783264192, 1e-9);
  EXPECT_NEAR(f.P[1], 0.45441136996857352, 1e-11);
  EXPECT_NEAR(f.HW[0], 2.054110596907507, 1e-8);
  EXPECT_NEAR(f.HW[1], 0.22851717177296964, 1e-9);
  const double yhat[] = {3.434121022712471, 5.6141749948945974, 6.9981201995610176,
                         7.8766784159899691, 8.4344060897824203};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(f.yhat[i], yhat[i], 1e-9) << i;
    EXPECT_NEAR(f.work[14 + i], f.y[i] - f.yhat[i], 1e-12) << i;  // residuals, block 6
  }
}

TEST(Nlreg, MaxitZeroMakesExactlyOneTrial) {
  rbtest::Screen s;
  rbtest::Report r;
  Fit f = smallFit();
  f.run(s, r, 0);
  EXPECT_EQ(s.text(), kHead + kTrials[0] + kTrials[1]);
  // The single trial raised the sum: it is still the result, with the half-widths of the
  // start's sum of squares.
  EXPECT_EQ(f.IER, 1);
  EXPECT_NEAR(f.P[0], 7.5754185215676232, 1e-9);
  EXPECT_NEAR(f.P[1], -0.17326898114327569, 1e-11);
  EXPECT_NEAR(f.HW[0], 63.112996402695777, 1e-7);
  EXPECT_NEAR(f.HW[1], 1.0157434903115999, 1e-9);
}

TEST(Nlreg, ARiseWithinTheToleranceEndsTheFitAsConverged) {
  // The first trial raises the sum by 830.1: a tolerance of 1000 ends the fit there and
  // returns that trial; one of 800 goes on to the retry.
  {
    rbtest::Screen s;
    rbtest::Report r;
    Fit f = smallFit();
    f.run(s, r, 100, 1000.0);
    EXPECT_EQ(s.text(), kHead + kTrials[0] + kTrials[1]);
    EXPECT_EQ(f.IER, 0);
    EXPECT_NEAR(f.P[1], -0.17326898114327569, 1e-11);
  }
  {
    rbtest::Screen s;
    rbtest::Report r;
    Fit f = smallFit();
    f.run(s, r, 1, 800.0);
    EXPECT_EQ(s.text(), kHead + kTrials[0] + kTrials[1] + kTrials[2]);
  }
}

TEST(Nlreg, ControlValuesNotAboveZeroMeanTheDefaults) {
  std::string first;
  const double controls[][3] = {{0.0, 0.0, 0.0}, {-1.0, -3.0, -0.5}, {1.0E-6, 2.0, 1.0}};
  for (const auto& c : controls) {
    rbtest::Screen s;
    rbtest::Report r;
    Fit f = smallFit();
    f.run(s, r, 100, c[0], c[1], c[2]);
    if (first.empty()) first = s.text();
    EXPECT_EQ(s.text(), first);
    EXPECT_EQ(f.IER, 0);
  }
  // A different damping start changes the path: the first trial uses λ/ν = 4.
  rbtest::Screen s;
  rbtest::Report r;
  Fit f = smallFit();
  f.run(s, r, 0, 0.0, 2.0, 8.0);
  EXPECT_NE(s.text(), kHead + kTrials[0] + kTrials[1]);
}

TEST(Nlconv, ToleranceOrRoundingLevelOfTheSum) {
  EXPECT_TRUE(rb::NLCONV(1.0, 1.0 + 1.0E-6, 1.0E-6));
  EXPECT_FALSE(rb::NLCONV(1.0, 1.0 + 2.0E-6, 1.0E-6));
  EXPECT_TRUE(rb::NLCONV(1.0, 1.0 - 5.0E-7, 1.0E-6));
  // For a sum of 1.0E10 the threshold is 1.0E-3.
  EXPECT_TRUE(rb::NLCONV(1.0E10, 1.0E10 + 5.0E-4, 1.0E-6));
  EXPECT_TRUE(rb::NLCONV(1.0E10, 1.0E10 - 9.0E-4, 1.0E-6));
  EXPECT_FALSE(rb::NLCONV(1.0E10, 1.0E10 - 2.0E-3, 1.0E-6));
  EXPECT_FALSE(rb::NLCONV(1.0E10, 1.0E10 + 2.0E-3, 1.0E-6));
}

// Mean areas of a curve with A = 2.5E6 and B = 0.15 at sample sizes 3 ... 30, optionally
// with a fixed zig-zag of up to ±20000 added. Without given start values the fit starts as
// the bootstrap does, from the data: the last area, and B solved at the step a quarter of
// the way along.
Fit areaFit(bool noise, double a = 0.0, double b = 0.0) {
  std::vector<double> x, y;
  for (int i = 0; i < 28; ++i) {
    x.push_back(3 + i);
    y.push_back(2.5E6 * (1.0 - std::exp(-0.15 * x.back())) +
                (noise ? 4000.0 * ((i * 37) % 11 - 5) : 0.0));
  }
  if (a == 0.0) {
    a = y.back();
    b = -std::log(1.0 - y[6] / a) / x[6];
  }
  return Fit(x, y, a, b);
}

TEST(Nlreg, RecoversAKnownCurveOfRealisticSize) {
  // The least-squares values of the noisy points, from Newton's method on the gradient in
  // 40-digit arithmetic: 2501451.2875758, 0.149604298028722. The residual sum of squares
  // there is 4.566E9, whose rounding noise alone exceeds the tolerance of 1.0E-6.
  struct Case {
    bool noise;
    double a0, b0;  // 0: from the data
    double a, b;
  };
  const Case cases[] = {
      {false, 0.0, 0.0, 2.5E6, 0.15},
      {false, 1.0E6, 0.5, 2.5E6, 0.15},
      {false, 3.0E6, 0.05, 2.5E6, 0.15},
      {true, 0.0, 0.0, 2501451.2875758, 0.149604298028722},
      {true, 1.0E6, 0.5, 2501451.2875758, 0.149604298028722},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.noise << " " << c.a0 << " " << c.b0);
    rbtest::Screen s;
    rbtest::Report r;
    Fit f = areaFit(c.noise, c.a0, c.b0);
    f.run(s, r, 100);
    EXPECT_EQ(f.IER, 0);
    EXPECT_NEAR(f.P[0], c.a, 1.0E-3);
    EXPECT_NEAR(f.P[1], c.b, 1.0E-10);
    EXPECT_EQ(r.text(), "");
    if (c.noise) {
      EXPECT_GT(f.HW[0], 0.0);
      EXPECT_LT(f.HW[0], 0.01 * 2.5E6);
    }
  }
}

TEST(Nlreg, RecoversACurveOfTheLargestAreasMet) {
  // Areas up to 3E7 with a zig-zag of ±5E5, forty sample sizes: a sum of squares near
  // 1E12 at the minimum.
  std::vector<double> x, y;
  for (int i = 0; i < 40; ++i) {
    x.push_back(5 + 2 * i);
    y.push_back(3.0E7 * (1.0 - std::exp(-0.04 * x.back())) + 1.0E5 * ((i * 37) % 11 - 5));
  }
  rbtest::Screen s;
  rbtest::Report r;
  Fit f(x, y, y.back(), 0.05);
  f.run(s, r, 100);
  EXPECT_EQ(f.IER, 0);
  EXPECT_NEAR(f.P[0], 3.0E7, 0.01 * 3.0E7);
  EXPECT_NEAR(f.P[1], 0.04, 0.01 * 0.04);
}

TEST(Nlreg, ConsecutiveCallsAreIndependent) {
  rbtest::Screen s1, s2, s3;
  rbtest::Report r;
  // A call that stops at its limit, then the same fit twice on the same (used) arrays.
  Fit f = smallFit();
  f.run(s1, r, 3);
  ASSERT_EQ(f.IER, 1);
  Fit g = areaFit(true);
  g.work = f.work;
  g.run(s2, r, 100);
  const auto P = g.P, HW = g.HW;
  const auto yhat = g.yhat;
  g.P = areaFit(true).P;
  g.run(s3, r, 100);
  EXPECT_EQ(g.IER, 0);
  EXPECT_EQ(g.P, P);
  EXPECT_EQ(g.HW, HW);
  EXPECT_EQ(g.yhat, yhat);
  EXPECT_EQ(s3.text(), s2.text());
}

TEST(Nlreg, NoDegreesOfFreedomLeaveUnboundedHalfWidths) {
  rbtest::Screen s;
  rbtest::Report r;
  Fit f({2, 4}, {10.0, 15.0}, 20.0, 0.3);
  f.run(s, r, 50);
  EXPECT_EQ(f.HW[0], std::numeric_limits<double>::infinity());
  EXPECT_EQ(f.HW[1], std::numeric_limits<double>::infinity());
}

TEST(Nlreg, ZeroRateEndsTheFitInTheScaling) {
  rbtest::Screen s;
  rbtest::Report r;
  Fit f({1, 2, 3}, {1.0, 2.0, 2.5}, 3.0, 0.0);
  f.run(s, r, 10);
  EXPECT_EQ(f.IER, 2);
  // (1 − 0)² + (2 − 0)² + (2.5 − 0)² = 11.25 at the start, then the zero first column.
  // clang-format off
  EXPECT_EQ(s.text(), kHead +
            "    0" "     " "        11.2500" "         3.0000" "          .0000\n"
            "ERROR:  DIVISION BY ZERO IN SCALER\n");
  // clang-format on
}

}  // namespace
