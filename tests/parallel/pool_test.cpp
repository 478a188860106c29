// The pool of a workspace lives through every set of a run: many sets of every kind one
// after another, runs of them stopped between sample sizes, and the pool left as such a
// stop leaves it, must give the same sums and seeds as the one-at-a-time path without it.
#include "parallel/pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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

// A large set's polygon of all locations is made on a pool thread while its sizes are
// drawn: the receiver sees the same calls and numbers as one at a time, also when the set
// ends before its polygon of all locations (three places in a line, whose first sample
// ends the run, and a run stopped between sizes), and the next set on the same workspace
// is not disturbed.
TEST(ParallelPool, APolygonOfAllLocationsMadeAheadIsTheOneAtATime) {
  const auto setOfSize = [](int n, bool line) {
    rb::LOCSET set;
    set.ID = 1;
    set.resize(n);
    set.PERTXT = " 3/ 5/89 -  4/12/89";
    std::mt19937 g(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> d(0.0, 5000.0);
    for (int i = 0; i < n; ++i) {
      // Three places exactly in a line, over and over: no sample has a polygon.
      set.XY[static_cast<std::size_t>(2 * i)] = 4500000.0 + (line ? 1.0 * (i % 3) : d(g));
      set.XY[static_cast<std::size_t>(2 * i + 1)] = 600000.0 + (line ? 2.0 * (i % 3) : d(g));
    }
    return set;
  };
  const std::vector<rb::LOCSET> sets = {setOfSize(6000, false), setOfSize(5000, true),
                                        setOfSize(4500, false), setOfSize(7000, false)};
  struct Stopping : Calls {
    int stopAt = -1, seen = 0;
    void checkpoint() override {
      Calls::checkpoint();
      if (++seen == stopAt) throw Stop{};
    }
  };
  auto run = [&sets](int threads, const rb::BootHooks& hooks) {
    auto w = std::make_unique<rb::Workspace>();
    w->threads = threads;
    rb::RUNSET rs;
    rs.NBOOT = 3;
    rs.INITSZ = 3;
    rs.INCR = 1500;
    rs.SEED1 = 11;
    rs.SEED2 = 23;
    Stopping calls;
    for (std::size_t k = 0; k < sets.size(); ++k) {
      calls.seen = 0;
      calls.stopAt = k == 2 ? 2 : -1;  // the third set stopped after its first size
      try {
        rb::BOOTST(sets[k], rs, *w, calls, hooks);
      } catch (const Stop&) {
        calls.log.push_back("stopped");
      } catch (const rb::Termination& t) {
        calls.log.push_back("ended: " + (t.reason.empty() ? std::string() : t.reason[0]));
      }
    }
    return calls.log;
  };
  rb::BootHooks plain;
  plain.poly = &rb::polyChain;  // no pool: the polygon of all locations at its turn
  const auto want = run(1, plain);
  ASSERT_NE(std::find_if(want.begin(), want.end(),
                         [](const std::string& l) { return l.starts_with("ended"); }),
            want.end());
  ASSERT_NE(std::find(want.begin(), want.end(), "stopped"), want.end());
  for (const int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(run(threads, rb::BootHooks{}), want);
  }
}

// A job is run once: by a pool thread that takes it, or by the caller when it waits for it
// and nobody has; one that is dropped undone leaves the pool as it was.
TEST(ParallelPool, AJobIsRunOnceByWhicheverThreadTakesIt) {
  struct Count final : rb::BootPool::Job {
    std::atomic<int> runs{0};
    int roomShort = 0;  // runs given fewer rows than asked
    void run(rb::MatView PTS, rb::MatView WORK) override {
      if (PTS.ld < rows || WORK.ld < rows + 1) ++roomShort;
      // Every row written, as the polygon would.
      for (int i = 1; i <= rows; ++i) PTS(i, 1) = PTS(i, 2) = WORK(i, 1) = 1.0;
      runs.fetch_add(1);
    }
  };
  std::vector<double> pts(2 * 9000), work(5 * 9001);
  const rb::MatView PTS{pts.data(), 9000}, WORK{work.data(), 9001};
  for (const int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    rb::BootPool pool(threads);
    for (int round = 0; round < 20; ++round) {
      Count job;
      job.rows = 1000 + 400 * round;
      pool.postJob(job);
      pool.awaitJob(PTS, WORK);
      EXPECT_EQ(job.runs.load(), 1);
      EXPECT_EQ(job.roomShort, 0);
      Count dropped;
      dropped.rows = 10;
      pool.postJob(dropped);
      pool.awaitJob(rb::MatView{nullptr, 0}, rb::MatView{nullptr, 0});
      EXPECT_LE(dropped.runs.load(), 1);
      if (threads == 1) {
        EXPECT_EQ(dropped.runs.load(), 0);
      }
    }
  }
}

}  // namespace
