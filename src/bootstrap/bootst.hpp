// The bootstrap of one location set: subsample areas at rising sample sizes, their
// statistics, and the fit of the area curve.
#pragma once

#include <span>
#include <string_view>

#include "bootstrap/engine.hpp"
#include "bootstrap/workspace.hpp"
#include "polygon/poly.hpp"
#include "random/draw.hpp"
#include "regression/nlreg.hpp"
#include "run/types.hpp"

namespace rb {

class RecordSink;
class SetReceiver;
struct StepResult;

// The routines the bootstrap calls. Normally the real ones; tests put counting or failing
// stand-ins in their place.
struct BootHooks {
  decltype(&DRAWIN) drawin = &DRAWIN;
  decltype(&DRAWEX) drawex = &DRAWEX;
  decltype(&POLY) poly = &POLY;
  decltype(&NLREG) nlreg = &NLREG;
};

// Every sample size of the set, the all-locations step and the curve fit, each result
// handed to the receiver (see engine.hpp for the order of its calls). The seeds in rs
// advance, continuing the run's one random sequence. The sample sizes are those of
// sampleSizes (bootstrap/sizes.hpp); w's arrays grow to the set. NBOOT above the area
// array, or a set above MAXPTS, ends the run abnormally.
// With drawn, the set's URAND samples are those drawn ahead (drawn.hpp), from the seeds in
// rs as they were drawn.
struct DrawnSet;
void BOOTST(const LOCSET& set, RUNSET& rs, Workspace& w, SetReceiver& rcv,
            const BootHooks& hooks = BootHooks{}, const DrawnSet* drawn = nullptr);

// Gathers the flagged locations (XY pairs north, east) into PTS and adds the subsample's
// area to the sums. Returns POLY's code, 0 or 1; anything above ends the run.
int ACCUM(RecordSink& con, int NPTS, int SAMSIZ, std::span<const bool> flags, const double* XY,
          double& area, MatView PTS, double& sum, double& sumsq, MatView WORK,
          decltype(&POLY) poly = &POLY);

// Positions (from 1) in the sorted areas of the percentile interval for K areas.
void pctPositions(int K, int& lower, int& upper);

// Estimate, standard error and intervals of one step from its K areas and their sums;
// Xk and Yk receive the sample size and the estimate. areas comes back sorted when K > 1;
// without `sorted` only the interval's bounds are picked out (the same values) and areas
// comes back in no particular order, which takes a fraction of the time.
StepResult STATLN(int K, int SAMSIZ, std::span<double> areas, double sum, double sumsq, double& Xk,
                  double& Yk, double CRIT, bool sorted = true);
// Ascending sort of the areas in place, by the same quicksort as the point sort.
void SORTAR(std::span<double> a);

}  // namespace rb
