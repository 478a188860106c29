// The columns face that the R and Python packages share: the example through it gives the
// program's tables bit for bit; bad columns are refused naming the row; an exception from
// the checkpoint (an interrupt) ends the run cleanly, and the next run is as if none had
// been stopped.
#include "columns/columns.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/scratch.hpp"
#include "driver/tables.hpp"

namespace {

namespace col = rb::columns;

// The number as the tables write it: equal texts are equal doubles.
std::string number(double v) {
  return rb::csvNumber(v);
}

// A missing verdict (NO_INT) becomes empty text, so it can equal neither "true" nor "false" in the
// comparisons below.
std::string flag(int v) {
  return v == col::NO_INT ? "" : v ? "true" : "false";
}

// The example file by the columns its saved defaults describe: ID 1-2, month 4-5, day 7-8,
// year 10-11, north 13-19 and east 21-26 with two implied decimals.
col::ColumnInput example() {
  col::ColumnInput in;
  std::ifstream f(std::string(RB_SOURCE_DIR) + "/examples/locations.dat");
  std::string l;
  while (std::getline(f, l)) {
    // Columns are counted from 1 with both ends included, so field(4, 5) is substr(3, 2). stoi
    // skips leading blanks but throws on a field without digits.
    auto field = [&](int a, int b) { return std::stoi(l.substr(a - 1, b - a + 1)); };
    in.id.push_back(field(1, 2));
    in.month.push_back(field(4, 5));
    in.day.push_back(field(7, 8));
    in.year.push_back(field(10, 11));
    // The digits are read as a whole number and divided once, so there is a single rounding:
    // 1234567 becomes the double nearest 12345.67. Adding a separately scaled fraction could
    // differ in the last bit and break the bit-for-bit comparison.
    in.north.push_back(field(13, 19) / 100.0);
    in.east.push_back(field(21, 26) / 100.0);
  }
  return in;
}

// The seeds are the pair in the example's saved defaults, which the bit-for-bit comparison depends
// on. Settings not assigned here keep the values RUNSET gives itself.
rb::RUNSET seeded(int minpts = 10) {
  rb::RUNSET rs;
  rs.MINPTS = minpts;
  rs.SEED1 = 1234;
  rs.SEED2 = 5678;
  return rs;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) v.push_back(l);
  return v;
}

// The fields after the first `skip` of a table row.
std::string tail(const std::string& row, int skip) {
  // Each pass moves to just after the next comma: for "a,b,c" and skip 2, `at` goes 0, 2, 4 and
  // "c" is left. The row must hold at least `skip` commas, because npos + 1 wraps to 0.
  std::size_t at = 0;
  for (int k = 0; k < skip; ++k) at = row.find(',', at) + 1;
  return row.substr(at);
}

// The same data goes through the built program and through runColumns in this process, and the
// rows are compared as text. Both sides must start from the same seeds and settings.
TEST(ColumnsFace, TheExampleGivesTheProgramsTablesBitForBit) {
  rbtest::ScratchDir dir("columns", "tables");
  // The single quotes keep a path with blanks as one argument, and /dev/null gives an immediate
  // end of file to anything that reads standard input.
  const std::string cmd = std::string("'") + RB_EXE + "' --settings '" + RB_SOURCE_DIR +
                          "/examples/defaults.def' --output '" + (dir / "out").string() +
                          "' --report '" + (dir / "rep").string() + "' --csv '" +
                          (dir / "e.csv").string() + "' --fits '" + (dir / "f.csv").string() +
                          "' --quiet '" + RB_SOURCE_DIR + "/examples/locations.dat' </dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const auto entries = lines(dir.read("e.csv"));
  const auto fits = lines(dir.read("f.csv"));

  // runColumns takes the settings by reference and moves the seeds, so `rs` must be a named object
  // that can be inspected afterwards.
  rb::RUNSET rs = seeded();
  const col::Columns c = col::runColumns(example(), rs, 2, {});
  const auto& s = c.steps;
  // The extra line is the column heading, which is why entry i is compared with line i + 1.
  ASSERT_EQ(entries.size(), s.set.size() + 1);
  for (std::size_t i = 0; i < s.set.size(); ++i) {
    // sample_size and the six numbers, after id, name, the two dates and fixes
    std::string want = std::to_string(s.sample_size[i]);
    for (double v : {s.estimate[i], s.std_err[i], s.x_low[i], s.x_high[i], s.y_low[i], s.y_high[i]})
      want += "," + number(v);
    // Only as much of the row as `want` covers is compared, so columns after the six numbers do
    // not matter here.
    ASSERT_EQ(tail(entries[i + 1], 5).substr(0, want.size()), want) << "entry " << i + 1;
  }
  const auto& f = c.fits;
  ASSERT_EQ(fits.size(), f.set.size() + 1);
  for (std::size_t i = 0; i < f.set.size(); ++i) {
    std::string want = std::to_string(f.fixes[i]);
    for (double v : {f.area_all[i], f.index[i], f.index_low[i], f.index_high[i], f.b[i], f.b_low[i],
                     f.b_high[i], f.n95[i], f.area_at_n95[i]})
      want += "," + number(v);
    // Iterations and status close the compared part, so a fit that reaches the same numbers by a
    // different number of steps also fails.
    want += "," + std::to_string(f.iterations[i]) + "," + f.status[i];
    ASSERT_EQ(tail(fits[i + 1], 4).substr(0, want.size()), want) << "fit " << i + 1;
    // The verdicts as the fit gives them.
    EXPECT_EQ(flag(f.n95_above_fixes[i]), f.n95[i] > f.fixes[i] ? "true" : "false");
    // The area has to exceed the upper limit of the index, not just the index itself. With an
    // index of 100 and an upper limit of 110, an area of 105 gives "false".
    EXPECT_EQ(flag(f.area_all_above_index[i]), f.area_all[i] > f.index_high[i] ? "true" : "false");
  }
  // The result keeps the starting seed, which allows the run to be repeated even though `rs` has
  // moved on.
  EXPECT_EQ(c.seedsStart[0], 1234);
  EXPECT_NE(rs.SEED1, 1234);  // the seeds ran on
}

