#include <gtest/gtest.h>

#include <cmath>

#include "plot/plot.hpp"

namespace {

// A step is one, two or five times a power of ten.
bool roundStep(double step) {
  const double mag = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double f = step / mag;
  return std::fabs(f - 1) < 1e-9 || std::fabs(f - 2) < 1e-9 || std::fabs(f - 5) < 1e-9;
}

TEST(Axis, StepsAreOneTwoFiveAndCoverTheData) {
  struct Case {
    double lo, hi;
    int maxTicks;
    double step;
  };
  const Case cases[] = {
      {0, 72, 8, 10},
      {0, 48, 8, 10},
      {-23.79, 366.1, 6, 100},
      {0, 1, 6, 0.2},
      {0, 5, 5, 1},
      {0, 10, 5, 2},
      {0, 0.0042, 6, 0.001},
      {0, 9999999.99, 6, 2000000},
      {12.5, 13.0, 6, 0.1},
      {0, 250000, 6, 50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
    const rb::Axis a = rb::niceAxis(c.lo, c.hi, c.maxTicks, 0, 100);
    EXPECT_NEAR(a.step, c.step, c.step * 1e-12);
    EXPECT_LE(a.lo, c.lo);
    EXPECT_GE(a.hi, c.hi);
    const auto t = a.ticks();
    ASSERT_GE(t.size(), 2u);
    EXPECT_LE(static_cast<int>(t.size()), c.maxTicks + 2);
    for (double v : t) {
      // Every tick a whole multiple of the round step.
      EXPECT_NEAR(v / a.step, std::round(v / a.step), 1e-9);
      EXPECT_TRUE(roundStep(a.step));
    }
    EXPECT_DOUBLE_EQ(t.front(), a.lo);
    EXPECT_DOUBLE_EQ(t.back(), a.hi);
  }
  // Sample sizes are whole numbers: never a step below 1.
  EXPECT_DOUBLE_EQ(rb::niceAxis(0, 3, 8, 0, 100, 1.0).step, 1.0);
  // No range at all still gives an axis.
  const rb::Axis z = rb::niceAxis(0, 0, 6, 0, 100);
  EXPECT_GT(z.hi, z.lo);
}

TEST(Axis, MappingIsMonotoneAndStaysInside) {
  // The vertical axis runs upwards: p0 is the bottom of the plot.
  const rb::Axis a = rb::niceAxis(-23.79, 366.1, 6, 318, 40);
  EXPECT_DOUBLE_EQ(a.map(a.lo), 318);
  EXPECT_DOUBLE_EQ(a.map(a.hi), 40);
  double prev = a.map(-23.79);
  for (double v = -23.79; v <= 366.1; v += 3.7) {
    const double p = a.map(v);
    EXPECT_LE(p, prev);
    EXPECT_GE(p, 40);
    EXPECT_LE(p, 318);
    prev = p;
  }
}

TEST(Axis, TickLabelsShowTheStepsDecimals) {
  EXPECT_EQ(rb::tickLabel(300, 100), "300");
  EXPECT_EQ(rb::tickLabel(0.4, 0.2), "0.4");
  EXPECT_EQ(rb::tickLabel(0.003, 0.001), "0.003");
  EXPECT_EQ(rb::tickLabel(-1e-17, 0.1), "0.0");
  EXPECT_EQ(rb::tickLabel(6000000, 2000000), "6000000");
}

}  // namespace
