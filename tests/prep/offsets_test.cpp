// Times of one animal at several UTC offsets: sorted by instant, and every date written at
// one offset, said in a warning, so that the dates run in time order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"

namespace {

namespace fs = std::filesystem;
using rb::test::runPrepExe;
using rb::test::Scratch;

TEST(Offsets, DatesOfOneAnimalAreWrittenAtOneOffset) {
  NEED_PREP_EXE();
  Scratch s("offsets");
  // In file order: 23:30 UTC on 1 June, then 22:10 UTC on 1 June written at +02:00 (2 June
  // on that clock), then noon UTC on 3 June. Animal C keeps one offset throughout.
  s.write("in.csv",
          "a,t,e,n\n"
          "B,2023-06-01T23:30:00+00:00,600100,4400200\n"
          "B,2023-06-02T00:10:00+02:00,600300,4400200\n"
          "B,2023-06-03T12:00:00Z,600100,4400500\n"
          "C,2023-06-01T23:30:00-05:00,610100,4400200\n"
          "C,2023-06-02T23:30:00-05:00,610300,4400200\n"
          "C,2023-06-03T23:30:00-05:00,610100,4400500\n");
  const auto r = runPrepExe(s.dir(), {"--id", "a", "--time", "t", "--east", "e", "--north", "n",
                                      "in.csv", "loc.dat", "def.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto got = rb::test::decodeWithDefaults(s / "loc.dat", s / "def.txt");
  ASSERT_EQ(got.size(), 6u);
  const std::vector<std::array<int, 3>> want = {{6, 2, 2023}, {6, 2, 2023}, {6, 3, 2023},
                                                {6, 1, 2023}, {6, 2, 2023}, {6, 3, 2023}};
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[k].date, want[k]) << k;
  EXPECT_NE(r.err.find("rangeprep: warning: animal 1 (B): its times are at more than one UTC "
                       "offset; they are sorted by instant, and every date is written at "
                       "+02:00, the offset of its first fix\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("animal 2 (C): its times"), std::string::npos) << r.err;
}

}  // namespace
