// Whole location sets through the bootstrap with one thread and with several: the report,
// the output file, the console and the seeds afterwards must be the same byte for byte,
// and the same as with the plain polygon routine gathered in location order (which takes
// the one-at-a-time path throughout).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bootstrap/bootst.hpp"
#include "bootstrap/fixture.hpp"
#include "console/term.hpp"
#include "polygon/poly.hpp"
#include "random/draw.hpp"

namespace {

using rbtest::BootSession;

struct SetCase {
  const char* name;
  int NPTS, NBOOT, INITSZ, INCR;
  enum Kind { Utm, Grid, Repeats, HalfLine } kind;
};

rb::LOCSET makeLocations(const SetCase& c, unsigned seed, int ID) {
  rb::LOCSET set;
  set.ID = ID;
  set.resize(c.NPTS);
  set.PERTXT = " 3/ 5/89 -  4/12/89";
  std::mt19937 g(seed);
  std::normal_distribution<double> d(0.0, 800.0);
  std::uniform_int_distribution<int> cell(0, 6);
  for (int i = 0; i < c.NPTS; ++i) {
    float n = 0, e = 0;
    switch (c.kind) {
      case SetCase::Utm:  // distinct, as the reader leaves them
        n = static_cast<float>(4500000.0 + d(g));
        e = static_cast<float>(600000.0 + d(g));
        break;
      case SetCase::Grid:  // a 10 m grid: collinear, evenly spaced triples abound
        n = static_cast<float>(4500000 + 10 * (i % 7));
        e = static_cast<float>(600000 + 10 * (i / 7));
        break;
      case SetCase::HalfLine:  // every other one on a line 10 m apart, the rest scattered
        n = static_cast<float>(i % 2 ? 4500000.0 + d(g) : 4500000.0);
        e = static_cast<float>(i % 2 ? 600000.0 + d(g) : 600000.0 + 10 * (i / 2));
        break;
      case SetCase::Repeats:  // fixes repeated exactly (no nudging here)
        n = static_cast<float>(4500000 + 10 * cell(g));
        e = static_cast<float>(600000 + 10 * cell(g));
        break;
    }
    set.XY[static_cast<std::size_t>(2 * i)] = n;
    set.XY[static_cast<std::size_t>(2 * i + 1)] = e;
  }
  return set;
}

struct Outcome {
  std::vector<std::string> prt, out;
  std::string console;
  std::int16_t seed1 = 0, seed2 = 0;
  bool ended = false;
};

// Two sets in a row on one workspace (the second a later period of the same animal), as
// the driver would run them.
// The clock ticks a second at every reading, so that each stamp on the console tells
// which reading it was: the stamps are read in the same order whatever the thread count.
Outcome run(const SetCase& c, int threads, const rb::BootHooks& hooks = rb::BootHooks{}) {
  BootSession b;
  int ticks = 0;
  b.s.clock = [&ticks] {
    const int t = ticks++;
    return rb::LocalTime{2026, 3, 7, 9 + t / 3600, t / 60 % 60, t % 60, 0};
  };
  b.w->threads = threads;
  rb::RUNSET rs;
  rs.NBOOT = c.NBOOT;
  rs.INITSZ = c.INITSZ;
  rs.INCR = c.INCR;
  rs.SEED1 = 1234;
  rs.SEED2 = -77;
  Outcome o;
  try {
    for (unsigned k = 0; k < 2; ++k) {
      rb::LOCSET set = makeLocations(c, 99 + k, 7);
      if (k == 1) set.PERTXT = " 5/ 1/89 -  6/30/89";
      rb::BOOTST(b.s, set, rs, *b.w, hooks);
    }
  } catch (const rb::Termination&) {
    o.ended = true;
    b.s.LUPRT.flush();
    b.s.LUOUT.flush();
  }
  o.prt = b.prt();
  o.out = b.out();
  o.console = b.console();
  o.seed1 = rs.SEED1;
  o.seed2 = rs.SEED2;
  return o;
}

void expectSame(const Outcome& a, const Outcome& b) {
  EXPECT_EQ(a.prt, b.prt);
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(a.console, b.console);
  EXPECT_EQ(a.seed1, b.seed1);
  EXPECT_EQ(a.seed2, b.seed2);
  EXPECT_EQ(a.ended, b.ended);
}

const SetCase kSets[] = {
    // NBOOT not a multiple of any thread count tried; sizes 3 (drawn one at a time) up.
    {"utm", 40, 211, 3, 1, SetCase::Utm},
    {"utm-steps", 90, 103, 5, 7, SetCase::Utm},
    // Sample size 3 redraws often on a grid (three in a row, evenly spaced, is code 1).
    {"grid", 35, 150, 3, 2, SetCase::Grid},
    // Repeated fixes: sizes up to the number of repeats plus three can have only three
    // distinct points, so they stay one at a time; larger ones split.
    {"repeats", 60, 97, 8, 4, SetCase::Repeats},
    {"progress", 24, 300, 20, 1, SetCase::Utm},
    // Sets above URANDPTS, drawn by the wide generator: the seeds after the first set start
    // the second. Size 3 fails now and then on the line (three evenly spaced), and the
    // stream goes back to its state after the draw before; with repeats the small sizes go
    // one at a time.
    {"wide", 620, 23, 3, 101, SetCase::Utm},
    {"wide-line", 501, 2000, 3, 300, SetCase::HalfLine},
    {"wide-repeats", 600, 20, 40, 130, SetCase::Repeats},
};

TEST(ParallelBootstrap, SameFilesAndConsoleForEveryThreadCount) {
  for (const SetCase& c : kSets) {
    SCOPED_TRACE(c.name);
    const Outcome one = run(c, 1);
    ASSERT_FALSE(one.ended) << one.console;
    ASSERT_FALSE(one.out.empty());
    for (int threads : {2, 5, 8, 0}) {
      SCOPED_TRACE(threads);
      expectSame(one, run(c, threads));
    }
    // The polygon routine with its own sort, handed the locations in their own order.
    rb::BootHooks plain;
    plain.poly = &rb::polyChain;
    expectSame(one, run(c, 1, plain));
  }
}

TEST(ParallelBootstrap, ProgressLinesInSampleOrder) {
  const Outcome o = run(kSets[4], 6);  // "progress"
  std::size_t at = 0;
  for (int size = 20; size <= 23; ++size) {
    at = o.console.find("DRAWING A SAMPLE SIZE OF  " + std::to_string(size), at);
    ASSERT_NE(at, std::string::npos) << size;
    for (const char* j : {"100", "200", "300"}) {
      at = o.console.find(std::string("             ") + j + " SAMPLES DRAWN ", at);
      ASSERT_NE(at, std::string::npos) << size << " " << j;
    }
  }
}

// A draw that ends the run partway through a sample size: its message must come after
// the progress lines of the samples before it, and after the statistics of the size
// before, whichever thread count (the draws of a size are made while the size before it
// is still being evaluated).
int drawsLeft = 0;
void failingDrawin(rb::RecordSink& con, std::int16_t& s1, std::int16_t& s2, int NPTS, int SAMSIZ,
                   std::span<bool> flags) {
  if (--drawsLeft == 0) {
    rb::ABTERM(con, rb::freeFormat({"EXCESS LOOPING WHILE DRAWING SAMPLE"}));
  }
  rb::DRAWIN(con, s1, s2, NPTS, SAMSIZ, flags);
}

TEST(ParallelBootstrap, RunawayDrawEndsTheRunAfterTheSamplesBeforeIt) {
  const SetCase c{"fail", 40, 250, 3, 1, SetCase::Utm};
  rb::BootHooks hooks;
  hooks.drawin = &failingDrawin;
  // In the middle of a size, past a progress line, the first draw of the first size that
  // splits, the first drawn ahead, the last draw of a size, the first of the next, in the
  // last size of the first set drawn by inclusion, and in the second set.
  for (int when : {3 * 250 + 150, 3 * 250 + 201, 250 + 1, 2 * 250 + 1, 4 * 250, 4 * 250 + 1,
                   17 * 250 + 99, 20 * 250 + 10}) {
    SCOPED_TRACE(when);
    drawsLeft = when;
    const Outcome one = run(c, 1, hooks);
    ASSERT_TRUE(one.ended);
    ASSERT_NE(one.console.find("EXCESS LOOPING WHILE DRAWING SAMPLE"), std::string::npos);
    for (int threads : {3, 8}) {
      drawsLeft = when;
      expectSame(one, run(c, threads, hooks));
    }
  }
}

}  // namespace
