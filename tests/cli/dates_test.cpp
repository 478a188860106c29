// Dates no calendar has, in a run not by date (where the dates only label the sets): said
// on the console and in the report, not passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command.hpp"

namespace rbtest {
namespace {

TEST(Dates, DaysPastTheirMonthAndMonthsPast12AreSaid) {
  struct Case {
    const char* date;  // columns 4-11: month, day, year
    std::string said;
  } cases[] = {
      {" 2 30 26",
       "WARNING: 2 OF 72 LOCATIONS HAVE A DAY PAST THEIR MONTH'S END,\n"
       "AS 30 FEBRUARY: CHECK THE DATES OR THE DAY AND MONTH COLUMNS (MENU ITEM 6).\n"},
      {" 4 31 26", "WARNING: 2 OF 72 LOCATIONS HAVE A DAY PAST THEIR MONTH'S END,\n"},
      {"13  5 26", "WARNING: 2 OF 72 LOCATIONS HAVE NO CALENDAR DATE (MONTH 1-12, DAY 1-31);\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    Scratch s("dates");
    s.copyExample("defaults.def");
    std::string locs = slurp(fs::path(RB_SOURCE_DIR) / "examples" / "locations.dat");
    for (std::size_t line : {3u, 9u}) {  // two locations of animal 1
      std::size_t at = 0;
      for (std::size_t k = 1; k < line; ++k) at = locs.find('\n', at) + 1;
      locs.replace(at + 3, 8, c.date);
    }
    s.write("locations.dat", locs);
    const CmdResult r = runArgs(s,
                                "--settings defaults.def --output o.txt --report r.txt "
                                "locations.dat");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_NE(s.read("r.txt").find("0" + c.said.substr(0, c.said.find('\n'))), std::string::npos);
  }
}

}  // namespace
}  // namespace rbtest
