// The bootstrap of one location set as a computation: it hands every result to a receiver
// and writes nothing itself. The console program's receiver turns the results into report
// records and output-file rows; other receivers build tables or data frames from the same
// calls.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regression/models.hpp"
#include "run/types.hpp"

namespace rb {

class RecordSink;

// One sample size, or the step of all locations (K = 1).
struct StepResult {
  int SAMSIZ = 0;
  int K = 0;  // areas behind the step: NBOOT, or 1 for all locations
  double est = 0, se = 0;
  double nlo = 0, nhi = 0;    // normal interval, estimate -/+ CRIT x standard error
  double plo = 0, phi = 0;    // percentile interval
  double sum = 0, sumsq = 0;  // exactly as the areas were added, in drawing order
};

// The fitted curve A (1 - exp(-B n)).
struct FitResult {
  double A = 0, B = 0;
  double HW1 = 0, HW2 = 0;  // 95% half-widths of A and B
  int IER = 0;              // 0 converged, 1 stopped at the iteration limit
  int iterations = 0;
  int MAXIT = 0;
  // ln 20 / B and 0.95 A; absent when B is not positive (no asymptote).
  std::optional<double> n95, area95;
};

// The fit as the curve models take it when it is already made: only scored.
inline GivenExponential givenExponential(const FitResult& f) {
  return GivenExponential{f.A, f.B, f.HW1, f.HW2, f.iterations, f.IER == 0};
}

// What one set's bootstrap handed on, for work done for the set on the thread that
// bootstrapped it (SetReceiver::prepare).
struct SetOutcome {
  std::vector<double> sizes, means;  // of every sampleSize, in order, all locations last
  std::optional<FitResult> fit;      // the fitted curve, when fit was called
  bool fitSkipped = false;
  bool failed = false;  // setFailed was called: none of the results stand
};
using SetWork = std::function<void(const SetOutcome&)>;

// Calls arrive in this order: beginSet; announce and samplesDrawn as the console program
// shows its progress, sampleSize once per sample size in rising order and once for all
// locations; then fit or fitSkipped, or setFailed instead when the set cannot be finished;
// endSet. checkpoint is called between sample sizes and may throw to stop the run there.
class SetReceiver {
 public:
  virtual ~SetReceiver() = default;
  // Where the regression's iteration table and the messages of a stop go.
  virtual RecordSink& console() = 0;
  // Where the matrix routines' messages go (the report, in the console program).
  virtual RecordSink& messages() = 0;

  virtual void beginSet(const LOCSET&) {}
  virtual void announce(const LOCSET&, int /*SAMSIZ*/) {}
  virtual void samplesDrawn(const LOCSET&, int /*j*/) {}
  virtual void sampleSize(const LOCSET& set, const StepResult& r) = 0;
  virtual void fit(const LOCSET& set, const FitResult& f) = 0;
  // The curve is not fitted; note is the report's record saying why.
  virtual void fitSkipped(const LOCSET& set, std::string_view note) = 0;
  // The set cannot be finished (its polygons keep failing): message holds the console
  // records that say so. Its results so far are not results of the set.
  virtual void setFailed(const LOCSET& set, const std::vector<std::string>& message) = 0;
  virtual void endSet(const LOCSET&) {}
  virtual void checkpoint() {}
  // For a set bootstrapped on a thread of its own (bootstrap/lanes.hpp), on this receiver's
  // thread before the set starts: work the receiver wants done for the set on that thread
  // once its bootstrap is done, with the set as its calls will name it (the same object)
  // and what the bootstrap handed on. The work runs while other sets' calls arrive here and
  // may touch only what it owns; the receiver keeps what it makes until the set's calls.
  // Should the work not be done, the calls come all the same. None by default.
  virtual SetWork prepare(const LOCSET&) { return {}; }
};

// Notes of a curve that is not fitted, or fitted without an asymptote.
inline constexpr std::string_view NOTE_FEW_SIZES = "0TOO FEW SAMPLE SIZES TO FIT THE CURVE";
inline constexpr std::string_view NOTE_ON_A_LINE =
    "0ALL LOCATIONS LIE ON ONE LINE: THEIR AREAS ARE ROUNDING, THE CURVE IS NOT FITTED";
inline constexpr std::string_view NOTE_NO_AREA =
    "0THE POLYGON OF ALL LOCATIONS FAILED: NO AREA, THE CURVE IS NOT FITTED";
inline constexpr std::string_view NOTE_NO_START =
    "0NO VALID START VALUE FOR B FROM THE MEAN AREAS: THE CURVE IS NOT FITTED";
inline constexpr std::string_view NOTE_ZERO_COLUMN =
    "0DIVISION BY ZERO IN SCALER: THE CURVE CANNOT BE FITTED FROM ITS START VALUES";
inline constexpr std::string_view NOTE_NO_ASYMPTOTE =
    "0B IS NOT POSITIVE: THE FITTED CURVE HAS NO ASYMPTOTE AND NO SAMPLE SIZE AT 95%";
inline constexpr std::string_view NOTE_POLY_LOOPING =
    "0POLY LOOPING ON ERROR 1: THE POLYGONS OF THIS SET FAIL, IT IS NOT ESTIMATED";
inline constexpr std::string_view NOTE_NOT_LEVELLED =
    "0THE AREA OF ALL LOCATIONS IS ABOVE THE INDEX'S INTERVAL: THE CURVE HAS NOT LEVELLED OFF AS "
    "FITTED";

// The two verdicts on tracking time a fitted curve gives. They answer different questions
// and may disagree: the first says the curve needs more fixes than were taken to reach 95%
// of its index; the second that the polygon of all fixes is already larger than the index's
// interval allows, so the fitted curve understates what was seen. Neither is given for a
// curve without an asymptote (no sample size at 95%).
struct TrackingVerdicts {
  bool n95AboveFixes = false;      // "95% SAMPLE SIZE ABOVE THE FIXES"
  bool areaAllAboveIndex = false;  // "AREA OF ALL FIXES ABOVE THE INDEX'S INTERVAL"
};
inline TrackingVerdicts trackingVerdicts(const FitResult& f, int fixes,
                                         const std::optional<double>& areaAll) {
  TrackingVerdicts v;
  if (!f.n95) return v;
  v.n95AboveFixes = *f.n95 > fixes;
  v.areaAllAboveIndex = areaAll && *areaAll > f.A + f.HW1;
  return v;
}
inline constexpr std::string_view VERDICT_N95_ABOVE_FIXES = "95% SAMPLE SIZE ABOVE THE FIXES";
inline constexpr std::string_view VERDICT_AREA_ABOVE_INDEX =
    "AREA OF ALL FIXES ABOVE THE INDEX'S INTERVAL";

}  // namespace rb
