// The engine for callers that hold their data in columns: the R and Python packages. Their
// vectors become the program's location sets, formed as its reader forms them (its own set
// test and duplicate nudge), each set goes through the one bootstrap the program runs, and
// what the bootstrap hands over is kept in columns named as the command line's tables name
// them. No result is computed here, and nothing here knows R or Python: the packages'
// glue converts their vectors to `ColumnInput` and `Columns` back to data frames.
//
// Errors: bad input throws `ColumnError` (a std::invalid_argument naming the row and the
// value); a stop of the engine throws std::runtime_error with the report's reason. An
// exception thrown by the checkpoint (an interrupt) passes through unchanged; the
// bootstrap's threads are joined on the way.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/types.hpp"

namespace rb::columns {

// An integer that has no value (R's NA_integer_ is this value too).
inline constexpr int NO_INT = std::numeric_limits<int>::min();

class ColumnError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The locations in file order. Consecutive rows of equal `id` (and, by date, of one period)
// form a set, as in the program's reading. Dates are month, day, year per row, or all three
// empty.
// With a `unit` ("m2", "ha", "km2"), north and east are metres of a projected system, each
// divided by 1, 100 or 1000 (run/units.hpp) as the program divides the digits of a file of
// whole metres with 0, 2 or 3 implied decimals, so that the areas come out in that unit and
// equal the program's bit for bit. Without one they are taken as given, and the areas are
// in the square of their unit.
struct ColumnInput {
  std::vector<int> id;
  std::vector<int> month, day, year;
  std::vector<double> north, east;
  std::string unit;
};

// Whether the coordinates look like longitude (east) and latitude (north) rather than
// projected metres: every east within +-180, every north within +-90, and each spread over
// less than LONLAT_SPREAD. runColumns refuses such coordinates given with a unit, naming
// the ways to project them; without one the packages warn.
bool looksLikeLonLat(const std::vector<double>& north, const std::vector<double>& east);

// The settings as the packages pass them, checked by their own code against the limits of
// the program's settings menu.
struct ColumnSettings {
  int minpts = 10, initsz = 3, incr = 1, nboot = 1000, maxit = 100;
  double crit = 2.0;
  std::vector<int> periods;   // empty, or the period of each month from January (by date)
  std::vector<double> start;  // empty, or the start values of A and B
  std::vector<int> seeds;     // empty (from the clock, as the program takes them), or two
  // The sample sizes, as the command line's --sizes takes them: both empty for every
  // incr-th size from initsz (the settings' terms); `sizes` "log:M" for M sizes spaced
  // evenly on a log scale from initsz to a set's locations - 1; or `sizeList` the sizes
  // themselves, each from 3 to capacity() (a set draws those below its locations).
  std::string sizes;
  std::vector<int> sizeList;
  // Sets of up to 500 locations drawn by per-sample streams, as larger ones always are.
  bool streams = false;
  // How a location that repeats one before it in its set is moved (run/types.hpp).
  RepeatMove repeats = RepeatMove::Smallest;
};

// The run settings of `s`: the one place where the packages' settings become the engine's.
// A schedule of sample sizes the command line would refuse throws ColumnError naming
// `sizes` and the value.
RUNSET runSettings(const ColumnSettings& s);

// The largest set the engine takes.
int capacity();

// The set of `in` that begins at row i (from 0), formed as the program's reader forms it
// (its set test and duplicate nudge); returns the row after it. The shape of `in` is checked
// at row 0 (ColumnError).
std::size_t formLocationSet(const ColumnInput& in, std::size_t i, const RUNSET& rs, LOCSET& s);

// One row per set formed, estimated or skipped (fewer than MINPTS locations).
struct SetColumns {
  std::vector<int> firstRow;  // from 1
  std::vector<int> fixes;
  std::vector<int> analysed;  // 1 when the set was bootstrapped
};

// One row per sample size, and one for all locations (sample size = fixes), of every set
// bootstrapped; `set` counts the sets formed, from 1. A set that failed keeps no rows here.
struct StepColumns {
  std::vector<int> set, sample_size;
  std::vector<double> estimate, std_err, x_low, x_high, y_low, y_high;
};

// One row per set bootstrapped. Doubles without a value are NaN, integers NO_INT; the two
// verdicts are 1, 0 or NO_INT where there is no 95% sample size. `status` takes the tables'
// words: "converged", "limit", or "skipped: " and the report's reason; `note` is the
// report's note on the fit, or empty.
struct FitColumns {
  std::vector<int> set, fixes, iterations;
  std::vector<double> area_all, index, index_low, index_high, b, b_low, b_high, n95, area_at_n95;
  std::vector<int> n95_above_fixes, area_all_above_index;
  std::vector<std::string> status, note;
  // The curves of tracking time, the fits table's last columns: `time_models` holds the
  // fixes_ and then the days_ columns of MODEL_COLUMNS (days/verdict.hpp), a vector each;
  // the best model of each curve and the verdict are empty where there is none;
  // misses_means is 1, 0 or NO_INT (no design's fit); the days NO_INT without dates.
  std::vector<std::vector<double>> time_models;
  std::vector<std::string> fixes_best, days_best, time_verdict;
  std::vector<int> misses_means, days_with_fixes, span_days;
};

struct Columns {
  SetColumns sets;
  StepColumns steps;
  FitColumns fits;
  std::int16_t seedsStart[2] = {0, 0};
};

// Forms the sets of `in` and bootstraps every one of at least rs.MINPTS locations. The
// seeds in rs advance, continuing the random sequence. `threads` as in Workspace;
// `checkpoint` is called between sample sizes and may throw to stop the run there.
Columns runColumns(const ColumnInput& in, RUNSET& rs, int threads,
                   const std::function<void()>& checkpoint);

}  // namespace rb::columns
