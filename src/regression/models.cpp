// The three curve models and their comparison.
//
// Method and invariants:
//
// 1. Every model is a least-squares fit over the same points (x_i, y_i) in the order given,
//    unweighted, so that their residual sums of squares compare. The exponential is the
//    design's own fit where one is given (the bootstrap's: its A and B are scored, never
//    refitted, so the index stays what the report prints) and otherwise the design's
//    solver, NLREG, from the design's start values. The hyperbola A x / (K + x) and the
//    power law c x^z are fitted here by Levenberg-Marquardt steps on the 2 x 2 normal
//    equations with Marquardt's scaling (the damping multiplies the diagonal, so that the
//    step does not depend on the units of area or effort).
// 2. Start values come from the points themselves, by straight lines: the power law from
//    the regression of ln y on ln x, the hyperbola from that of 1/y on 1/x (its intercept
//    1/A and slope K/A), each over the points with y > 0. A hyperbola whose line has no
//    positive intercept (no asymptote in sight) starts at twice the largest y, half-way
//    along x.
// 3. A step is kept only when it lowers the sum of squares; a trial with a non-finite sum,
//    or a hyperbola whose pole -K reaches the points (K <= -min x), counts as a rise. The
//    fit has converged when a kept step changes the sum by no more than 1e-12 of itself, or
//    moves each parameter by no more than 1e-12 of its size; it stops unfitted after 500
//    trials or when the damping passes 1e30 without a kept step (a model the data cannot
//    pin down, such as a hyperbola on a straight line, whose A and K run away together).
// 4. The half-widths are Student's t on n - 2 degrees of freedom (the design's TCRIT)
//    times the square roots of the diagonal of s^2 (J'J)^-1 at the fit, s^2 = rss / (n - 2),
//    as the design's NLCONF gives them for the exponential.
// 5. AICc = n ln(rss / n) + 2k + 2k(k + 1) / (n - k - 1) with k = 3 (two parameters and the
//    residual variance): the same k for every model, so that a difference of AICc is
//    n ln of the ratio of the residual sums. Five points are the fewest it allows.
// 6. Everything is plain double arithmetic in a fixed order, with no random start and no
//    thread: the same points give the same bits on every machine.
#include "regression/models.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "console/sink.hpp"
#include "regression/nlreg.hpp"

namespace rb {

namespace {

constexpr int kMaxTrials = 500;
constexpr double kConverged = 1e-12;
constexpr int kAiccParameters = 3;

struct Model {
  CurveModel kind;
  // The value at x and the two partial derivatives.
  void eval(double x, double p1, double p2, double& f, double& d1, double& d2) const {
    if (kind == CurveModel::Hyperbola) {
      const double q = 1.0 / (p2 + x);
      f = p1 * x * q;
      d1 = x * q;
      d2 = -f * q;
    } else {  // power
      const double u = std::pow(x, p2);
      f = p1 * u;
      d1 = u;
      d2 = f * std::log(x);
    }
  }
};

double sumOfSquares(const Model& m, std::span<const double> x, std::span<const double> y, double p1,
                    double p2) {
  double ss = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    double f = 0, d1 = 0, d2 = 0;
    m.eval(x[i], p1, p2, f, d1, d2);
    const double r = y[i] - f;
    ss += r * r;
  }
  return ss;
}

double aiccOf(double rss, std::size_t n) {
  const double nn = static_cast<double>(n);
  const double k = kAiccParameters;
  return nn * std::log(rss / nn) + 2.0 * k + 2.0 * k * (k + 1.0) / (nn - k - 1.0);
}

// The least-squares line of v on u over the points where both are finite: false with
// fewer than two distinct u.
bool line(const std::vector<double>& u, const std::vector<double>& v, double& a, double& b) {
  const std::size_t n = u.size();
  if (n < 2) return false;
  double su = 0, sv = 0;
  for (std::size_t i = 0; i < n; ++i) su += u[i], sv += v[i];
  const double mu = su / static_cast<double>(n), mv = sv / static_cast<double>(n);
  double suu = 0, suv = 0;
  for (std::size_t i = 0; i < n; ++i) {
    suu += (u[i] - mu) * (u[i] - mu);
    suv += (u[i] - mu) * (v[i] - mv);
  }
  if (!(suu > 0.0)) return false;
  b = suv / suu;
  a = mv - b * mu;
  return std::isfinite(a) && std::isfinite(b);
}

bool startOf(CurveModel kind, std::span<const double> x, std::span<const double> y, double& p1,
             double& p2) {
  std::vector<double> u, v;
  double ymax = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!(y[i] > 0.0) || !(x[i] > 0.0)) continue;
    ymax = std::max(ymax, y[i]);
    if (kind == CurveModel::Power) {
      u.push_back(std::log(x[i]));
      v.push_back(std::log(y[i]));
    } else {
      u.push_back(1.0 / x[i]);
      v.push_back(1.0 / y[i]);
    }
  }
  double a = 0, b = 0;
  if (!line(u, v, a, b)) return false;
  if (kind == CurveModel::Power) {
    p1 = std::exp(a);
    p2 = b;
  } else if (a > 0.0 && b > 0.0) {
    p1 = 1.0 / a;
    p2 = b / a;
  } else {
    p1 = 2.0 * ymax;
    p2 = x[x.size() / 2];
  }
  return std::isfinite(p1) && std::isfinite(p2);
}

