// Sample sizes chosen with --sizes that give a set only two drawn sizes: no curve is fitted
// through them and the area of all locations, and the files say why.
#include <gtest/gtest.h>

#include <string>

#include "cli/command.hpp"

namespace rbtest {
namespace {

TEST(FewSizes, TwoChosenSizesGiveNoFitButTheNote) {
  struct Case {
    const char* sizes;
    bool fitted;
  } cases[] = {{"3,4", false}, {"log:2", false}, {"3,4,5", true}, {"log:3", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sizes);
    Scratch s("fewsizes");
    s.copyExample("locations.dat");
    s.copyExample("defaults.def");
    const CmdResult r = runArgs(s, std::string("--settings defaults.def --sizes ") + c.sizes +
                                       " --output out.txt --report rpt.txt --fits fits.csv "
                                       "--quiet locations.dat");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string fits = s.read("fits.csv");
    const std::string rpt = s.read("rpt.txt");
    const std::string note = "TOO FEW SAMPLE SIZES TO FIT THE CURVE";
    if (c.fitted) {
      EXPECT_EQ(rpt.find(note), std::string::npos);
      EXPECT_NE(fits.find(",converged,"), std::string::npos) << fits;
    } else {
      EXPECT_NE(rpt.find(note), std::string::npos);
      EXPECT_EQ(fits.find(",converged,"), std::string::npos) << fits;
    }
  }
}

}  // namespace
}  // namespace rbtest
