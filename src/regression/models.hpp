// Three models of area against effort, fitted to the same points and compared by AICc:
// the exponential A (1 - e^(-B n)) of the index, the hyperbola A n / (K + n) and the power
// law c n^z (which has no asymptote).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace rb {

enum class CurveModel { Exponential = 0, Hyperbola = 1, Power = 2 };
inline constexpr int CURVE_MODELS = 3;

// The models' names in the tables ("exponential", "hyperbola", "power").
std::string_view modelName(CurveModel m);

// The margins the choice of a model uses, in AICc units (docs/days.md argues them).
// A model is best when its AICc is the lowest, except that an asymptotic model must beat
// the power law by more than this to be preferred to it: an asymptote, and with it a claim
// that tracking was long enough, has to be earned by the data.
inline constexpr double AICC_ASYMPTOTE_MARGIN = 2.0;
// The design's exponential "misses the means" when another model beats it by more than
// this: a difference that leaves the exponential essentially no support.
inline constexpr double AICC_CLEAR_MARGIN = 10.0;

// One model's least-squares fit.
struct ModelFit {
  CurveModel model = CurveModel::Exponential;
  bool fitted = false;
  double p1 = 0, p2 = 0;    // exponential A, B; hyperbola A, K; power c, z
  double hw1 = 0, hw2 = 0;  // 95% half-widths (Student t on n - 2 degrees of freedom)
  double rss = 0;           // residual sum of squares, added in point order
  double aicc = 0;          // n ln(rss / n) + 2k + 2k(k + 1) / (n - k - 1), k = 3
  int iterations = 0;
  bool converged = false;
  // Asymptotic models with a positive rate: the asymptote and the n at 95% of it.
  std::optional<double> asymptote, n95;
};

// The design's fit when it is already made (the bootstrap's): its parameters are taken as
// they stand and only scored.
struct GivenExponential {
  double A = 0, B = 0, HW1 = 0, HW2 = 0;
  int iterations = 0;
  bool converged = false;
};

struct ModelChoice {
  std::array<ModelFit, CURVE_MODELS> fits;
  std::optional<CurveModel> best;  // none when no model could be fitted
  const ModelFit& fit(CurveModel m) const { return fits[static_cast<std::size_t>(m)]; }
  // Another model beats the exponential by more than AICC_CLEAR_MARGIN.
  bool exponentialMisses() const;
};

// Fits the three models to the points (x, y), x > 0, in the order given: at least five
// points (AICc needs n - k - 1 > 0), else nothing is fitted. With `given`, the exponential
// is the given fit, scored; without, it is fitted here by the design's solver (NLREG) from
// the design's start (A the last y, B solved a quarter of the way along). Deterministic:
// the same points give the same bits.
ModelChoice fitModels(std::span<const double> x, std::span<const double> y,
                      const GivenExponential* given = nullptr);

// Sets c.best from the models fitted: the lowest AICc among the asymptotic models with an
// asymptote (the exponential on a tie), unless the power law is fitted and that model does
// not beat it by more than AICC_ASYMPTOTE_MARGIN.
void chooseModel(ModelChoice& c);

}  // namespace rb
