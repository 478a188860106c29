// The draws of per-sample streams: every sample of a set above URANDPTS locations (and of
// a smaller one when the run asks for them) drawn from a generator of its own, keyed by the
// seeds at the set's start, the sample size and the sample's index. The sums are those of
// the areas of those samples added in order, bit for bit on every thread count; a sample
// without a polygon is drawn again along its own generator; the seeds handed on depend on
// the seeds at the start alone; and the first areas of a set are pinned, so that the draws
// cannot change unnoticed.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "bootstrap/bootst.hpp"
#include "bootstrap/engine.hpp"
#include "bootstrap/sizes.hpp"
#include "console/sink.hpp"
#include "parallel/recorder.hpp"
#include "polygon/poly.hpp"
#include "random/draw.hpp"
#include "random/wide.hpp"
#include "run/types.hpp"

namespace {

using rbtest::Recorder;

struct Case {
  const char* name;
  int NPTS, NBOOT, INITSZ, INCR;
  std::int16_t SEED1, SEED2;
  bool grid;     // a 10 m grid, where size 3 often has no polygon and is drawn again
  bool streams;  // a set of up to URANDPTS locations drawn by streams on request
};

// Locations from whole numbers alone, the same on every machine.
rb::LOCSET locations(const Case& c) {
  rb::LOCSET set;
  set.ID = 5;
  set.resize(c.NPTS);
  set.PERTXT = " 3/ 5/89 -  4/12/89";
  for (int i = 0; i < c.NPTS; ++i) {
    const auto k = static_cast<std::size_t>(2 * i);
    set.XY[k] = c.grid ? 4500000.0 + 10 * (i % 9) : 4500000.0 + (i * 7919 % 10007) / 4.0;
    set.XY[k + 1] = c.grid ? 600000.0 + 10 * (i / 9) : 600000.0 + (i * 104729 % 9973) / 4.0;
  }
  return set;
}

rb::RUNSET settings(const Case& c) {
  rb::RUNSET rs;
  rs.NBOOT = c.NBOOT;
  rs.INITSZ = c.INITSZ;
  rs.INCR = c.INCR;
  rs.SEED1 = c.SEED1;
  rs.SEED2 = c.SEED2;
  rs.DRAW = c.streams ? rb::DrawKind::Streams : rb::DrawKind::Urand;
  return rs;
}

struct Outcome {
  std::vector<rb::StepResult> steps;
  std::int16_t SEED1 = 0, SEED2 = 0;  // after the set
};

Outcome bootstrap(const Case& c, int threads) {
  const rb::LOCSET set = locations(c);
  auto w = std::make_unique<rb::Workspace>();
  w->threads = threads;
  rb::RUNSET rs = settings(c);
  Recorder r;
  rb::BOOTST(set, rs, *w, r);
  EXPECT_FALSE(r.failed);
  return Outcome{r.steps, rs.SEED1, rs.SEED2};
}

// The sums by hand: sample j of each size from its own stream, the locations in their own
// order, the polygon routine with its own sort, each area added as it comes; a subsample
// without a polygon is drawn again from the same generator.
std::vector<std::array<double, 2>> byHand(const Case& c) {
  const rb::LOCSET set = locations(c);
  const rb::RUNSET rs = settings(c);
  const std::uint64_t key = rb::streamKey(c.SEED1, c.SEED2);
  std::vector<double> pts(2 * static_cast<std::size_t>(c.NPTS));
  std::vector<double> work((static_cast<std::size_t>(c.NPTS) + 1) * rb::NCWORK);
  const rb::MatView PTS{pts.data(), c.NPTS};
  const rb::MatView WORK{work.data(), c.NPTS + 1};
  auto flags = std::make_unique<bool[]>(static_cast<std::size_t>(c.NPTS));
  rb::NullSink quiet;
  std::vector<std::array<double, 2>> sums;
  for (const int size : rb::sampleSizes(rs, c.NPTS)) {
    double sum = 0.0, sumsq = 0.0;
    for (int j = 0; j < c.NBOOT; ++j) {
      rb::WideGen g = rb::sampleStream(key, size, j);
      for (;;) {
        rb::drawWide(g, c.NPTS, size, std::span<bool>(flags.get(), c.NPTS), size <= c.NPTS / 2);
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
        break;
      }
    }
    sums.push_back({sum, sumsq});
  }
  return sums;
}

std::uint64_t bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

const Case kCases[] = {
    {"large", 700, 90, 3, 97, 1234, -77, false, false},
    {"large-grid", 603, 400, 3, 150, 77, 3, true, false},
    {"small-on-request", 80, 150, 3, 7, -5, 31000, false, true},
    {"small-grid-on-request", 45, 200, 3, 4, 9, 9, true, true},
};

TEST(StreamDraws, EverySizeSumsItsOwnSamplesInOrderOnAnyThreadCount) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto want = byHand(c);
    std::int16_t s1 = c.SEED1, s2 = c.SEED2;
    rb::streamSeedsAfter(rb::streamKey(c.SEED1, c.SEED2), s1, s2);
    for (const int threads : {1, 3, 8, 15}) {
      SCOPED_TRACE(testing::Message() << threads << " threads");
      const Outcome got = bootstrap(c, threads);
      ASSERT_EQ(got.steps.size(), want.size() + 1);  // and the step of all locations
      for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "size " << got.steps[k].SAMSIZ);
        EXPECT_EQ(bits(got.steps[k].sum), bits(want[k][0]));
        EXPECT_EQ(bits(got.steps[k].sumsq), bits(want[k][1]));
      }
      EXPECT_EQ(got.SEED1, s1);
      EXPECT_EQ(got.SEED2, s2);
    }
  }
}

