// The three curve models against a reference least-squares fit (scipy's curve_fit, by its
// own Levenberg-Marquardt code) on fixed curves, and the choice among them.
#include "regression/models.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rb::CurveModel;

struct Curve {
  const char* name;
  std::vector<double> x, y;
};

// Fixed curves: each model's shape with a deterministic ripple, and one shaped like a
// bootstrap's means (sample sizes 3 to 340 and the all-fixes step).
std::vector<Curve> curves() {
  std::vector<Curve> c;
  Curve e{"exponential", {}, {}}, h{"hyperbola", {}, {}}, p{"power", {}, {}},
      b{"bootstrap-like", {}, {}};
  for (int i = 1; i <= 60; ++i) {
    const double x = i;
    e.x.push_back(x),
        e.y.push_back(1000.0 * (1.0 - std::exp(-0.08 * x)) + 15.0 * std::sin(1.7 * x));
    h.x.push_back(x), h.y.push_back(1200.0 * x / (25.0 + x) + 10.0 * std::cos(2.3 * x));
    p.x.push_back(x), p.y.push_back(40.0 * std::pow(x, 0.8) + 5.0 * std::sin(x));
  }
  for (int n = 3; n <= 340; n += 7) {
    b.x.push_back(n);
    b.y.push_back(1100.0 * n / (60.0 + n) + 3.0 * std::sin(0.37 * n));
  }
  b.x.push_back(344.0), b.y.push_back(940.0);
  c.push_back(e), c.push_back(h), c.push_back(p), c.push_back(b);
  return c;
}

// A python3 that has scipy, or empty.
std::string scipyPython() {
  for (const char* py : {"/usr/bin/python3", "python3"}) {
    const std::string cmd = std::string(py) + " -c 'import scipy.optimize' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) return py;
  }
  return {};
}

// The reference: for every model, curve_fit from the start given, at the tightest
// tolerances; printed as p1 p2 hw1 hw2 rss aicc, half-widths from the exact t quantile.
constexpr char kScript[] = R"(
import sys, numpy as np
from scipy.optimize import curve_fit
from scipy.stats import t as student
models = {
    'exponential': lambda x, a, b: a * (1 - np.exp(-b * x)),
    'hyperbola': lambda x, a, k: a * x / (k + x),
    'power': lambda x, c, z: c * x ** z,
}
lines = open(sys.argv[1]).read().split('\n')
x = np.array([float(v) for v in lines[0].split()])
y = np.array([float(v) for v in lines[1].split()])
for line in lines[2:]:
    if not line.strip():
        continue
    name, p1, p2 = line.split()
    f = models[name]
    p, cov = curve_fit(f, x, y, p0=[float(p1) * 1.02, float(p2) * 0.98], method='lm',
                       xtol=1e-15, ftol=1e-15, gtol=1e-15, maxfev=100000)
    rss = float(np.sum((y - f(x, *p)) ** 2))
    n = len(x)
    hw = student.ppf(0.975, n - 2) * np.sqrt(np.diag(cov))
    aicc = n * np.log(rss / n) + 6 + 24 / (n - 4)
    print(name, repr(p[0]), repr(p[1]), repr(hw[0]), repr(hw[1]), repr(rss), repr(aicc))
)";

TEST(CurveModels, AgreeWithAReferenceFit) {
  const std::string py = scipyPython();
  if (py.empty()) GTEST_SKIP() << "no python3 with scipy (Debian: python3-scipy)";
  char dir[] = "/tmp/rb_models_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string script = std::string(dir) + "/fit.py";
  std::ofstream(script) << kScript;
  for (const Curve& c : curves()) {
    SCOPED_TRACE(c.name);
    const rb::ModelChoice m = rb::fitModels(c.x, c.y);
    const std::string data = std::string(dir) + "/curve.txt";
    {
      std::ofstream o(data);
      o.precision(17);
      for (double v : c.x) o << v << ' ';
      o << '\n';
      for (double v : c.y) o << v << ' ';
      o << '\n';
      for (const rb::ModelFit& f : m.fits) {
        ASSERT_TRUE(f.fitted) << rb::modelName(f.model);
        o << rb::modelName(f.model) << ' ' << f.p1 << ' ' << f.p2 << '\n';
      }
    }
    const std::string cmd = py + " " + script + " " + data;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ASSERT_EQ(::pclose(p), 0) << out;
    std::istringstream in(out);
    for (const rb::ModelFit& f : m.fits) {
      std::string name;
      double p1, p2, hw1, hw2, rss, aicc;
      ASSERT_TRUE(in >> name >> p1 >> p2 >> hw1 >> hw2 >> rss >> aicc);
      ASSERT_EQ(name, rb::modelName(f.model));
      // The same minimum: parameters to 1e-6 of their size, the sum of squares to 1e-9;
      // the half-widths to the design's t table, which keeps three decimals (1e-3).
      EXPECT_NEAR(f.p1, p1, 1e-6 * std::fabs(p1)) << name;
      EXPECT_NEAR(f.p2, p2, 1e-6 * std::fabs(p2)) << name;
      EXPECT_NEAR(f.rss, rss, 1e-9 * rss) << name;
      EXPECT_NEAR(f.aicc, aicc, 1e-6) << name;
      EXPECT_NEAR(f.hw1, hw1, 1e-3 * hw1) << name;
      EXPECT_NEAR(f.hw2, hw2, 1e-3 * hw2) << name;
    }
  }
  std::remove(script.c_str());
  std::remove((std::string(dir) + "/curve.txt").c_str());
  ::rmdir(dir);
}

