// What the curves say about tracking time: the three models on the consecutive-days curve
// and on the bootstrap's, and the verdicts in words.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "days/days.hpp"
#include "regression/models.hpp"

namespace rb {

inline constexpr std::string_view VERDICT_NOT_SETTLED = "NOT SETTLED: AREA STILL GROWING WITH TIME";
inline constexpr std::string_view VERDICT_MISSES_MEANS = "THE FITTED CURVE MISSES THE MEANS";

// NOT SETTLED needs the power law best and its exponent at least this. The hull of a random
// walk grows about in proportion to time (z about 1); that of an animal pulled hard to its
// centre grows too, since the hull of any track without a wall keeps taking in its rare
// far excursions, but slowly (z about 0.2): that animal has settled.
inline constexpr double NOT_SETTLED_MIN_EXPONENT = 0.5;

// The answer of the consecutive-days curve.
struct DaysAnswer {
  DaysCurve curve;
  ModelChoice models;  // fitted to (w, mean) for w = 1 .. S when the curve is enough()
  enum class Verdict { None, NotSettled, LongEnough, TooShort } verdict = Verdict::None;
  long long n95Days = 0;  // the verdict's asymptotic model's n at 95%, rounded up to whole days
  double exponent = 0;    // the power law's z, when it is best
  // With the power law best but its exponent below NOT_SETTLED_MIN_EXPONENT: the asymptotic
  // model (the better by AICc) whose 95% point gives the verdict.
  std::optional<CurveModel> slowGrowthBy;
};

// The curve of the set, its models and its verdict.
DaysAnswer answerDays(const LOCSET& set);

// The models on the bootstrap's curve (its sample sizes and mean areas, the all-fixes step
// last), the design's exponential as given (or none when the curve was not fitted).
ModelChoice fixesModels(std::span<const double> sizes, std::span<const double> means,
                        const GivenExponential* design);

// "TRACKED LONG ENOUGH: 95% OF THE AREA IN 12 DAYS OF 60" and the others; empty for none.
std::string verdictText(const DaysAnswer& a);

// The report's notes, after the design's lines of the set: the curve's floors, its models
// and its verdict; then, for the bootstrap's curve, whether the fitted curve misses the
// means. Records of at most 80 columns, carriage control first.
std::vector<std::string> timeNotes(const DaysAnswer& a, const ModelChoice* fixes);

// The columns of a curve's three models in the tables, prefixed there by the curve
// ("fixes_", "days_"), and then the best model's name ("best"): exponential a, its
// interval, b, n95, AICc; hyperbola a, its interval, k, n95, AICc; power c, z, AICc.
inline constexpr std::array<std::string_view, 15> MODEL_COLUMNS = {
    "exp_a",    "exp_a_low", "exp_a_high", "exp_b",      "exp_n95",
    "exp_aicc", "hyp_a",     "hyp_a_low",  "hyp_a_high", "hyp_k",
    "hyp_n95",  "hyp_aicc",  "pow_c",      "pow_z",      "pow_aicc"};
// Their values, NaN where a model is not fitted or the value does not exist (no model at
// all: every one NaN).
std::array<double, 15> modelNumbers(const ModelChoice* c);

// The name of a model as the notes write it ("EXPONENTIAL", "HYPERBOLA", "POWER LAW").
std::string_view modelWord(CurveModel m);

}  // namespace rb
