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
#include "polygon/poly.hpp"
#include "random/draw.hpp"
#include "run/sink.hpp"
#include "run/types.hpp"

namespace {

struct Recorder : rb::SetReceiver {
  rb::NullSink quiet;
  std::vector<rb::StepResult> steps;
  bool failed = false;
  rb::RecordSink& console() override { return quiet; }
  rb::RecordSink& messages() override { return quiet; }
  void sampleSize(const rb::LOCSET&, const rb::StepResult& r) override { steps.push_back(r); }
  void fit(const rb::LOCSET&, const rb::FitResult&) override {}
  void fitSkipped(const rb::LOCSET&, std::string_view) override {}
  void setFailed(const rb::LOCSET&, const std::vector<std::string>&) override { failed = true; }
};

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

std::vector<rb::StepResult> bootstrap(const Case& c, int threads) {
  const rb::LOCSET set = locations(c);
  auto w = std::make_unique<rb::Workspace>();
  w->threads = threads;
  rb::RUNSET rs;
  rs.NBOOT = c.NBOOT;
  rs.INITSZ = c.INITSZ;
  rs.INCR = c.INCR;
  rs.SEED1 = c.SEED1;
  rs.SEED2 = c.SEED2;
  Recorder r;
  rb::BOOTST(set, rs, *w, r);
  EXPECT_FALSE(r.failed);
  return r.steps;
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

}  // namespace