// Which model is best, and when the exponential misses the means, on the same curves: each
// shape picks its own model; the bootstrap-like curve, a hyperbola, leaves the exponential
// far behind.
TEST(CurveModels, ChoiceAndMargins) {
  const auto c = curves();
  struct Want {
    CurveModel best;
    bool misses;
  };
  const Want want[] = {{CurveModel::Exponential, false},
                       {CurveModel::Hyperbola, true},
                       {CurveModel::Power, true},
                       {CurveModel::Hyperbola, true}};
  for (std::size_t i = 0; i < c.size(); ++i) {
    SCOPED_TRACE(c[i].name);
    const rb::ModelChoice m = rb::fitModels(c[i].x, c[i].y);
    ASSERT_TRUE(m.best);
    EXPECT_EQ(*m.best, want[i].best);
    EXPECT_EQ(m.exponentialMisses(), want[i].misses);
  }
  // The hyperbola's asymptote and the n at 95% of it: A and 19 K.
  const rb::ModelChoice hc = rb::fitModels(c[1].x, c[1].y);
  const rb::ModelFit& h = hc.fit(CurveModel::Hyperbola);
  ASSERT_TRUE(h.asymptote && h.n95);
  EXPECT_EQ(*h.asymptote, h.p1);
  EXPECT_EQ(*h.n95, 19.0 * h.p2);
  // A given exponential is scored as it stands, never refitted.
  rb::GivenExponential g{900.0, 0.1, 5.0, 0.01, 7, true};
  const rb::ModelChoice ec = rb::fitModels(c[0].x, c[0].y, &g);
  const rb::ModelFit& e = ec.fit(CurveModel::Exponential);
  EXPECT_EQ(e.p1, 900.0);
  EXPECT_EQ(e.p2, 0.1);
  EXPECT_EQ(e.iterations, 7);
  // Fewer than five points: nothing is fitted.
  const std::vector<double> x4{1, 2, 3, 4}, y4{1, 2, 3, 4};
  EXPECT_FALSE(rb::fitModels(x4, y4).best);
  // A straight line: the power law (z = 1); the asymptotic models find no asymptote the
  // data can pin down, or lose to it.
  std::vector<double> xl, yl;
  for (int i = 1; i <= 30; ++i) xl.push_back(i), yl.push_back(10.0 * i + std::sin(i));
  const rb::ModelChoice line = rb::fitModels(xl, yl);
  ASSERT_TRUE(line.best);
  EXPECT_EQ(*line.best, CurveModel::Power);
  EXPECT_NEAR(line.fit(CurveModel::Power).p2, 1.0, 0.02);
}

// Curves no model can take: nothing fitted, no best, and no exception or NaN best.
TEST(CurveModels, DegenerateCurves) {
  const std::vector<double> x{1, 2, 3, 4, 5, 6};
  const std::vector<double> zeros(6, 0.0), withNan{1, 2, std::nan(""), 4, 5, 6};
  for (const auto& y : {zeros, withNan}) {
    const rb::ModelChoice m = rb::fitModels(x, y);
    EXPECT_FALSE(m.best);
    for (const rb::ModelFit& f : m.fits) EXPECT_FALSE(f.fitted) << rb::modelName(f.model);
    EXPECT_FALSE(m.exponentialMisses());
  }
  // A level curve: the exponential has no start below its last mean; whatever else is
  // fitted is finite.
  const std::vector<double> level(6, 7.0);
  const rb::ModelChoice m = rb::fitModels(x, level);
  EXPECT_FALSE(m.fit(CurveModel::Exponential).fitted);
  for (const rb::ModelFit& f : m.fits) {
    if (f.fitted) {
      EXPECT_TRUE(std::isfinite(f.p1) && std::isfinite(f.p2)) << rb::modelName(f.model);
    }
  }
}

}  // namespace
