// How a command-line run ends when a set cannot be analysed or the data go wrong: the tables
// say so row by row, errors reach standard error, and every file ends at the same set.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "cli/command.hpp"
#include "driver/tables.hpp"

namespace rbtest {
namespace {

class Ends : public ::testing::Test {
 protected:
  Ends() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    s.copyExample("defaults.def");
    example = lines(slurp(fs::path(RB_SOURCE_DIR) / "examples" / "locations.dat"));
  }
  void writeLocations(const std::vector<std::string>& recs) const {
    std::string t;
    for (const auto& r : recs) t += r + "\n";
    s.write("locations.dat", t);
  }
  Scratch s;
  std::vector<std::string> example;
};

const std::string kRun =
    "--settings defaults.def --output output.txt --report report.txt --csv entries.csv "
    "--fits fits.csv locations.dat";

TEST_F(Ends, ASetWithTooFewFixesIsARowOfTheFitsAndNoEntries) {
  // The first animal whole, then three fixes of the second.
  writeLocations({example.begin(), example.begin() + 75});
  const CmdResult r = runArgs(s, kRun);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto fits = lines(s.read("fits.csv"));
  ASSERT_EQ(fits.size(), 3u);
  EXPECT_EQ(fits[2],
            "2,,26-03-01,26-03-04,3,,,,,,,,,,,\"skipped: ONLY 3 LOCATIONS, FEWER THAN THE "
            "MINIMUM OF 10\",,,,locations.dat" +
                std::string(34, ',') + "3,4,");
  EXPECT_EQ(lines(s.read("entries.csv")).size(), lines(s.read("output.txt")).size() + 1);
  const auto out = lines(r.out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2], "  2   3/ 1/26 -  3/ 4/26     3  NOT ANALYSED: TOO FEW LOCATIONS");
}

TEST_F(Ends, ADataErrorGoesToStandardErrorAndEveryFileEndsAtTheSetBefore) {
  auto recs = example;
  // A letter in the north field of the third animal's fifth fix (line 125).
  recs[124][14] = 'x';
  writeLocations(recs);
  const CmdResult r = runArgs(s, kRun);
  EXPECT_EQ(r.status, 1);
  const auto err = lines(r.err);
  ASSERT_GE(err.size(), 1u);
  EXPECT_EQ(err[0], "INVALID CHARACTERS ENCOUNTERED IN DATA");
  EXPECT_NE(r.err.find("LINE 125 OF THE INPUT FILE"), std::string::npos) << r.err;
  // The console's closing records stay in the dialogue.
  EXPECT_EQ(r.err.find("ABNORMAL TERMINATION"), std::string::npos) << r.err;
  const auto out = lines(s.read("output.txt"));
  ASSERT_EQ(out.size(), 70u + 46u);  // sample sizes 3 to 72 and 3 to 48
  EXPECT_EQ(lines(s.read("entries.csv")).size(), out.size() + 1);
  const auto fits = lines(s.read("fits.csv"));
  ASSERT_EQ(fits.size(), 3u);
  EXPECT_TRUE(fits[2].starts_with("2,")) << fits[2];
  const auto rpt = lines(mask(s.read("report.txt")));
  ASSERT_FALSE(rpt.empty());
  EXPECT_EQ(rpt.back(), "0ABNORMAL TERMINATION.  MM-DD-YY  HH:MM:SS  ");
}

TEST(TableFields, NumbersReadBackToTheSameDouble) {
  for (double v : {0.0, -0.0, 1.0, 0.1, 1e7, 12345678.901234567, 2.5e-300, -3.0e300,
                   0.04751371445108148, 1.0 / 3.0}) {
    const std::string t = rb::csvNumber(v);
    EXPECT_EQ(t.find_first_of("* ,"), std::string::npos) << t;
    EXPECT_EQ(std::strtod(t.c_str(), nullptr), v) << t;
  }
  // 17 significant digits, the exponent form only for very large or small values, and no
  // trailing zeros.
  EXPECT_EQ(rb::csvNumber(10000000.0), "10000000");
  EXPECT_EQ(rb::csvNumber(3.0), "3");
  EXPECT_EQ(rb::csvNumber(0.1), "0.10000000000000001");
  EXPECT_EQ(rb::csvNumber(345.18714141845703), "345.18714141845703");
  EXPECT_EQ(rb::csvNumber(-3.0e300), "-3.0000000000000002e+300");
  EXPECT_EQ(rb::csvNumber(std::numeric_limits<double>::quiet_NaN()), "");
  EXPECT_EQ(rb::csvNumber(std::optional<double>()), "");
}

TEST(TableFields, DatesKeepTheYearAsItWasRead) {
  struct Case {
    int month, day, year;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{1, 1, 26, "26-01-01"},
                                         {12, 31, 5, "05-12-31"},
                                         {6, 28, 2026, "2026-06-28"},
                                         {2, 3, 1999, "1999-02-03"}})
    EXPECT_EQ(rb::isoDate(c.month, c.day, c.year), c.text);
}

TEST_F(Ends, SavedDefaultsForgottenGiveTheErrorWithTheWayToLoadThem) {
  // The example's own columns are not the built-in ones: without --settings its first line
  // is refused, and the message says how to give the file its layout.
  s.copyExample("locations.dat");
  const CmdResult r = runArgs(s, "--output output.txt --report report.txt locations.dat");
  EXPECT_EQ(r.status, 1);
  const auto err = lines(r.err);
  ASSERT_GE(err.size(), 6u) << r.err;
  EXPECT_EQ(err[1], "LINE 1 OF THE INPUT FILE, FIELD NORTH (COLUMNS 28-33), BLANK:");
  EXPECT_EQ(err[3], "THE COLUMNS IN EFFECT ARE THE BUILT-IN ONES. IF THE FILE HAS SAVED DEFAULTS,");
  EXPECT_EQ(err[4], "TYPE R AT THE SETTINGS MENU AND GIVE THEIR FILE NAME;");
  EXPECT_EQ(err[5], "ON THE COMMAND LINE, GIVE --settings FILE.");
}

TEST_F(Ends, AFileThatFillsUpTakesEveryOtherBackToTheSetBefore) {
  // Each file may hold 16 KiB (32 blocks of the shell's ulimit, 512 bytes each): the report,
  // the largest, runs out in a later set, after the output file and both tables took it.
  s.copyExample("locations.dat");
  const CmdResult r = runArgs(s, kRun, "trap '' XFSZ; ulimit -S -f 32;");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("\n  WRITING TO THE ABOVE FILE FAILED: File too large"), std::string::npos)
      << r.err;
  // Whole sets, the same ones, in every file.
  const auto rows = lines(s.read("output.txt"));
  ASSERT_FALSE(rows.empty()) << r.err;
  std::vector<std::string> sets;
  for (const auto& row : rows)
    if (sets.empty() || sets.back() != row.substr(0, 2)) sets.push_back(row.substr(0, 2));
  const std::size_t whole[] = {0, 70, 70 + 46, 70 + 46 + 34};
  ASSERT_LT(sets.size(), 3u) << "the limit never met";
  EXPECT_EQ(rows.size(), whole[sets.size()]);
  EXPECT_EQ(lines(s.read("entries.csv")).size(), 1 + rows.size());
  EXPECT_EQ(lines(s.read("fits.csv")).size(), 1 + sets.size());
  std::size_t entries = 0;
  for (const auto& l : lines(s.read("report.txt")))
    entries += l.size() == 80 && l[0] == ' ' && l.compare(61, 9, " <= X <= ") == 0;
  EXPECT_EQ(entries, rows.size());
}

}  // namespace
}  // namespace rbtest