// With a minimum of 40, the sets of 72 and 48 are analysed and the one of 36 is not. It still
// appears in `sets`, but has no entry in `fits` and no steps.
TEST(ColumnsFace, SetsBelowTheMinimumAreFormedButNotBootstrapped) {
  rb::RUNSET rs = seeded(40);
  rs.NBOOT = 20;
  const col::Columns c = col::runColumns(example(), rs, 1, {});
  EXPECT_EQ(c.sets.fixes, (std::vector<int>{72, 48, 36}));
  // First rows count from 1 and follow from the sizes: 1, then 1 + 72 = 73, then 73 + 48 = 121.
  EXPECT_EQ(c.sets.firstRow, (std::vector<int>{1, 73, 121}));
  EXPECT_EQ(c.sets.analysed, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(c.fits.set, (std::vector<int>{1, 2}));
  EXPECT_EQ(c.steps.set.back(), 2);
}

TEST(ColumnsFace, BadColumnsAreRefusedNamingTheRow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    void (*change)(col::ColumnInput&);
    std::string message;
  };
  // The changes are plain function pointers, so their lambdas cannot capture. A static can be used
  // without capture, and it is set anew before each change is applied.
  static double bad;
  const Case cases[] = {
      {"NaN north", [](col::ColumnInput& in) { in.north[2] = bad; },
       "row 3: north (y) coordinate is NaN"},
      {"infinite east", [](col::ColumnInput& in) { in.east[0] = -bad; },
       "row 1: east (x) coordinate is infinite"},
      {"beyond float", [](col::ColumnInput& in) { in.east[4] = 1e39; },
       "row 5: east (x) coordinate 1e+39 is beyond the range of a coordinate (3.4E38 in "
       "magnitude)"},
      {"lengths", [](col::ColumnInput& in) { in.east.pop_back(); },
       "the id, north and east columns differ in length"},
      {"dates", [](col::ColumnInput& in) { in.day.pop_back(); },
       "the date columns must be empty or hold one value per row"},
      {"too large",
       [](col::ColumnInput& in) {
         in = col::ColumnInput{};
         // The loop includes capacity() itself and so makes one row too many. All rows share one
         // id and the dates stay empty, which is allowed, so size is the only ground for refusal.
         for (int k = 0; k <= col::capacity(); ++k) {
           in.id.push_back(1);
           in.north.push_back(k % 13);
           in.east.push_back(k / 7.0);
         }
       },
       "the set beginning at row 1 has more than " + std::to_string(col::capacity()) +
           " locations"},
  };
  for (const Case& t : cases) {
    // Only the first two cases read `bad`: the one whose name starts with 'N' gets NaN, the other
    // infinity, which it negates to show that the sign does not alter the message.
    bad = t.what[0] == 'N' ? nan : inf;
    col::ColumnInput in = example();
    t.change(in);
    rb::RUNSET rs = seeded();
    try {
      col::runColumns(in, rs, 1, {});
      // Reached only when nothing was thrown. An exception of another type passes the handler and
      // fails the test through the framework.
      ADD_FAILURE() << t.what << ": not refused";
    } catch (const col::ColumnError& e) {
      EXPECT_EQ(std::string(e.what()), t.message) << t.what;
    }
  }
}

