// The README's commands that join a study's fits tables into one and draw the study figure,
// run as written in a study folder whose files ran as its recipes run them.
#include "install/install.hpp"

namespace rbtest {
namespace {

TEST(Join, TheReadmesCommandsJoinTheFitsTablesOfManyRunsAndDrawTheStudy) {
  Scratch s("join");
  makeStudy(s);
  const fs::path prefix = s / "prefix";
  ASSERT_TRUE(installInto(prefix, s / "install.log")) << s.read("install.log");
  // Two of the study's files run as the recipes run each one.
  for (const std::string id : {"1", "3"}) {
    const std::string f = "data/animal" + id;
    ASSERT_EQ(bash(recipeEnv(s, prefix) + "rangeboot --settings study.def --seeds 7 9 --quiet " +
                   "--names " + f + "-names.csv --output " + f + ".out --report " + f +
                   ".rpt --csv " + f + ".csv --fits " + f + ".fits.csv " + f + ".dat"),
              0);
  }
  s.write("join.sh", readmeBlock("FNR > 1"));
  const int st = bash(recipeEnv(s, prefix) + "bash -euo pipefail join.sh > join.out 2>&1");
  // A rangeplot built without librsvg draws SVG only, and says so.
  const bool noPdf = s.read("join.out").find("built without librsvg") != std::string::npos;
  ASSERT_TRUE(st == 0 || noPdf) << s.read("join.out");
  // One header, then every animal once, named, with the file it came from.
  const auto joined = lines(s.read("study.fits.csv"));
  ASSERT_EQ(joined.size(), 3u) << s.read("study.fits.csv");
  EXPECT_EQ(joined[0], lines(s.read("data/animal1.fits.csv"))[0]);
  EXPECT_NE(joined[0].find(",unit,file,"), std::string::npos) << joined[0];
  EXPECT_TRUE(joined[1].starts_with("1,Animal 1 of the study,")) << joined[1];
  EXPECT_NE(joined[1].find(",data/animal1.dat,"), std::string::npos) << joined[1];
  EXPECT_TRUE(joined[2].starts_with("3,Animal 3 of the study,")) << joined[2];
  EXPECT_NE(joined[2].find(",data/animal3.dat,"), std::string::npos) << joined[2];
  if (noPdf) GTEST_SKIP() << "rangeplot has no librsvg (Debian: librsvg2-dev libcairo2-dev)";
  EXPECT_TRUE(s.read("study.pdf").starts_with("%PDF-")) << s.read("join.out");
}

}  // namespace
}  // namespace rbtest
