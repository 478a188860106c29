// Sets on lanes of their own: a set on a lane hands the receiver exactly the calls, records
// and stop that it makes bootstrapped on the caller's thread, and leaves the seeds where
// that does; only sets drawn by streams and small enough go, and only when they fill the
// lanes; sets dropped unfinished stop and are never handed on.
#include "bootstrap/lanes.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bootstrap/bootst.hpp"
#include "bootstrap/workspace.hpp"
#include "console/term.hpp"

namespace rbtest {
namespace {

// Every call a receiver gets, numbers by their bits, as lines of text.
struct Transcript : rb::SetReceiver {
  struct Sink : rb::RecordSink {
    Sink(std::vector<std::string>& l, const char* tag) : log(l), tag(tag) {}
    void put(std::string_view r) override { log.push_back(tag + std::string(r)); }
    std::vector<std::string>& log;
    std::string tag;
  };
  std::vector<std::string> log;
  Sink con{log, "console "}, msg{log, "message "};

  static std::string bits(double v) { return std::to_string(std::bit_cast<std::uint64_t>(v)); }
  rb::RecordSink& console() override { return con; }
  rb::RecordSink& messages() override { return msg; }
  void beginSet(const rb::LOCSET& s) override { log.push_back("begin " + std::to_string(s.ID)); }
  void announce(const rb::LOCSET&, int n) override { log.push_back("size " + std::to_string(n)); }
  void samplesDrawn(const rb::LOCSET&, int j) override {
    log.push_back("drawn " + std::to_string(j));
  }
  void sampleSize(const rb::LOCSET&, const rb::StepResult& r) override {
    log.push_back("step " + std::to_string(r.SAMSIZ) + " " + bits(r.est) + " " + bits(r.se) + " " +
                  bits(r.plo) + " " + bits(r.phi) + " " + bits(r.sumsq));
  }
  void fit(const rb::LOCSET&, const rb::FitResult& f) override {
    log.push_back("fit " + bits(f.A) + " " + bits(f.B) + " " + bits(f.HW1) + " " +
                  std::to_string(f.iterations));
  }
  void fitSkipped(const rb::LOCSET&, std::string_view note) override {
    log.push_back("skipped " + std::string(note));
  }
  void setFailed(const rb::LOCSET&, const std::vector<std::string>& m) override {
    log.push_back("failed " + std::to_string(m.size()));
  }
  void endSet(const rb::LOCSET&) override { log.push_back("end"); }
  void checkpoint() override { log.push_back("checkpoint"); }
};

rb::LOCSET scatter(int id, int n, unsigned seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<double> u(0.0, 1000.0);
  rb::LOCSET s;
  s.ID = id;
  s.resize(n);
  for (double& v : s.XY) v = u(g);
  return s;
}

rb::RUNSET streams(int nboot) {
  rb::RUNSET rs;
  rs.NBOOT = nboot;
  rs.DRAW = rb::DrawKind::Streams;
  rs.SEED1 = 321;
  rs.SEED2 = 4321;
  return rs;
}

// The calls of the set bootstrapped here, on one thread, and the stop's reason if any.
std::vector<std::string> here(const rb::LOCSET& set, rb::RUNSET& rs) {
  Transcript t;
  rb::Workspace w;
  w.threads = 1;
  try {
    rb::BOOTST(set, rs, w, t);
  } catch (const rb::Termination& e) {
    for (const auto& r : e.reason) t.log.push_back("stop " + r);
  }
  return t.log;
}

// The set's calls as a lane hands them over; a set that could not be drawn ahead is
// bootstrapped here, as the set loops do, and the seeds it leaves handed on.
std::vector<std::string> onLane(rb::SetLanes& lanes, const rb::SetLanes::Ticket& job,
                                const rb::LOCSET& set, rb::RUNSET& rs) {
  Transcript t;
  try {
    if (!lanes.finish(job, t, rs)) {
      t.log.clear();
      t.log = here(set, rs);
      lanes.resume(rs);
    }
  } catch (const rb::Termination& e) {
    for (const auto& r : e.reason) t.log.push_back("stop " + r);
  }
  return t.log;
}

TEST(Lanes, ASetOnALaneMakesTheCallsAndLeavesTheSeedsOfOneBootstrappedHere) {
  struct Case {
    const char* what;
    rb::LOCSET set;
    int nboot;
  };
  rb::LOCSET line = scatter(3, 14, 3);
  for (int k = 0; k < line.NPTS; ++k) line.XY[2 * k + 1] = 2.0 * line.XY[2 * k];
  // Three places, so that subsamples of three are often on a line: drawn again by the
  // bootstrap, never ahead.
  rb::LOCSET three = scatter(5, 30, 5);
  for (int k = 0; k < three.NPTS; ++k) {
    three.XY[2 * k] = static_cast<double>(k % 3);
    three.XY[2 * k + 1] = static_cast<double>(k % 3);
  }
  const std::vector<Case> cases{
      {"scattered", scatter(1, 60, 1), 120},
      {"a small set, many samples", scatter(2, 12, 2), 300},
      {"on a line: no fit", line, 40},
      {"three places on a line: drawn again", three, 30},
      {"above what is drawn ahead", scatter(6, 140, 6), 20},
      {"more samples than the areas hold: the run stops", scatter(4, 20, 4),
       static_cast<int>(rb::MAXBOOT) + 1},
  };
  for (const rb::DrawKind draw : {rb::DrawKind::Streams, rb::DrawKind::Urand}) {
    SCOPED_TRACE(draw == rb::DrawKind::Streams ? "streams" : "urand");
    rb::SetLanes lanes(3);
    std::vector<rb::SetLanes::Ticket> jobs;
    std::vector<std::vector<std::string>> want;
    rb::RUNSET onward = streams(0), direct = streams(0);
    onward.DRAW = direct.DRAW = draw;
    for (const Case& c : cases) {
      onward.NBOOT = direct.NBOOT = c.nboot;
      // What the lanes cannot take the set loops bootstrap themselves, in turn.
      if (!rb::SetLanes::fits(c.set, onward)) continue;
      jobs.push_back(lanes.start(c.set, onward));
      want.push_back(here(c.set, direct));
    }
    std::size_t k = 0;
    for (const Case& c : cases) {
      onward.NBOOT = c.nboot;
      if (!rb::SetLanes::fits(c.set, onward)) continue;
      const auto got = onLane(lanes, jobs[k], c.set, onward);
      EXPECT_GT(got.size(), 3u) << c.what;
      EXPECT_EQ(got, want[k]) << c.what;
      ++k;
    }
    // After the stop nothing draws on; before it, the seeds went on as here.
    EXPECT_TRUE(want.back().back().starts_with("stop "));
  }
}

TEST(Lanes, OnlySmallSetsGoAndOnlyWhenTheyFillTheLanes) {
  rb::RUNSET urand = streams(10);
  urand.DRAW = rb::DrawKind::Urand;
  const rb::RUNSET str = streams(10);
  struct Case {
    int fixes;
    const rb::RUNSET& rs;
    bool fits;
  };
  for (const Case c :
       {Case{50, urand, true}, Case{128, urand, true}, Case{129, urand, false},
        Case{500, urand, false}, Case{3, str, true}, Case{500, str, true}, Case{501, str, false}}) {
    const rb::LOCSET set = scatter(1, c.fixes, 5);
    EXPECT_EQ(rb::SetLanes::fits(set, c.rs), c.fits) << c.fixes;
  }
  const rb::LOCSET set = scatter(1, 40, 6);
  rb::SetLanes four(4);
  EXPECT_FALSE(four.wanted(set, str, 3));
  EXPECT_TRUE(four.wanted(set, str, 4));
  EXPECT_TRUE(four.wanted(set, urand, 4));
  EXPECT_FALSE(four.wanted(scatter(1, 129, 7), urand, 40));
  rb::SetLanes none(1);
  EXPECT_EQ(none.lanes(), 0);
  EXPECT_FALSE(none.wanted(set, str, 40));
}

TEST(Lanes, SetsDroppedUnfinishedStopAndAreNeverHandedOn) {
  // Each set is a second's work for a lane: the sixth cannot be done when it is asked for,
  // the poll stops the waiting, and the lanes are ended with the sets waiting or under way.
  const rb::LOCSET big = scatter(9, 400, 9);
  rb::RUNSET rs = streams(1000);
  Transcript t;
  {
    rb::SetLanes lanes(2);
    std::vector<rb::SetLanes::Ticket> jobs;
    for (int k = 0; k < 12; ++k) jobs.push_back(lanes.start(big, rs));
    EXPECT_EQ(lanes.pending(), 12);
    EXPECT_THROW(lanes.finish(jobs[5], t, rs, [] { throw std::runtime_error("stop"); }),
                 std::runtime_error);
  }
  EXPECT_TRUE(t.log.empty());
}

}  // namespace
}  // namespace rbtest
