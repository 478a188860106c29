// The consecutive-days curve for callers that hold their data in columns: the sets formed
// as for the bootstrap, each set's curve, models and verdict in columns named as the command
// line's --days table and its fits table name theirs. No result is computed here.
#pragma once

#include <string>
#include <vector>

#include "columns/columns.hpp"

namespace rb::columns {

// One row per set with dates and window length w; `set` counts the sets formed, from 1.
struct DayRows {
  std::vector<int> set, w, windows;
  std::vector<double> mean, sd, min, max;  // sd NaN for a single window
};

// One row per set formed. The dates are month, day, year of the earliest and latest fix
// (NO_INT without dates); `models` holds the days_ columns of the fits table in their order
// (MODEL_COLUMNS of days/verdict.hpp), a vector each; `best` and `time_verdict` are empty
// where there is none; `notes` the report's notes on the set's curve, joined by line ends.
struct DaySets {
  std::vector<int> set, first_row, fixes, days_with_fixes, span_days;
  std::vector<int> first_month, first_day, first_year, last_month, last_day, last_year;
  std::vector<std::vector<double>> models;
  std::vector<std::string> best, time_verdict, notes;
};

struct DaysColumns {
  DayRows rows;
  DaySets sets;
};

// The curve of every set of `in` (whatever its number of locations): no random numbers.
DaysColumns runDays(const ColumnInput& in, const RUNSET& rs);

}  // namespace rb::columns
