// How one set's samples are drawn: a strategy chosen once, when the set begins, that the
// set's bootstrap (bootst.cpp) asks for every sample, one at a time or a sample size at a
// time through the pool.
//
// What every strategy guarantees:
//  1. The samples, and the seeds the run goes on with, are a pure function of the seeds at
//     the set's start, the set and the sample sizes: the same on every thread count and
//     whether a size is drawn one at a time or through the pool.
//  2. draw() called again for the same sample (its subsample had no polygon) gives the
//     next draw of that sample, never the same one again.
//  3. A size drawn through the pool is drawn, or published to be drawn by the pool's
//     threads, by drawStep() in rising order of steps; restoreAfter() puts the random
//     sequence back to where one sample of a step drawn ahead left it, so that the rest of
//     the set can go on one at a time as if nothing had been drawn ahead.
//  4. handOn() leaves the seeds for the next set however this set ends.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "bootstrap/bootst.hpp"
#include "bootstrap/workspace.hpp"
#include "console/term.hpp"
#include "parallel/pool.hpp"
#include "run/types.hpp"

namespace rb {

class RecordSink;

// Sample sizes drawn ahead of the one whose areas are being summed, at most.
inline constexpr int kDrawAhead = 4;

// What a strategy sees of the set being bootstrapped; all of it outlives the strategy.
struct DrawContext {
  const LOCSET& set;
  RUNSET& rs;
  Workspace& w;
  const BootHooks& hooks;
  const GatherPlan& plan;
  const std::vector<int>& sizes;  // the set's sample sizes, rising
  decltype(&POLY) poly;           // the polygon routine for the plan's gathers

  int sizeOf(long long step) const { return sizes[static_cast<std::size_t>(step)]; }
  // DRAWIN (the sample is flagged) or DRAWEX (the locations left out are unflagged).
  bool includes(int SAMSIZ) const { return SAMSIZ <= set.NPTS / 2; }
  MatView pts() const { return MatView{w.PTS.data(), static_cast<int>(w.PTS.size() / 2)}; }
  MatView work() const { return MatView{w.WORK.data(), static_cast<int>(w.WORK.size() / NCWORK)}; }
};

// One step of a stretch as drawStep left it.
struct StepDraw {
  int drawn = 0;   // samples drawn (all NBOOT unless the run ended in the draws)
  int offset = 0;  // the slot of the step's bank where its sample 0 lies
  std::optional<Termination> stopped;  // a draw ended the run
  std::exception_ptr failed;
};

class SampleDraws {
 public:
  virtual ~SampleDraws() = default;

  // Sample j (from 1) of SAMSIZ locations into flags, by location.
  virtual void draw(RecordSink& con, int SAMSIZ, int j, std::span<bool> flags) = 0;

  // Opens the pool for the steps first..steps-1 (of the set's sizes); stretch step s is
  // the set's step first + s.
  virtual void openStretch(BootPool& pool, long long first, long long steps) = 0;
  // Before the steps from drawnTo on are drawn while step st is summed: work any thread
  // may take ahead of them.
  virtual void postAhead(int /*st*/, int /*drawnTo*/) {}
  // All samples of stretch step s, drawn here or published for the pool's threads to draw.
  virtual void drawStep(int s, StepDraw& d) = 0;
  // Steps before `drawn` are drawn: where the next one starts is known.
  virtual void stepDrawn(int /*drawn*/) {}
  // The draws made ahead are dropped (the pool is closed): the random sequence back to
  // where sample j (from 0) of stretch step s left it. True when that sample's flags are to
  // be loaded back from the pool, false when draw() makes it again.
  virtual bool restoreAfter(int s, int j) = 0;

  // The seeds the run goes on with, once the set has ended however it ended.
  virtual void handOn() {}
};

// Whether the set is drawn by per-sample streams: sets above URANDPTS locations, smaller
// ones when the run asks, never by stand-in draw routines. Such a set's draws, and the seeds
// it hands on, depend on the seeds at its start alone: the sets after it need not wait for
// it.
bool drawnByStreams(const LOCSET& set, const RUNSET& rs, const BootHooks& hooks);
// The seeds a set drawn by per-sample streams hands on, however it ends, from those at its
// start (in rs, replaced).
void handOnStreams(RUNSET& rs);

// URAND over the locations, as the draw routines (or the stand-ins the hooks name) draw:
// one sample after another on the run's one random sequence (urand_draws.cpp).
std::unique_ptr<SampleDraws> urandDraws(const DrawContext& c);
// The 64-bit generator over the locations, a stream of its own for every sample, drawn
// by whichever thread evaluates it (stream_draws.cpp).
std::unique_ptr<SampleDraws> streamDraws(const DrawContext& c);

}  // namespace rb