ModelFit marquardt(CurveModel kind, std::span<const double> x, std::span<const double> y) {
  ModelFit r;
  r.model = kind;
  const Model m{kind};
  double p1 = 0, p2 = 0;
  if (!startOf(kind, x, y, p1, p2)) return r;
  double xmin = x[0];
  for (const double v : x) xmin = std::min(xmin, v);
  const auto admissible = [&](double q1, double q2) {
    return std::isfinite(q1) && std::isfinite(q2) && (kind != CurveModel::Hyperbola || q2 > -xmin);
  };
  if (!admissible(p1, p2)) return r;
  double ss = sumOfSquares(m, x, y, p1, p2);
  if (!std::isfinite(ss)) return r;
  double lambda = 1e-3;
  double a11 = 0, a12 = 0, a22 = 0;
  bool done = false;
  int trials = 0;
  while (!done && trials < kMaxTrials) {
    // The normal equations at the accepted parameters.
    double g1 = 0, g2 = 0;
    a11 = a12 = a22 = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      double f = 0, d1 = 0, d2 = 0;
      m.eval(x[i], p1, p2, f, d1, d2);
      const double res = y[i] - f;
      a11 += d1 * d1;
      a12 += d1 * d2;
      a22 += d2 * d2;
      g1 += d1 * res;
      g2 += d2 * res;
    }
    // Damped trials until one lowers the sum.
    for (;;) {
      if (++trials > kMaxTrials || lambda > 1e30) return r;
      const double b11 = a11 * (1.0 + lambda), b22 = a22 * (1.0 + lambda);
      const double det = b11 * b22 - a12 * a12;
      if (!(det != 0.0) || !std::isfinite(det)) {
        lambda *= 10.0;
        continue;
      }
      const double s1 = (g1 * b22 - g2 * a12) / det;
      const double s2 = (b11 * g2 - a12 * g1) / det;
      const double q1 = p1 + s1, q2 = p2 + s2;
      const double trial = admissible(q1, q2) ? sumOfSquares(m, x, y, q1, q2)
                                              : std::numeric_limits<double>::infinity();
      if (!(trial < ss)) {
        // No step lowers the sum even when all but stopped: the accepted point is the fit.
        if (std::fabs(s1) <= kConverged * std::fabs(p1) &&
            std::fabs(s2) <= kConverged * std::fabs(p2)) {
          done = true;
          break;
        }
        lambda *= 10.0;
        continue;
      }
      const bool small =
          ss - trial <= kConverged * ss || (std::fabs(s1) <= kConverged * std::fabs(p1) &&
                                            std::fabs(s2) <= kConverged * std::fabs(p2));
      p1 = q1;
      p2 = q2;
      ss = trial;
      lambda = std::max(lambda / 10.0, 1e-12);
      done = small;
      break;
    }
  }
  if (!done) return r;
  // The half-widths from the normal matrix at the fit.
  a11 = a12 = a22 = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    double f = 0, d1 = 0, d2 = 0;
    m.eval(x[i], p1, p2, f, d1, d2);
    a11 += d1 * d1;
    a12 += d1 * d2;
    a22 += d2 * d2;
  }
  const int df = static_cast<int>(x.size()) - 2;
  double t = 0.0;
  TCRIT(df, t);
  const double det = a11 * a22 - a12 * a12;
  const double s2 = ss / df;
  r.fitted = true;
  r.converged = true;
  r.iterations = trials;
  r.p1 = p1;
  r.p2 = p2;
  r.hw1 = std::sqrt(a22 / det * s2) * t;
  r.hw2 = std::sqrt(a11 / det * s2) * t;
  r.rss = ss;
  r.aicc = aiccOf(ss, x.size());
  if (kind == CurveModel::Hyperbola && p1 > 0.0 && p2 > 0.0) {
    r.asymptote = p1;
    r.n95 = 19.0 * p2;  // A n / (K + n) = 0.95 A
  }
  return r;
}

