// Which generator draws a set, seen in the seeds it leaves for the next set: a set of up
// to URANDPTS locations leaves URAND's seeds after its draws, as it always has; a larger
// one, drawn by per-sample streams, leaves the seeds drawn from the stream its starting
// seeds key for them. Both are pure functions of the seeds at the set's start, whatever
// the thread count.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bootstrap/bootst.hpp"
#include "bootstrap/fixture.hpp"
#include "bootstrap/sizes.hpp"
#include "console/sink.hpp"
#include "random/draw.hpp"
#include "random/wide.hpp"

namespace {

TEST(BootstSeeds, SetsUpTo500DrawOnUrandLargerOnesOnPerSampleStreams) {
  for (const int npts : {rb::URANDPTS, rb::URANDPTS + 1, 2000}) {
    // One thread, a few (candidates made ahead) and eight (sizes split ahead).
    for (const int threads : {1, 3, 8}) {
      SCOPED_TRACE(testing::Message() << npts << " locations, " << threads << " threads");
      rbtest::BootSession b;
      b.w->threads = threads;
      rb::RUNSET rs;
      rs.NBOOT = 7;
      rs.INITSZ = 3;
      rs.INCR = npts / 3;
      rs.SEED1 = 321;
      rs.SEED2 = -4;
      // On a parabola no three locations are in a line: no sample is drawn again.
      const rb::LOCSET set = rbtest::makeSet(7, npts, [](int i) { return 1.0 * i * i; });
      rb::BOOTST(b.s, set, rs, *b.w);

      std::int16_t s1 = 321, s2 = -4;
      rb::NullSink quiet;
      auto flags = std::make_unique<bool[]>(static_cast<std::size_t>(npts));
      const std::span<bool> f(flags.get(), static_cast<std::size_t>(npts));
      const std::vector<int> sizes = rb::sampleSizes(rs, npts);
      ASSERT_EQ(sizes.size(), 3u);
      for (const int n : sizes) {
        for (int j = 0; j < rs.NBOOT; ++j) {
          const bool include = n <= npts / 2;
          if (npts > rb::URANDPTS) break;  // nothing carries over from the samples
          if (include)
            rb::DRAWIN(quiet, s1, s2, npts, n, f);
          else
            rb::DRAWEX(quiet, s1, s2, npts, n, f);
        }
      }
      if (npts > rb::URANDPTS) rb::streamSeedsAfter(rb::streamKey(321, -4), s1, s2);
      EXPECT_EQ(rs.SEED1, s1);
      EXPECT_EQ(rs.SEED2, s2);
      EXPECT_EQ(b.out().size(), sizes.size() + 1);  // every size and the whole set written
    }
  }
}

}  // namespace
