// The packages' engine at the boundaries a user reaches: a set of exactly the minimum of
// locations is estimated; a set whose polygons keep failing leaves no rows in the steps
// table and the sets after it keep their numbers; the notes and verdicts of a curve that
// has not levelled off and of one without an asymptote; the periods given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "columns/columns.hpp"
#include "common/scratch.hpp"
#include "driver/tables.hpp"

namespace {

namespace col = rb::columns;

// Locations spread evenly over a square of 20 by 20, the k-th at (k a mod 2001, k b mod
// 2001) hundredths from a corner.
void lattice(col::ColumnInput& in, int id, int n, long a, long b) {
  for (long k = 0; k < n; ++k) {
    in.id.push_back(id);
    in.north.push_back(static_cast<double>(4499000 + (k * b) % 2001) / 100);
    in.east.push_back(static_cast<double>(499000 + (k * a) % 2001) / 100);
  }
}

// Three far corners about a cluster of seven: the mean areas rise ever faster.
void corners(col::ColumnInput& in, int id) {
  const long corner[3][2] = {{-3000, -3000}, {3000, -3000}, {0, 3000}};
  for (long k = 0; k < 10; ++k) {
    in.id.push_back(id);
    in.east.push_back(static_cast<double>(500000 + (k < 3 ? corner[k][0] : (k * 37) % 21 - 10)) /
                      100);
    in.north.push_back(static_cast<double>(4500000 + (k < 3 ? corner[k][1] : (k * 53) % 21 - 10)) /
                       100);
  }
}

rb::RUNSET seeded(int minpts, int nboot) {
  rb::RUNSET rs;
  rs.MINPTS = minpts;
  rs.NBOOT = nboot;
  rs.SEED1 = 1234;
  rs.SEED2 = 5678;
  return rs;
}

// The sets of 9, 10 and 11 locations with a minimum of 10: the set of exactly the minimum
// is estimated.
TEST(ColumnsBoundaries, ASetOfExactlyTheMinimumIsEstimated) {
  col::ColumnInput in;
  for (int n : {9, 10, 11}) lattice(in, n, n, 101, 211);
  rb::RUNSET rs = seeded(10, 20);
  const col::Columns c = col::runColumns(in, rs, 1, {});
  EXPECT_EQ(c.sets.fixes, (std::vector<int>{9, 10, 11}));
  EXPECT_EQ(c.sets.analysed, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(c.fits.set, (std::vector<int>{2, 3}));
  EXPECT_EQ(c.fits.fixes, (std::vector<int>{10, 11}));
  // Sizes 3 to 9 and all locations; 3 to 10 and all.
  std::vector<int> sets;
  for (int s : c.steps.set) sets.push_back(s);
  EXPECT_EQ(sets, (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3}));
}

// Four fixes evenly spaced on a line: every subsample of three is degenerate, and with
// 2000 samples the redraws run out. The set is kept in the sets and fits tables, without
// a row in the steps table; the sets before and after it keep their rows and numbers.
TEST(ColumnsBoundaries, ASetWhosePolygonsKeepFailingLeavesNoStepRows) {
  col::ColumnInput in;
  lattice(in, 1, 12, 101, 211);
  for (int k = 0; k < 4; ++k) {
    in.id.push_back(2);
    in.north.push_back(45000.0 + k);
    in.east.push_back(5000.0 + k);
  }
  lattice(in, 3, 12, 7919, 104729);
  rb::RUNSET rs = seeded(4, 2000);
  const col::Columns c = col::runColumns(in, rs, 2, {});
  EXPECT_EQ(c.sets.analysed, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(c.fits.set, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(c.fits.status.size(), 3u);
  EXPECT_EQ(c.fits.status[1],
            "skipped: POLY LOOPING ON ERROR 1: THE POLYGONS OF THIS SET FAIL, IT IS NOT "
            "ESTIMATED");
  EXPECT_TRUE(std::isnan(c.fits.area_all[1]));
  EXPECT_TRUE(std::isnan(c.fits.index[1]));
  EXPECT_EQ(c.fits.n95_above_fixes[1], col::NO_INT);
  EXPECT_FALSE(c.fits.status[2].starts_with("skipped")) << c.fits.status[2];
  // Sizes 3 to 11 and all locations for the first and the third set, nothing between.
  const auto& s = c.steps;
  ASSERT_EQ(s.set.size(), 20u);
  for (std::size_t i = 0; i < 20; ++i) {
    EXPECT_EQ(s.set[i], i < 10 ? 1 : 3) << i;
    EXPECT_EQ(s.sample_size[i], i % 10 == 9 ? 12 : 3 + static_cast<int>(i % 10)) << i;
  }
  // Every column of the steps table holds a row per step.
  for (const auto* v : {&s.estimate, &s.std_err, &s.x_low, &s.x_high, &s.y_low, &s.y_high})
    EXPECT_EQ(v->size(), 20u);
  // The third set's area of all locations is its own, not one left by the failed set.
  EXPECT_EQ(c.fits.area_all[2], s.estimate[19]);
}

// A set whose polygon of all fixes lies inside the index's interval, one above it, and one
// whose curve (from start values that lead to a negative B) has no asymptote.
TEST(ColumnsBoundaries, TheNotesAndVerdictsOfEveryKindOfCurve) {
  col::ColumnInput in;
  lattice(in, 1, 60, 101, 211);
  lattice(in, 2, 100, 7919, 104729);
  corners(in, 3);
  rb::RUNSET rs = seeded(10, 1000);
  const col::Columns c = col::runColumns(in, rs, 2, {});
  const auto& f = c.fits;
  ASSERT_EQ(f.set.size(), 3u);
  EXPECT_EQ(f.note, (std::vector<std::string>{
                        "",
                        "THE AREA OF ALL LOCATIONS IS ABOVE THE INDEX'S INTERVAL: THE CURVE HAS "
                        "NOT LEVELLED OFF AS FITTED",
                        ""}));
  EXPECT_GT(f.area_all[0], f.index[0]);  // above the index, inside its interval
  EXPECT_EQ(f.area_all_above_index, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(f.n95_above_fixes, (std::vector<int>{0, 0, 1}));

  col::ColumnInput three;
  corners(three, 3);
  rb::RUNSET start = seeded(10, 200);
  start.USERST = true;
  start.START = {-10.0, -0.1};
  const col::Columns n = col::runColumns(three, start, 1, {});
  ASSERT_EQ(n.fits.set.size(), 1u);
  EXPECT_LT(n.fits.b[0], 0.0);
  EXPECT_EQ(n.fits.status[0], "converged");
  EXPECT_TRUE(std::isnan(n.fits.n95[0]));
  EXPECT_TRUE(std::isnan(n.fits.area_at_n95[0]));
  EXPECT_EQ(n.fits.n95_above_fixes[0], col::NO_INT);
  EXPECT_EQ(n.fits.area_all_above_index[0], col::NO_INT);
  EXPECT_EQ(n.fits.note[0],
            "B IS NOT POSITIVE: THE FITTED CURVE HAS NO ASYMPTOTE AND NO SAMPLE SIZE AT 95%");
}

// Periods: none, or one for each month. Any other count is refused, never taken as none.
TEST(ColumnsBoundaries, PeriodsAreTwelveOrNone) {
  col::ColumnSettings cs;
  cs.seeds = {1, 2};
  EXPECT_FALSE(col::runSettings(cs).BYDATE);
  cs.periods = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
  const rb::RUNSET rs = col::runSettings(cs);
  EXPECT_TRUE(rs.BYDATE);
  EXPECT_EQ(rs.PERIOD[2], 2);
  for (std::size_t n : {1u, 11u, 13u}) {
    cs.periods.assign(n, 1);
    try {
      col::runSettings(cs);
      ADD_FAILURE() << n << " periods taken";
    } catch (const col::ColumnError& e) {
      EXPECT_EQ(std::string(e.what()), "periods: " + std::to_string(n) +
                                           " given; give none or 12, the period of each month "
                                           "from January");
    }
  }
}

// Periods split an animal's locations where the period of the month changes, and only
// there.
TEST(ColumnsBoundaries, PeriodsSplitWhereTheMonthsPeriodChanges) {
  col::ColumnInput in;
  // Locations from January 20 to April 10: 4 in January, 3 in February, 3 in March, 3 in
  // April.
  const int days[][2] = {{1, 20}, {1, 23}, {1, 26}, {1, 29}, {2, 1}, {2, 10}, {2, 20},
                         {3, 1},  {3, 10}, {3, 20}, {4, 1},  {4, 5}, {4, 10}};
  int k = 0;
  for (const auto& d : days) {
    in.id.push_back(1);
    in.month.push_back(d[0]);
    in.day.push_back(d[1]);
    in.year.push_back(2026);
    in.north.push_back((k * 211) % 97);
    in.east.push_back((k * 101) % 89);
    ++k;
  }
  col::ColumnSettings cs;
  cs.seeds = {1, 2};
  cs.minpts = 3;
  cs.nboot = 5;
  struct Case {
    std::vector<int> periods;
    std::vector<int> firstRows;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 5, 8, 11}},
      {{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}, {1, 8}},
      {{1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 5, 11}},
  };
  for (const Case& c : cases) {
    cs.periods = c.periods;
    rb::RUNSET rs = col::runSettings(cs);
    const col::Columns out = col::runColumns(in, rs, 1, {});
    EXPECT_EQ(out.sets.firstRow, c.firstRows);
  }
}

// A set of four locations has one sample size (3) and all locations: too few to fit. The
// fits table says so in its status and its note, with the area of all locations.
TEST(ColumnsBoundaries, ASetOfTooFewSizesIsNotedAsTheReportNotesIt) {
  col::ColumnInput in;
  // Four locations off one line (101 and 211 would put the first four on one).
  lattice(in, 1, 4, 101, 1500);
  rb::RUNSET rs = seeded(4, 50);
  const col::Columns c = col::runColumns(in, rs, 1, {});
  ASSERT_EQ(c.fits.set.size(), 1u);
  EXPECT_EQ(c.fits.status[0], "skipped: TOO FEW SAMPLE SIZES TO FIT THE CURVE");
  EXPECT_EQ(c.fits.note[0], "TOO FEW SAMPLE SIZES TO FIT THE CURVE");
  ASSERT_EQ(c.steps.set.size(), 2u);
  EXPECT_EQ(c.fits.area_all[0], c.steps.estimate[1]);
  EXPECT_TRUE(std::isnan(c.fits.index[0]));
}

// An interrupt is seen between sets too: a file of small sets, none bootstrapped, stops.
TEST(ColumnsBoundaries, AnInterruptStopsARunOfSetsTooSmallToEstimate) {
  struct Interrupt {};
  col::ColumnInput in;
  for (int id = 1; id <= 5; ++id) lattice(in, id, 4, 101, 211);
  rb::RUNSET rs = seeded(10, 50);
  int calls = 0;
  EXPECT_THROW(col::runColumns(in, rs, 1,
                               [&] {
                                 if (++calls == 3) throw Interrupt{};
                               }),
               Interrupt);
  EXPECT_EQ(calls, 3);
}

// The settings as the packages pass them are the run's: nothing is dropped on the way.
TEST(ColumnsBoundaries, ThePackagesSettingsAreTheRunsSettings) {
  col::ColumnSettings cs;
  cs.minpts = 7;
  cs.initsz = 4;
  cs.incr = 2;
  cs.nboot = 321;
  cs.maxit = 55;
  cs.crit = 1.5;
  cs.start = {300.0, 0.05};
  cs.seeds = {11, 22};
  const rb::RUNSET rs = col::runSettings(cs);
  EXPECT_EQ(rs.MINPTS, 7);
  EXPECT_EQ(rs.INITSZ, 4);
  EXPECT_EQ(rs.INCR, 2);
  EXPECT_EQ(rs.NBOOT, 321);
  EXPECT_EQ(rs.MAXIT, 55);
  EXPECT_EQ(rs.CRIT, 1.5);
  EXPECT_TRUE(rs.USERST);
  EXPECT_EQ(rs.START[0], 300.0);
  EXPECT_EQ(rs.START[1], 0.05);
  EXPECT_EQ(rs.SEED1, 11);
  EXPECT_EQ(rs.SEED2, 22);
  cs.start.clear();
  EXPECT_FALSE(col::runSettings(cs).USERST);
}

// Repeated locations are moved apart as the program's reading moves them: the same
// numbers from the columns as from the command line on the same locations.
TEST(ColumnsBoundaries, RepeatedLocationsAreMovedApartAsTheProgramReadsThem) {
  rbtest::ScratchDir dir("columns", "repeats");
  std::string file;
  col::ColumnInput in;
  for (long k = 0; k < 14; ++k) {
    // Locations 4, 8 and 12 repeat the first; 9 repeats 5.
    const long j = k % 4 == 3 ? 0 : k == 8 ? 4 : k;
    const long north = 4499000 + (j * 211) % 2001, east = 499000 + (j * 101) % 2001;
    char l[64];
    std::snprintf(l, sizeof l, " 1  1 %2ld 26 %7ld %6ld\n", k + 1, north, east);
    file += l;
    in.id.push_back(1);
    in.month.push_back(1);
    in.day.push_back(static_cast<int>(k + 1));
    in.year.push_back(26);
    in.north.push_back(static_cast<double>(north) / 100);
    in.east.push_back(static_cast<double>(east) / 100);
  }
  { std::ofstream(dir / "rep.dat") << file; }
  const std::string cmd = std::string("'") + RB_EXE + "' --settings '" + RB_SOURCE_DIR +
                          "/examples/defaults.def' --output '" + (dir / "out").string() +
                          "' --report '" + (dir / "rep").string() + "' --csv '" +
                          (dir / "e.csv").string() + "' --quiet '" + (dir / "rep.dat").string() +
                          "' </dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream csv(dir / "e.csv");
  std::vector<std::string> rows;
  for (std::string l; std::getline(csv, l);) rows.push_back(l);
  rb::RUNSET rs = seeded(10, 1000);
  const col::Columns c = col::runColumns(in, rs, 2, {});
  ASSERT_EQ(rows.size(), c.steps.estimate.size() + 1);
  for (std::size_t i = 0; i < c.steps.estimate.size(); ++i) {
    // The estimate follows id, name, the two dates, fixes and the sample size.
    std::string f = rows[i + 1];
    for (int k = 0; k < 6; ++k) f = f.substr(f.find(',') + 1);
    EXPECT_EQ(f.substr(0, f.find(',')), rb::csvNumber(c.steps.estimate[i])) << "row " << i + 1;
  }
}

}  // namespace
