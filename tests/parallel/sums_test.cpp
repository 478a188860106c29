// The sums of every sample size as the bootstrap hands them over: bit for bit the same on
// one thread and on many, and the same as the areas added one by one in drawing order.
// The printed files cannot show this: most sums change in their last bits when the same
// areas are added in another order, and the printed figures do not.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bootstrap/bootst.hpp"
#include "bootstrap/engine.hpp"
#include "console/sink.hpp"
#include "parallel/recorder.hpp"
#include "polygon/poly.hpp"
#include "random/draw.hpp"
#include "run/types.hpp"

namespace {

using rbtest::Recorder;

struct Case {
  const char* name;
  int NPTS, NBOOT, INITSZ, INCR;
  std::int16_t SEED1, SEED2;
  bool grid;  // a 10 m grid, where size 3 often has no polygon and is drawn again
};

rb::LOCSET locations(const Case& c) {
  rb::LOCSET set;
  set.ID = 3;
  set.resize(c.NPTS);
  set.PERTXT = " 3/ 5/89 -  4/12/89";
  std::mt19937 g(static_cast<unsigned>(c.NPTS * 7919 + c.NBOOT));
  std::normal_distribution<double> d(0.0, 800.0);
  for (int i = 0; i < c.NPTS; ++i) {
    const auto k = static_cast<std::size_t>(2 * i);
    set.XY[k] = static_cast<double>(c.grid ? 4500000 + 10 * (i % 7) : 4500000.0 + d(g));
    set.XY[k + 1] = static_cast<double>(c.grid ? 600000 + 10 * (i / 7) : 600000.0 + d(g));
  }
  return set;
}

struct Outcome {
  std::vector<rb::StepResult> steps;
  std::int16_t SEED1 = 0, SEED2 = 0;  // after the set
};

Outcome bootstrapRun(const Case& c, int threads, const rb::Workspace::SplitRoom& room = {}) {
  const rb::LOCSET set = locations(c);
  auto w = std::make_unique<rb::Workspace>();
  w->threads = threads;
  w->split = room;
  rb::RUNSET rs;
  rs.NBOOT = c.NBOOT;
  rs.INITSZ = c.INITSZ;
  rs.INCR = c.INCR;
  rs.SEED1 = c.SEED1;
  rs.SEED2 = c.SEED2;
  Recorder r;
  rb::BOOTST(set, rs, *w, r);
  EXPECT_FALSE(r.failed);
  return Outcome{r.steps, rs.SEED1, rs.SEED2};
}

std::vector<rb::StepResult> bootstrap(const Case& c, int threads) {
  return bootstrapRun(c, threads).steps;
}

// The sums by hand: DRAWIN or DRAWEX, the locations in their own order, the polygon
// routine with its own sort, each area added as it comes; a subsample without a polygon
// is drawn again.
std::vector<std::array<double, 2>> byHand(const Case& c) {
  const rb::LOCSET set = locations(c);
  auto w = std::make_unique<rb::Workspace>();
  w->fit(500, 500);
  rb::NullSink quiet;
  std::int16_t s1 = c.SEED1, s2 = c.SEED2;
  std::array<bool, 500> flags{};
  const rb::MatView PTS{w->PTS.data(), 500};
  const rb::MatView WORK{w->WORK.data(), rb::LDWORK};
  std::vector<std::array<double, 2>> sums;
  for (int size = c.INITSZ; size < c.NPTS; size += c.INCR) {
    double sum = 0.0, sumsq = 0.0;
    for (int j = 0; j < c.NBOOT;) {
      if (size <= c.NPTS / 2)
        rb::DRAWIN(quiet, s1, s2, c.NPTS, size, flags);
      else
        rb::DRAWEX(quiet, s1, s2, c.NPTS, size, flags);
      int m = 0;
      for (int i = 0; i < c.NPTS; ++i) {
        if (!flags[static_cast<std::size_t>(i)]) continue;
        ++m;
        PTS(m, 1) = set.XY[static_cast<std::size_t>(2 * i)];
        PTS(m, 2) = set.XY[static_cast<std::size_t>(2 * i + 1)];
      }
      double area = 0.0;
      int ierr = 0;
      rb::PolyMsg msg;
      rb::polyChain(quiet, m, PTS, WORK, area, ierr, msg);
      if (ierr != 0) continue;
      sum += area;
      sumsq += area * area;
      ++j;
    }
    sums.push_back({sum, sumsq});
  }
  return sums;
}

std::uint64_t bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

const Case kCases[] = {
    {"utm", 70, 203, 3, 1, 1234, -77, false},
    {"utm-steps", 150, 61, 4, 9, -5, 31000, false},
    {"grid", 42, 120, 3, 1, 77, 3, true},
};

TEST(ParallelSums, EverySampleSizeSummedInDrawingOrderOnAnyThreadCount) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto want = byHand(c);
    const auto one = bootstrap(c, 1);
    ASSERT_EQ(one.size(), want.size() + 1);  // and the step of all locations
    for (std::size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(bits(one[k].sum), bits(want[k][0])) << "size " << one[k].SAMSIZ;
      EXPECT_EQ(bits(one[k].sumsq), bits(want[k][1])) << "size " << one[k].SAMSIZ;
    }
    for (const int threads : {2, 3, 8, 0}) {
      SCOPED_TRACE(threads);
      const auto many = bootstrap(c, threads);
      ASSERT_EQ(many.size(), one.size());
      for (std::size_t k = 0; k < one.size(); ++k) {
        EXPECT_EQ(many[k].SAMSIZ, one[k].SAMSIZ);
        EXPECT_EQ(bits(many[k].sum), bits(one[k].sum)) << "size " << one[k].SAMSIZ;
        EXPECT_EQ(bits(many[k].sumsq), bits(one[k].sumsq)) << "size " << one[k].SAMSIZ;
      }
    }
  }
}

