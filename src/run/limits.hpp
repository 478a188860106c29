// The limits of every setting, written once: the menu refuses a value outside them, the
// saved-defaults loader a file that holds one, the command line an option, and the R and
// Python packages an argument (they read this table through their engine's limits()). Each
// bound is what the setting's columns in the settings page and the saved-defaults file can
// hold, or what the engine can do, so that every value one face accepts every other takes
// and saves too.
//
// A new setting or option gets its line here, and its face checks it against that line.
#pragma once

#include <array>
#include <string_view>

#include "run/types.hpp"

namespace rb::limits {

// A whole number from lo to hi, both included.
struct Whole {
  int lo;
  int hi;
  constexpr bool holds(long long v) const { return v >= lo && v <= hi; }
};

inline constexpr Whole MINPTS{3, MAXMIN};     // locations a set needs (3 columns)
inline constexpr Whole INITSZ{3, 999};        // the first sample size (3 columns)
inline constexpr Whole INCR{1, 999};          // the step between sample sizes (3 columns)
inline constexpr Whole NBOOT{1, MAXBOOT};     // bootstrap samples per sample size
inline constexpr Whole PERIOD{1, 12};         // the period of a month, by date
inline constexpr Whole SEED{1, 32767};        // each of the generator's two seeds
inline constexpr Whole MAXIT{2, 99999};       // regression iterations (5 columns)
inline constexpr Whole THREADS{1, 256};       // threads that compute the polygons (0: every core)
inline constexpr Whole SIZE{3, MAXPTS};       // a sample size the command line or a package lists
inline constexpr Whole LOG_SIZES{2, MAXPTS};  // M of the schedule log:M
// The critical value is above 0 and below this: from here on it cannot be shown in fixed
// point in its 6 columns.
inline constexpr double CRIT_BELOW = 9999.95;

// The whole-number limits by the packages' argument names, in the order of the settings
// page. The packages' minpts takes up to MAXPTS: they save no defaults, so the 3 columns of
// MINPTS do not bound it.
struct Named {
  std::string_view name;
  Whole range;
};
inline constexpr std::array<Named, 10> kWhole{{{"minpts", MINPTS},
                                               {"initsz", INITSZ},
                                               {"incr", INCR},
                                               {"nboot", NBOOT},
                                               {"periods", PERIOD},
                                               {"seeds", SEED},
                                               {"maxit", MAXIT},
                                               {"threads", THREADS},
                                               {"sizes", SIZE},
                                               {"log_sizes", LOG_SIZES}}};

}  // namespace rb::limits