double exponentialRss(std::span<const double> x, std::span<const double> y, double A, double B) {
  double ss = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double r = y[i] - A * (1.0 - std::exp(-(x[i] * B)));
    ss += r * r;
  }
  return ss;
}

ModelFit exponential(std::span<const double> x, std::span<const double> y,
                     const GivenExponential* given) {
  ModelFit r;
  r.model = CurveModel::Exponential;
  double A = 0, B = 0, hw1 = 0, hw2 = 0;
  if (given) {
    A = given->A, B = given->B, hw1 = given->HW1, hw2 = given->HW2;
    r.iterations = given->iterations;
    r.converged = given->converged;
  } else {
    // The design's start: A the last mean, B solving the curve a quarter of the way along
    // (or earlier, where the mean there is not below A).
    const std::size_t k = y.size();
    A = y[k - 1];
    bool start = false;
    for (std::size_t m = std::max<std::size_t>(1, k / 4); m >= 1 && !start; --m) {
      if (!(y[m - 1] < A)) continue;
      const double b = -std::log(1.0 - y[m - 1] / A) / x[m - 1];
      if (std::isfinite(b) && b > 0.0) B = b, start = true;
    }
    if (!start) return r;
    const std::size_t n = x.size();
    std::vector<double> P{A, B}, HW(2), DER(2 * n), YHAT(n), WORK(n + 64);
    NullSink quiet;
    int IER = 0;
    NLREG(quiet, quiet, IER, 2, static_cast<int>(n), static_cast<int>(WORK.size()), 100, HW, DER,
          0.0, 0.0, 0.0, P, x, y, YHAT, WORK, &r.iterations);
    if (IER != 0) return r;
    A = P[0], B = P[1], hw1 = HW[0], hw2 = HW[1];
    r.converged = true;
  }
  if (!std::isfinite(A) || !std::isfinite(B)) return r;
  r.fitted = true;
  r.p1 = A;
  r.p2 = B;
  r.hw1 = hw1;
  r.hw2 = hw2;
  r.rss = exponentialRss(x, y, A, B);
  r.aicc = aiccOf(r.rss, x.size());
  if (B > 0.0) {
    r.asymptote = A;
    r.n95 = -std::log(0.05) / B;
  }
  return r;
}

}  // namespace

std::string_view modelName(CurveModel m) {
  switch (m) {
    case CurveModel::Exponential:
      return "exponential";
    case CurveModel::Hyperbola:
      return "hyperbola";
    case CurveModel::Power:
      return "power";
  }
  return "";
}

bool ModelChoice::exponentialMisses() const {
  const ModelFit& e = fit(CurveModel::Exponential);
  if (!e.fitted) return false;
  for (const ModelFit& f : fits)
    if (f.model != CurveModel::Exponential && f.fitted && f.aicc < e.aicc - AICC_CLEAR_MARGIN)
      return true;
  return false;
}

void chooseModel(ModelChoice& c) {
  c.best.reset();
  // The best asymptotic model (the exponential on a tie), then the power law unless the
  // asymptote wins by the margin.
  const ModelFit* asym = nullptr;
  for (int i = 0; i < 2; ++i) {
    const ModelFit& f = c.fits[static_cast<std::size_t>(i)];
    if (f.fitted && f.asymptote && (!asym || f.aicc < asym->aicc)) asym = &f;
  }
  const ModelFit& pw = c.fits[2];
  if (pw.fitted && (!asym || !(asym->aicc < pw.aicc - AICC_ASYMPTOTE_MARGIN)))
    c.best = CurveModel::Power;
  else if (asym)
    c.best = asym->model;
}

ModelChoice fitModels(std::span<const double> x, std::span<const double> y,
                      const GivenExponential* given) {
  ModelChoice c;
  for (int i = 0; i < CURVE_MODELS; ++i) c.fits[static_cast<std::size_t>(i)].model = CurveModel(i);
  const std::size_t n = std::min(x.size(), y.size());
  if (n < kAiccParameters + 2) return c;
  for (std::size_t i = 0; i < n; ++i)
    if (!(x[i] > 0.0) || !std::isfinite(y[i])) return c;
  x = x.first(n);
  y = y.first(n);
  c.fits[0] = exponential(x, y, given);
  c.fits[1] = marquardt(CurveModel::Hyperbola, x, y);
  c.fits[2] = marquardt(CurveModel::Power, x, y);
  chooseModel(c);
  return c;
}

}  // namespace rb
