// A fit that cannot start ends that set's curve with a note; the set's results stand and
// the run goes on.
#include <gtest/gtest.h>

#include <algorithm>

#include "bootstrap/fixture.hpp"

namespace rbtest {
namespace {

TEST(ZeroColumn, StartValuesWithAFlatCurveEndTheFitWithANote) {
  // B = 0 makes the derivative with respect to A zero at every sample size: the scaling
  // meets a zero diagonal. (The menu and the saved-defaults loader refuse such values; the
  // engine must still not stop the run on them.)
  for (const std::array<double, 2> start : {std::array<double, 2>{100.0, 0.0}, {100.0, 1e300}}) {
    BootSession b;
    const rb::LOCSET set = makeSet(4, 12, [](int i) { return (i * i) % 7; });
    rb::RUNSET rs;
    rs.NBOOT = 100;
    rs.SEED1 = 11;
    rs.SEED2 = 22;
    rs.USERST = true;
    rs.START = start;
    rb::BOOTST(b.s, set, rs, *b.w);
    EXPECT_NE(b.console().find("\nERROR:  DIVISION BY ZERO IN SCALER\n"), std::string::npos)
        << start[1];
    const auto prt = b.prt();
    const auto note = std::find(prt.begin(), prt.end(), std::string(rb::NOTE_ZERO_COLUMN));
    ASSERT_NE(note, prt.end()) << start[1];
    EXPECT_EQ(*(note + 1), "0NOTE:  CONFIDENCE INTERVALS BASED ON ");
    EXPECT_EQ(
        std::count_if(prt.begin(), prt.end(),
                      [](const std::string& l) { return l.rfind("0HOME RANGE SIZE", 0) == 0; }),
        0);
    EXPECT_EQ(b.out().size(), 12u - 3u + 1u);  // every entry of the set is kept
  }
}

}  // namespace
}  // namespace rbtest
