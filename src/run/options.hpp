// What a run takes beyond its saved defaults. Each face fills one RunOptions at its top,
// from its own sources (the command line from its options and RANGEBOOT_THREADS, the
// dialogue from RANGEBOOT_THREADS, the R and Python packages from their arguments), checks
// every value against settings/limits.hpp there, and hands it down; nothing below a face
// reads the environment or an option of its own.
//
// A new option of a run goes here, with its meaning and what its default leaves as before,
// and into applyTo when it replaces a saved setting.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "run/types.hpp"

namespace rb {

struct RunOptions {
  // Threads that compute the polygons: 0 for every processor the process may use
  // (parallel/threads.hpp), else 1 to kMaxThreads. The results are the same for every count.
  int threads = 0;
  // The sample sizes, in place of the saved defaults' every INCR-th size from INITSZ.
  std::optional<SizeSchedule> sizes;
  // The two seeds, in place of the saved defaults' (or the clock's).
  std::optional<std::pair<int, int>> seeds;
  // How sets of up to 500 fixes are drawn, in place of the program's generator (URAND);
  // larger sets are always drawn by per-sample streams.
  std::optional<DrawKind> draw;
  // How a repeated location is moved, in place of the smallest step (for reproducing results
  // stored from runs with the earlier 0.01 move).
  std::optional<RepeatMove> repeats;

  // The settings as this run uses them: the saved ones with what these options replace.
  void applyTo(RUNSET& rs) const {
    if (sizes) rs.SIZES = *sizes;
    if (draw) rs.DRAW = *draw;
    if (repeats) rs.REPEATS = *repeats;
    if (seeds) {
      rs.SEED1 = static_cast<std::int16_t>(seeds->first);
      rs.SEED2 = static_cast<std::int16_t>(seeds->second);
    }
  }
};

}  // namespace rb
