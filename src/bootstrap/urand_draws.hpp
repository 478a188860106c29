// The draws of URAND over a set's locations (sets of up to URANDPTS locations, and any set
// drawn by stand-in draw routines). Every draw continues the run's one random sequence, so
// a sample size's draws are made by this thread, in order, while the pool's threads
// evaluate the sizes before; the seeds in the run settings always stand where the last
// sample the set has used left them.
//
// Three ways to draw a size through the pool, chosen once per stretch:
//  - stand-in routines: each sample drawn by them into flags and stored in the pool, the
//    seeds after it kept per slot;
//  - the real routines: the samples split from the stream of candidates (parallel/chain),
//    which the pool's threads make ahead of this thread (the ring);
//  - the real routines on many threads: the later sizes of the stretch split ahead from
//    guessed starts on any thread, and stitched here to the true split (splitahead.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "bootstrap/draws.hpp"
#include "parallel/chain.hpp"

namespace rb {

class UrandDraws final : public SampleDraws {
 public:
  explicit UrandDraws(const DrawContext& c) : c_(c) {}

  void draw(RecordSink& con, int SAMSIZ, int j, std::span<bool> flags) override;
  void openStretch(BootPool& pool, long long first, long long steps) override;
  void postAhead(int st, int drawnTo) override;
  void drawStep(int s, StepDraw& d) override;
  void stepDrawn(int drawn) override;
  bool restoreAfter(int s, int j) override;

 private:
  // Threads from which the sizes of a chained stretch are split ahead (measured: below it,
  // a set of 500 locations is drawn faster by this thread alone from candidates made ahead,
  // above it split ahead; sets of 50 gain from splitting ahead at 8 threads already).
  static constexpr int kAheadThreads = 8;

  int sizeOf(int t) const { return c_.sizeOf(stretch_ + t); }
  // Locations a draw of step t of the stretch marks: the sample, or those left out.
  int picksOf(int t) const {
    const int SAMSIZ = sizeOf(t);
    return c_.includes(SAMSIZ) ? SAMSIZ : c_.set.NPTS - SAMSIZ;
  }
  void drawOne(RecordSink& con, int SAMSIZ, std::span<bool> flags);
  void drawStored(int s, int SAMSIZ, StepDraw& d);
  void drawChained(int s, int SAMSIZ, StepDraw& d);
  [[noreturn]] void ranAway(long long pos);

  // The split-ahead service (splitahead.cpp).
  bool splitsAhead(int t) const { return t > 0 && picksOf(t) > 0; }
  void postSplit(int t, int drawnTo);
  void stitchStep(int s, int SAMSIZ, StepDraw& d);
  void place(int s, int off, int count);
  void splitOn(int s, int off, int picks, bool include, StepDraw& d);

  const DrawContext& c_;
  BootPool* pool_ = nullptr;
  long long stretch_ = 0;  // the pool's stretch begins at this step of the set
  int nsteps_ = 0;
  // The seeds after each draw of the pool's stretch, per bank, when drawn by stand-in
  // routines.
  std::vector<std::pair<std::int16_t, std::int16_t>> seeds_{};
  // With the real draw routines the draws of the pool's stretch come from the stream of
  // candidates (chain); the pool keeps the candidates used up after each draw. The first
  // size of the stretch is split here one sample at a time; with kAheadThreads or more the
  // others are split ahead on the pool's threads and checked here (stitch).
  bool chained_ = false;
  bool ahead_ = false;
  ChainCursor cursor_{};
  long long nextStart_ = 0;             // where the next size to be drawn begins in the stream
  std::vector<double> stepDeviates_{};  // the deviates each size of the stretch takes, about
  std::vector<std::uint64_t> side_{};   // samples split here before they meet the split ahead
  std::vector<long long> sideEnds_{};
  Workspace::SplitRoom room_{};  // the workspace's, made consistent
  int posted_ = 1;               // steps whose splits are posted (the first is drawn here)
  // The slot of each bank's step where its sample 0 lies.
  std::array<int, BANKS> offset_{};
};

}  // namespace rb