// The packages' sample sizes become the run's schedule as --sizes makes it; a schedule the
// command line refuses is refused naming `sizes` and the value.
TEST(ColumnsFace, TheSampleSizesBecomeTheRunsScheduleOrAreRefused) {
  using Kind = rb::SizeSchedule::Kind;
  col::ColumnSettings cs;
  cs.seeds = {1, 2};
  // With neither `sizes` nor `sizeList` given, the schedule is the stepped one.
  EXPECT_EQ(col::runSettings(cs).SIZES.kind, Kind::Step);
  cs.sizes = "log:12";
  const rb::RUNSET log = col::runSettings(cs);
  EXPECT_EQ(log.SIZES.kind, Kind::Log);
  EXPECT_EQ(log.SIZES.count, 12);
  // The text must be emptied before a list is set, since giving both is refused, as the last case
  // below shows.
  cs.sizes.clear();
  cs.sizeList = {20, 5, 10, 5};
  const rb::RUNSET list = col::runSettings(cs);
  EXPECT_EQ(list.SIZES.kind, Kind::List);
  // The list arrives as given, neither sorted nor rid of the repeated 5.
  EXPECT_EQ(list.SIZES.list, cs.sizeList);

  // The limit is taken from capacity(), so the expected messages follow it if it changes.
  const std::string cap = std::to_string(col::capacity());
  struct Case {
    std::string text;
    std::vector<int> list;
    std::string message;
  };
  const Case cases[] = {
      {"log:1", {}, "sizes \"log:1\": log:1 needs a whole number of sizes from 2 to " + cap},
      {"log:", {}, "sizes \"log:\": log: needs a whole number of sizes from 2 to " + cap},
      {"log:x", {}, "sizes \"log:x\": log:x needs a whole number of sizes from 2 to " + cap},
      {"3,,5",
       {},
       "sizes \"3,,5\": \"\" is not a sample size from 3 to " + cap +
           " (give log:M or sizes separated by commas)"},
      {"", {5, 2}, "sizes: 2 is not a sample size from 3 to " + cap},
      {"",
       {col::capacity() + 1},
       "sizes: " + std::to_string(col::capacity() + 1) + " is not a sample size from 3 to " + cap},
      {"", {col::NO_INT}, "sizes: NA is not a sample size from 3 to " + cap},
      {"log:5", {5}, "sizes: either \"log:M\" or a list of sample sizes, not both"},
  };
  for (const Case& t : cases) {
    cs.sizes = t.text;
    cs.sizeList = t.list;
    try {
      col::runSettings(cs);
      ADD_FAILURE() << t.message << ": not refused";
    } catch (const col::ColumnError& e) {
      EXPECT_EQ(std::string(e.what()), t.message);
    }
  }
}

TEST(ColumnsFace, AnInterruptEndsTheRunAndTheNextRunIsAsIfNoneHadStopped) {
  // The type has no base class, so a handler for std::exception would not catch it. EXPECT_THROW
  // needs this very type to come out of runColumns.
  struct Interrupt {};
  rb::RUNSET rs = seeded();
  rs.NBOOT = 50;
  int calls = 0;
  EXPECT_THROW(col::runColumns(example(), rs, 2,
                               [&] {
                                 if (++calls == 30) throw Interrupt{};
                               }),
               Interrupt);
  // The count stays at 30, so the checkpoint is not called again once it has thrown.
  EXPECT_EQ(calls, 30);
  // Fresh settings are used because the stopped run may have moved the seeds in `rs`. Both runs
  // must begin at the same seeds for the exact comparisons below to hold.
  rb::RUNSET again = seeded(), plain = seeded();
  again.NBOOT = plain.NBOOT = 50;
  const col::Columns a = col::runColumns(example(), again, 2, [] {});
  // This run differs from the one before in its third argument and in having no checkpoint.
  // Neither may change an estimate, an index or the final seed.
  const col::Columns b = col::runColumns(example(), plain, 1, {});
  EXPECT_EQ(a.steps.estimate, b.steps.estimate);
  EXPECT_EQ(a.fits.index, b.fits.index);
  EXPECT_EQ(again.SEED1, plain.SEED1);
}

}  // namespace
