// The console's summary through the built commands: the unit of the areas in its heading,
// as the saved defaults state it, and the dates of four-digit years as ISO dates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command.hpp"

namespace rbtest {
namespace {

const std::string kPrep = RB_BINARY_DIR "/rangeprep";

// Twelve daily fixes of one animal on a ring of about 300 m, in UTM metres.
std::string ringExport() {
  std::string csv = "animal,time,e,n\n";
  const int offsets[12][2] = {{0, 300},     {150, 260},  {260, 150},  {300, 0},
                              {260, -150},  {150, -260}, {0, -300},   {-150, -260},
                              {-260, -150}, {-300, 0},   {-260, 150}, {-150, 260}};
  for (int k = 0; k < 12; ++k) {
    char b[96];
    std::snprintf(b, sizeof b, "Fox,2011-02-%02dT08:00Z,%d,%d\n", 11 + k, 600000 + offsets[k][0],
                  4400000 + offsets[k][1]);
    csv += b;
  }
  return csv;
}

class Console : public ::testing::Test {
 protected:
  Console() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  // rangeprep's files for the export, with `extra` options.
  void prepare(const std::string& extra = "") {
    if (!fs::exists(kPrep)) GTEST_SKIP() << "rangeprep is not built at " << kPrep;
    s.write("fixes.csv", ringExport());
    const std::string cmd = "cd '" + s.dir().string() + "' && '" + kPrep +
                            "' --id animal --time time --east e --north n " + extra +
                            " fixes.csv locs.dat locs.def > prep.out 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << s.read("prep.out");
  }
  std::vector<std::string> dialogueSummary() {
    const RunResult r = s.run("locs.dat\nlocs.out\nN\nlocs.rpt\nR\nlocs.def\n\nN\n");
    EXPECT_EQ(r.status, 0) << r.console;
    const auto con = lines(r.console);
    std::vector<std::string> v;
    for (std::size_t k = 0; k < con.size(); ++k)
      if (con[k].starts_with("SUMMARY OF THE LOCATION SETS"))
        for (std::size_t j = k; j < con.size() && j < k + 4; ++j) v.push_back(con[j]);
    return v;
  }
  Scratch s;
};

TEST_F(Console, TheSummaryNamesTheUnitAndShowsFourDigitYearsAsIsoDates) {
  prepare();
  const auto sum = dialogueSummary();
  ASSERT_EQ(sum.size(), 4u);
  EXPECT_EQ(sum[0], "SUMMARY OF THE LOCATION SETS (AREAS IN ha)");
  EXPECT_EQ(sum[2],
            " ID         FROM - TO        FIXES  AREA ALL     INDEX     95% INTERVAL       N 95%");
  EXPECT_EQ(sum[3].substr(0, 44), "  1  2011-02-11 - 2011-02-22    12     27.02");
  // The report keeps its layout: two-digit years in its date fields.
  const auto rpt = s.read("locs.rpt");
  EXPECT_NE(rpt.find("  2/11/11 -  2/22/11"), std::string::npos);
  // And says which unit its areas are in, after the notes on the intervals.
  EXPECT_NE(rpt.find("              COMPUTED ABOVE\n"
                     "0AREAS ARE IN HECTARES (UNIT ha OF THE SAVED DEFAULTS).\n"),
            std::string::npos)
      << rpt;
  // The command line's lines show the same dates under the same heading.
  const CmdResult c = runArgs(s, "--settings locs.def --output c.out --report c.rpt locs.dat");
  ASSERT_EQ(c.status, 0) << c.err;
  const auto out = lines(c.out);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], sum[2]);
  EXPECT_EQ(out[1].substr(0, 44), sum[3].substr(0, 44));
}

TEST_F(Console, TheSummaryNamesSquareKilometres) {
  prepare("--unit km2");
  const auto sum = dialogueSummary();
  ASSERT_FALSE(sum.empty());
  EXPECT_EQ(sum[0], "SUMMARY OF THE LOCATION SETS (AREAS IN km\xC2\xB2)");
}

}  // namespace
}  // namespace rbtest