// Without the request a set of up to URANDPTS locations is drawn by URAND: the same set
// and seeds give other samples.
TEST(StreamDraws, SmallSetsKeepUrandUnlessAsked) {
  Case c = kCases[2];
  c.streams = false;
  const Outcome urand = bootstrap(c, 3);
  c.streams = true;
  const Outcome streams = bootstrap(c, 3);
  ASSERT_EQ(urand.steps.size(), streams.steps.size());
  EXPECT_NE(bits(urand.steps[0].sum), bits(streams.steps[0].sum));
  EXPECT_NE(urand.SEED1 * 65536 + urand.SEED2, streams.SEED1 * 65536 + streams.SEED2);
}

// The first areas of a large set and the seeds it hands on, for given seeds: these change
// only with the draws themselves, which results depend on.
TEST(StreamDraws, FirstSumsAndSeedsHandedOnArePinned) {
  const Case c = kCases[0];
  const Outcome got = bootstrap(c, 4);
  ASSERT_GE(got.steps.size(), 2u);
  EXPECT_EQ(got.steps[0].SAMSIZ, 3);
  EXPECT_EQ(got.steps[1].SAMSIZ, 100);
  // 44924061.46875 and 487665580.15625 square metres
  EXPECT_EQ(bits(got.steps[0].sum), 0x41856be4ebc00000u) << got.steps[0].sum;
  EXPECT_EQ(bits(got.steps[1].sum), 0x41bd112fac280000u) << got.steps[1].sum;
  EXPECT_EQ(got.SEED1, 27013);
  EXPECT_EQ(got.SEED2, 8269);
}

// However a set ends, the seeds it hands on are defined. A run stopped between sample
// sizes (the receiver's checkpoint throws after the first) leaves, from a set drawn by
// URAND, the seeds after that size's draws, and from a set drawn by per-sample streams
// those of the stream its starting seeds key for them; on every thread count.
TEST(StreamDraws, ASetStoppedBetweenSizesHandsOnDefinedSeeds) {
  struct Stop {};
  struct Stopper : Recorder {
    void checkpoint() override { throw Stop{}; }
  };
  for (const int npts : {60, 600}) {
    const Case c{"stopped", npts, 30, 3, 20, 4321, 17, false, false};
    const rb::LOCSET set = locations(c);
    std::int16_t s1 = c.SEED1, s2 = c.SEED2;
    if (npts > rb::URANDPTS) {
      rb::streamSeedsAfter(rb::streamKey(s1, s2), s1, s2);
    } else {
      rb::NullSink quiet;
      auto flags = std::make_unique<bool[]>(static_cast<std::size_t>(npts));
      for (int d = 0; d < c.NBOOT; ++d)
        rb::DRAWIN(quiet, s1, s2, npts, 3, std::span<bool>(flags.get(), npts));
    }
    for (const int threads : {1, 3, 8}) {
      SCOPED_TRACE(testing::Message() << npts << " fixes, " << threads << " threads");
      auto w = std::make_unique<rb::Workspace>();
      w->threads = threads;
      rb::RUNSET rs = settings(c);
      Stopper r;
      EXPECT_THROW(rb::BOOTST(set, rs, *w, r), Stop);
      ASSERT_EQ(r.steps.size(), 1u);
      EXPECT_EQ(rs.SEED1, s1);
      EXPECT_EQ(rs.SEED2, s2);
    }
  }
}

}  // namespace
