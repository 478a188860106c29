// The day boundary of the dates written (--day-start) and the days the summary counts: the
// calendar days rangeboot's consecutive-days curve is cut into.
#include <gtest/gtest.h>

#include "support.hpp"

namespace rb::test {
namespace {

// A fix at 20:00, one at 06:00 the next morning, one at 13:00 that day (clock +02:00), and
// one dated without a time of day.
const char kNight[] =
    "animal,time,x,y\n"
    "A,2024-05-01T20:00:00+02:00,500000,4500000\n"
    "A,2024-05-02T06:00:00+02:00,500100,4500000\n"
    "A,2024-05-02T13:00:00+02:00,500200,4500100\n"
    "A,2024-05-03,500300,4500300\n";

TEST(DayStart, CutsTheDaysAtTheHourGivenOfTheExportsClock) {
  struct Case {
    const char* start;  // nullptr: the default, midnight
    std::vector<std::string> dates;
    const char* days;
  };
  const Case cases[] = {
      {nullptr,
       {"  5  1", "  5  2", "  5  2", "  5  3"},
       "3 days with fixes of 3 calendar days tracked"},
      // Noon: the night of May 1 is one day; 13:00 begins May 2.
      {"12",
       {"  5  1", "  5  1", "  5  2", "  5  3"},
       "3 days with fixes of 3 calendar days tracked"},
      // 18:00 the evening before: 20:00 belongs to May 2 already.
      {"-6",
       {"  5  2", "  5  2", "  5  2", "  5  3"},
       "2 days with fixes of 2 calendar days tracked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start ? c.start : "default");
    Scratch s("daystart");
    s.write("in.csv", std::string(kNight));
    std::vector<std::string> opt{"--id", "animal", "--time", "time", "--east", "x", "--north", "y"};
    if (c.start) opt.insert(opt.end(), {"--day-start", c.start});
    const PrepRun r = runPrep(s, opt);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = fileLines(s / "loc.dat");
    ASSERT_EQ(rows.size(), c.dates.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].substr(4, 6), c.dates[i]);
    EXPECT_NE(r.out.find("\n       1      4  A\n                 " + std::string(c.days) + "\n"),
              std::string::npos)
        << r.out;
  }
  Scratch s("daystart_bad");
  s.write("in.csv", std::string(kNight));
  for (const char* bad : {"24", "-24", "1.5", "noon"}) {
    const PrepRun r = runPrep(
        s, {"--id", "animal", "--time", "time", "--east", "x", "--north", "y", "--day-start", bad});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(
        r.err.find("--day-start wants whole hours from -23 to 23, not '" + std::string(bad) + "'"),
        std::string::npos)
        << r.err;
  }
}

}  // namespace
}  // namespace rb::test
