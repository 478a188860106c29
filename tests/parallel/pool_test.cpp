// The pool of a workspace lives through every set of a run: many sets of every kind one
// after another, runs of them stopped between sample sizes, and the pool left as such a
// stop leaves it, must give the same sums and seeds as the one-at-a-time path without it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bootstrap/bootst.hpp"
#include "bootstrap/engine.hpp"
#include "console/sink.hpp"
#include "console/term.hpp"
#include "polygon/poly.hpp"
#include "run/types.hpp"

namespace {

struct Stop {};

// Keeps the sums of every sample size; its checkpoint stops the run at the stopAt-th call.
struct Keep : rb::SetReceiver {
  rb::NullSink quiet;
  std::vector<std::uint64_t> sums;
  int checkpoints = 0, stopAt = -1;
  rb::RecordSink& console() override { return quiet; }
  rb::RecordSink& messages() override { return quiet; }
  void sampleSize(const rb::LOCSET&, const rb::StepResult& r) override {
    sums.push_back(std::bit_cast<std::uint64_t>(r.sum));
    sums.push_back(std::bit_cast<std::uint64_t>(r.sumsq));
    sums.push_back(std::bit_cast<std::uint64_t>(r.plo));
    sums.push_back(std::bit_cast<std::uint64_t>(r.phi));
  }
  void fit(const rb::LOCSET&, const rb::FitResult&) override {}
  void fitSkipped(const rb::LOCSET&, std::string_view) override {}
  void setFailed(const rb::LOCSET&, const std::vector<std::string>&) override {}
  void checkpoint() override {
    if (++checkpoints == stopAt) throw Stop{};
  }
};

// Set k of the run: sizes from 5 to 70 fixes, every fourth with up to three fixes that
// repeat the one before (its smallest sizes then go one at a time, the others through
// the pool; no sample of five has fewer than three distinct points).
rb::LOCSET setOf(int k) {
  rb::LOCSET set;
  set.ID = k + 1;
  set.resize(5 + (k * 37) % 66);
  set.PERTXT = " 3/ 5/89 -  4/12/89";
  std::mt19937 g(static_cast<unsigned>(k));
  std::normal_distribution<double> d(0.0, 500.0);
  for (int i = 0; i < set.NPTS; ++i) {
    const auto at = static_cast<std::size_t>(2 * i);
    const bool repeat = k % 4 == 3 && i % 5 == 4 && i < 15;
    set.XY[at] = repeat ? set.XY[at - 2] : static_cast<double>(4500000.0 + d(g));
    set.XY[at + 1] = repeat ? set.XY[at - 1] : static_cast<double>(600000.0 + d(g));
  }
  return set;
}

// The sums of sets 0..39 and the seeds after each, on one workspace; the sets named in
// stops are stopped at their stop-th checkpoint, and the run goes on with the next set
// from the seeds the stop left.
std::vector<std::uint64_t> runSets(int threads, int nboot, const rb::BootHooks& hooks,
                                   const std::vector<std::pair<int, int>>& stops) {
  auto w = std::make_unique<rb::Workspace>();
  w->threads = threads;
  rb::RUNSET rs;
  rs.NBOOT = nboot;
  rs.INITSZ = 5;
  rs.INCR = 1;
  rs.SEED1 = 321;
  rs.SEED2 = -9;
  Keep keep;
  std::vector<std::uint64_t> seeds;
  for (int k = 0; k < 40; ++k) {
    keep.checkpoints = 0;
    keep.stopAt = -1;
    for (const auto& [set, at] : stops)
      if (set == k) keep.stopAt = at;
    try {
      rb::BOOTST(setOf(k), rs, *w, keep, hooks);
    } catch (const Stop&) {
      keep.sums.push_back(0xDEADu);
    } catch (const rb::Termination& t) {
      ADD_FAILURE() << "set " << k << " ended the run: " << (t.reason.empty() ? "" : t.reason[0]);
      break;
    }
    seeds.push_back(static_cast<std::uint16_t>(rs.SEED1) * 65536u +
                    static_cast<std::uint16_t>(rs.SEED2));
  }
  keep.sums.insert(keep.sums.end(), seeds.begin(), seeds.end());
  return keep.sums;
}

TEST(ParallelPool, ManySetsOnOneWorkspaceAsOneAtATime) {
  rb::BootHooks plain;
  plain.poly = &rb::polyChain;  // the locations in their own order: no pool at all
  // Stopped at the first checkpoint of a set, in the middle of the sizes drawn ahead,
  // and at its last sample size.
  const std::vector<std::pair<int, int>> stops = {{2, 1}, {9, 6}, {10, 2}, {21, 3}, {33, 30}};
  // Sizes of two samples, and of 57, whose last chunk is short of a whole one.
  for (const int nboot : {2, 57}) {
    SCOPED_TRACE(nboot);
    const auto want = runSets(1, nboot, plain, stops);
    // Two and four threads draw from candidates made ahead, eight split the sizes ahead.
    for (const int threads : {1, 2, 4, 8, 0}) {
      SCOPED_TRACE(threads);
      EXPECT_EQ(runSets(threads, nboot, rb::BootHooks{}, stops), want);
    }
  }
}

// Every call the receiver gets, in order.
struct Calls : rb::SetReceiver {
  rb::NullSink quiet;
  std::vector<std::string> log;
  rb::RecordSink& console() override { return quiet; }
  rb::RecordSink& messages() override { return quiet; }
  void announce(const rb::LOCSET&, int n) override { log.push_back("size " + std::to_string(n)); }
  void samplesDrawn(const rb::LOCSET&, int j) override { log.push_back(std::to_string(j)); }
  void sampleSize(const rb::LOCSET&, const rb::StepResult& r) override {
    log.push_back("sum " + std::to_string(std::bit_cast<std::uint64_t>(r.sum)));
  }
  void fit(const rb::LOCSET&, const rb::FitResult&) override { log.push_back("fit"); }
  void fitSkipped(const rb::LOCSET&, std::string_view) override { log.push_back("no fit"); }
  void setFailed(const rb::LOCSET&, const std::vector<std::string>&) override {
    log.push_back("failed");
  }
  void checkpoint() override { log.push_back("checkpoint"); }
};

// On a grid three locations are often in a line: a size of three drawn ahead goes back to
// one at a time from such a sample. The receiver must see that size, and every other, as
// one at a time would show it, its checkpoint included.
TEST(ParallelPool, ASizeThatGoesBackToOneAtATimeShowsAsOneAtATime) {
  rb::LOCSET set;
  set.ID = 1;
  set.resize(30);
  set.PERTXT = " 3/ 5/89 -  4/12/89";
  for (int i = 0; i < set.NPTS; ++i) {
    set.XY[static_cast<std::size_t>(2 * i)] = static_cast<double>(4500000 + 10 * (i % 6));
    set.XY[static_cast<std::size_t>(2 * i + 1)] = static_cast<double>(600000 + 10 * (i / 6));
  }
  auto run = [&set](int threads, const rb::BootHooks& hooks) {
    auto w = std::make_unique<rb::Workspace>();
    w->threads = threads;
    rb::RUNSET rs;
    rs.NBOOT = 250;
    rs.INITSZ = 3;
    rs.INCR = 1;
    rs.SEED1 = 5;
    rs.SEED2 = 17;
    Calls calls;
    for (int k = 0; k < 2; ++k) rb::BOOTST(set, rs, *w, calls, hooks);
    return calls.log;
  };
  rb::BootHooks plain;
  plain.poly = &rb::polyChain;
  const auto want = run(1, plain);
  for (const int threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(run(threads, rb::BootHooks{}), want);
  }
}

}  // namespace
