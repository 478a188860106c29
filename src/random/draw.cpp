#include "random/draw.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include "console/console.hpp"
#include "console/term.hpp"
#include "random/random.hpp"

namespace rb {

namespace {

// Flips `picks` distinct flags among 1 to NPTS from !mark to mark, one deviate per
// attempt. A location already flipped is drawn again; the attempts of one pick are
// bounded so that a generator stuck away from the last free locations ends the run
// instead of hanging it.
void pickFlags(RecordSink& con, std::int16_t& SEED1, std::int16_t& SEED2, int NPTS, int picks,
               std::span<bool> flags, bool mark) {
  const long long limit = static_cast<long long>(NPTS) * NPTS;
  // The deviate times NPTS needs at most 24 + 14 significant bits: exact in double, so
  // truncation gives the same index on every machine.
  const double n = static_cast<double>(NPTS);
  bool* const f = flags.data();
  for (int k = 0; k < picks; ++k) {
    long long rejected = 0;
    for (;;) {
      // Location i + 1: flag i of the 0-based span.
      const int i = static_cast<int>(static_cast<double>(URAND(SEED1, SEED2)) * n);
      if (f[i] != mark) {
        f[i] = mark;
        break;
      }
      if (++rejected > limit) {
        ABTERM(con, freeFormat({"EXCESS LOOPING WHILE DRAWING SAMPLE"}));
      }
    }
  }
}

}  // namespace

void DRAWIN(RecordSink& con, std::int16_t& SEED1, std::int16_t& SEED2, int NPTS, int SAMSIZ,
            std::span<bool> flags) {
  std::fill_n(flags.begin(), NPTS, false);
  pickFlags(con, SEED1, SEED2, NPTS, SAMSIZ, flags, true);
}

void DRAWEX(RecordSink& con, std::int16_t& SEED1, std::int16_t& SEED2, int NPTS, int SAMSIZ,
            std::span<bool> flags) {
  std::fill_n(flags.begin(), NPTS, true);
  pickFlags(con, SEED1, SEED2, NPTS, NPTS - SAMSIZ, flags, false);
}

}  // namespace rb
