// Numbers that a wrong column layout gives are read without error but not without a word:
// each such set is warned about once on the console and again on its page of the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/harness.hpp"

namespace rbtest {
namespace {

std::string fix(int id, int month, int day, long north, long east) {
  char b[64];
  std::snprintf(b, sizeof b, "%2d %2d %2d 26 %7ld %6ld", id, month, day, north, east);
  return b;
}

int count(const std::vector<std::string>& v, const std::string& line) {
  return static_cast<int>(std::count(v.begin(), v.end(), line));
}

TEST(SetWarnings, UndatedAndCoincidingSetsAreWarnedOnTheConsoleAndInTheReport) {
  Scratch s("warnings");
  s.copyExample("defaults.def");
  std::string data;
  // Animal 1: three records with a month 13, the rest dated. Animal 2: twelve fixes at one
  // place (nudged apart by 0.01 east, which leaves a polygon of area 0).
  for (int i = 0; i < 12; ++i)
    data += fix(1, i < 3 ? 13 : 1 + i % 12, 1 + i % 28, 4512000 + (i * 7919) % 1500,
                512000 + (i * 104729) % 1700) +
            "\n";
  for (int i = 0; i < 12; ++i) data += fix(2, 1 + i % 12, 1 + i % 28, 4512000, 512000) + "\n";
  s.write("locations.dat", data);
  const RunResult r =
      s.run("locations.dat\noutput.txt\nN\nreport.txt\nR\ndefaults.def\n3\n100\n\nN\n");
  ASSERT_EQ(r.status, 0) << r.console;  // warnings, not errors
  const std::string undated =
      "WARNING: 3 OF 12 LOCATIONS HAVE NO CALENDAR DATE (MONTH 1-12, DAY 1-31);";
  const std::string columns =
      "THE COLUMNS MAY NOT FIT THE FILE: CHECK THE INPUT FORMAT (MENU ITEM 6).";
  const std::string same =
      "WARNING: ALL LOCATIONS COINCIDE (AREA 0): CHECK THE COORDINATE COLUMNS, ITEM 6.";
  const auto con = lines(r.console);
  EXPECT_EQ(count(con, undated), 1);
  EXPECT_EQ(count(con, columns), 1);
  EXPECT_EQ(count(con, same), 1);
  const auto rpt = lines(s.read("report.txt"));
  EXPECT_EQ(count(rpt, "0" + undated), 1);
  EXPECT_EQ(count(rpt, " " + columns), 1);
  EXPECT_EQ(count(rpt, "0" + same), 1);
  // Each on its own set's page: the date warning right after animal 1's line, the other
  // after animal 2's results.
  const auto a1 = std::find(rpt.begin(), rpt.end(), "   ANIMAL ID:  1");
  ASSERT_NE(a1, rpt.end());
  EXPECT_EQ(*(a1 + 1), "0" + undated);
  const auto a2 = std::find(rpt.begin(), rpt.end(), "   ANIMAL ID:  2");
  const auto w2 = std::find(rpt.begin(), rpt.end(), "0" + same);
  EXPECT_LT(a2, w2);
}

TEST(SetWarnings, IdsWiderThanTheirTwoColumnsAreWarnedOncePerSet) {
  // A layout with a three-column ID: the sets 100 and 200 both show as "**" in the files.
  Scratch s("wideid");
  char fmt[64];
  std::snprintf(fmt, sizeof fmt, "%-60s", "(T 1,I3,T 5,I2,T 8,I2,T11,I2,T14,F7.2,T22,F6.2)");
  s.write("wide.def",
          std::string(" 10\n  3  1\n  100\nN\n  1234  5678\n") + fmt +
              "\n  1  3\n  5  6\n  8  9\n 11 12\n 14 20  2\n 22 27  2\n   2.0\n  100\nN\n");
  std::string data;
  for (int id : {100, 200})
    for (int i = 0; i < 12; ++i) {
      char b[64];
      std::snprintf(b, sizeof b, "%3d %2d %2d 26 %7d %6d\n", id, 1 + i % 12, 1 + i % 28,
                    4512000 + ((i + id) * 7919) % 1500, 512000 + ((i + id) * 104729) % 1700);
      data += b;
    }
  s.write("locations.dat", data);
  const RunResult r = s.run("locations.dat\noutput.txt\nN\nreport.txt\nR\nwide.def\n\nN\n");
  ASSERT_EQ(r.status, 0) << r.console;
  const auto con = lines(r.console);
  const auto rpt = lines(s.read("report.txt"));
  for (const char* id : {"100", "200"}) {
    const std::string w = std::string("WARNING: ANIMAL ID ") + id +
                          " DOES NOT FIT ITS TWO COLUMNS AND IS SHOWN AS **;";
    EXPECT_EQ(count(con, w), 1) << id;
    EXPECT_EQ(count(rpt, "0" + w), 1) << id;
  }
  EXPECT_EQ(count(con, "CHECK THE ID COLUMNS (MENU ITEM 6), OR NUMBER THE ANIMALS FROM 1 TO 99."),
            2);
}

}  // namespace
}  // namespace rbtest