// The sizes after the first of a stretch are split ahead on other threads from a guessed
// start and mended by the drawing thread: split from the true start until the two meet, the
// split ahead's samples then moved along to follow them, and the rest of the size split by
// the drawing thread where they do not meet in the room given (splits ahead are made from
// eight threads on). With the room shrunk every way of missing is
// met on every size (no meeting at all, meeting too late for the room after, a split ahead
// that stops short); the sums and the seeds after the set stay those of one thread.
TEST(ParallelSums, SplitsAheadThatMissAreMendedToTheDrawingOrder) {
  const Case cases[] = {
      {"utm", 70, 203, 3, 1, 1234, -77, false},
      {"wide-steps", 300, 500, 5, 37, 911, 12345, false},
      {"few-samples", 60, 7, 3, 2, 4242, 99, false},  // a size ends before the two meet
  };
  const rb::Workspace::SplitRoom rooms[] = {
      {0, 0, 0, 0},      // never met: every size split again by the drawing thread
      {1, 1, 1, 1},      // met only at once, with one sample's room either side
      {4, 6, 3, 0},      // no extra samples: a split ahead always ends short
      {16, 16, 40, 40},  // some meet in room, some too late
      {448, 512, 0, 0},  // the defaults with no room after
      {448, 512, 512, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome one = bootstrapRun(c, 1);
    for (const auto& room : rooms) {
      SCOPED_TRACE(testing::Message() << "room " << room.side << " " << room.front << " "
                                      << room.back << " " << room.extra);
      for (const int threads : {8, 11}) {
        SCOPED_TRACE(threads);
        const Outcome many = bootstrapRun(c, threads, room);
        ASSERT_EQ(many.steps.size(), one.steps.size());
        for (std::size_t k = 0; k < one.steps.size(); ++k) {
          EXPECT_EQ(bits(many.steps[k].sum), bits(one.steps[k].sum))
              << "size " << one.steps[k].SAMSIZ;
          EXPECT_EQ(bits(many.steps[k].sumsq), bits(one.steps[k].sumsq))
              << "size " << one.steps[k].SAMSIZ;
        }
        EXPECT_EQ(many.SEED1, one.SEED1);
        EXPECT_EQ(many.SEED2, one.SEED2);
      }
    }
  }
}

}  // namespace
