// Every column of both tables, on every kind of row: against the report and the output file
// of the same run to their printed precision, and, through the tables' face fed a fit of
// known numbers, against the fit itself. Runs away from the defaults (a critical value of
// 1.96, a step above 1, estimation by date, a minimum equal to a set's size, an iteration
// limit that is met) and the boundaries around them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "cli/command.hpp"
#include "console/records.hpp"
#include "driver/tables.hpp"
#include "files/linefile.hpp"
#include "settings/defaults.hpp"

namespace rbtest {
namespace {

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

double num(const std::string& f) {
  return std::strtod(f.c_str(), nullptr);
}

// A printed number holds the table's value to its printed precision: the value edited in the
// same width and decimals gives the same text.
void expectPrinted(const std::string& printed, double value, const std::string& where) {
  const auto dot = printed.find('.');
  ASSERT_NE(dot, std::string::npos) << where << ": " << printed;
  const int decimals = static_cast<int>(printed.size() - dot - 1);
  EXPECT_EQ(rb::editF(static_cast<int>(printed.size()) + 1, decimals, value), " " + printed)
      << where << ": " << value;
}

// A date range as the output file and the report print it (" 1/ 1/26 -  6/28/26") in the
// tables' form: the year as it was read, four digits for a four-digit year.
std::string isoOf(const std::string& mdy) {
  int m = 0, d = 0, y = 0;
  EXPECT_EQ(std::sscanf(mdy.c_str(), "%d/%d/%d", &m, &d, &y), 3) << mdy;
  return rb::isoDate(m, d, y);
}

std::string isoRange(const std::string& range) {
  const auto dash = range.find(" - ");
  return isoOf(range.substr(0, dash)) + "," + isoOf(range.substr(dash + 3));
}

// The example's saved defaults with some settings changed, written by the program's own
// writer so that the layout is the one it reads.
std::string settingsWith(const std::function<void(rb::RUNSET&)>& change) {
  rb::LineFile def;
  EXPECT_TRUE(def.open(std::string(RB_SOURCE_DIR) + "/examples/defaults.def"));
  rb::RUNSET rs;
  rb::LoadFault fault;
  EXPECT_TRUE(rb::LODDEF(def, rs, fault));
  change(rs);
  rb::RecordBuffer b;
  rb::WRTDEF(b, rs);
  std::string text;
  for (const auto& r : b.records()) text += r + "\n";
  return text;
}

// The example's records, each animal's under an ID and year of the test's choosing.
std::vector<std::string> exampleRecords() {
  return lines(slurp(fs::path(RB_SOURCE_DIR) / "examples/locations.dat"));
}
std::string recordsOf(int from, int id, int count, const char* year = nullptr) {
  std::string out;
  int n = 0;
  for (auto r : exampleRecords()) {
    if (std::atoi(r.substr(0, 2).c_str()) != from || n++ >= count) continue;
    r.replace(0, 2, rb::editI(2, id));
    if (year != nullptr) r.replace(9, 2, year);
    out += r + "\n";
  }
  return out;
}

struct RunSettings {
  double crit = 2.0;
  bool limit = false;  // the fits stop at the iteration limit
  int minimum = 10;
};

// Every entry row against the output file's row and the report's entry; every fits row
// against the report's index line (its standard error column is the half-width divided by
// the critical value), coefficients, 95% figures, notes and the console's summary.
void checkTables(const Scratch& s, const std::string& console, const RunSettings& run) {
  const auto out = lines(s.read("output.txt"));
  const auto csv = lines(s.read("entries.csv"));
  const auto fits = lines(s.read("fits.csv"));
  const auto rpt = lines(s.read("report.txt"));
  ASSERT_EQ(csv.size(), out.size() + 1);
  ASSERT_EQ(csv[0], rb::CSV_HEADER);
  ASSERT_EQ(fits[0], rb::FITS_HEADER);
  std::vector<std::string> xs, ys;
  for (const auto& l : rpt) {
    if (l.find(" <= X <= ") != std::string::npos && !l.starts_with("0HOME RANGE SIZE INDEX"))
      xs.push_back(l);
    if (l.find(" <= Y <= ") != std::string::npos) ys.push_back(l);
  }
  ASSERT_EQ(xs.size(), out.size());
  ASSERT_EQ(ys.size(), out.size());
  // The last entry of each set is the polygon of all its fixes.
  std::map<std::string, std::string> areaAll;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto f = csvFields(csv[i + 1]);
    const std::string where = "entry " + std::to_string(i + 1) + " " + csv[i + 1];
    ASSERT_EQ(f.size(), 14u) << where;
    const std::string& o = out[i];
    ASSERT_EQ(o.size(), 90u) << o;
    EXPECT_EQ(f[0], words(o.substr(0, 2))[0]) << where;
    EXPECT_EQ(f[2] + "," + f[3], isoRange(o.substr(3, 19))) << where;
    EXPECT_EQ(f[4], words(o.substr(23, 3))[0]) << where;
    EXPECT_EQ(f[5], words(o.substr(27, 3))[0]) << where;
    for (std::size_t k = 0; k < 6; ++k)
      expectPrinted(words(o.substr(30 + 10 * k, 10))[0], num(f[6 + k]), where + " output");
    const auto x = words(xs[i]);
    expectPrinted(x[x.size() - 7], num(f[6]), where + " report");
    expectPrinted(x[x.size() - 6], num(f[7]), where + " report");
    expectPrinted(x[x.size() - 5], num(f[8]), where + " report");
    expectPrinted(x.back(), num(f[9]), where + " report");
    const auto y = words(ys[i]);
    expectPrinted(y[0], num(f[10]), where + " report");
    expectPrinted(y[4], num(f[11]), where + " report");
    // Interval X is the estimate -/+ the critical value times the standard error.
    EXPECT_NEAR(num(f[8]), num(f[6]) - run.crit * num(f[7]), 1e-9 * (1 + std::fabs(num(f[6]))));
    EXPECT_NEAR(num(f[9]), num(f[6]) + run.crit * num(f[7]), 1e-9 * (1 + std::fabs(num(f[6]))));
    EXPECT_EQ(f[1] + f[12], "") << where;  // no names map, and the defaults state no unit
    if (f[4] == f[5]) areaAll[f[0] + f[2] + f[3]] = f[6];
  }
  std::vector<std::vector<std::string>> index, a, b, n95, area95;
  int boxes = 0, levelled = 0;
  for (const auto& l : rpt) {
    if (l.starts_with("0HOME RANGE SIZE INDEX")) index.push_back(words(l));
    if (l.starts_with("   A =")) a.push_back(words(l));
    if (l.starts_with("   B =")) b.push_back(words(l));
    if (l.starts_with("0      AT 95% OF INDEX, SAMPLE SIZE")) n95.push_back(words(l));
    if (l.starts_with("                        HOME RANGE AREA =")) area95.push_back(words(l));
    if (l.find("FAILURE TO CONVERGE") != std::string::npos) ++boxes;
    if (l == rb::NOTE_NOT_LEVELLED) ++levelled;
  }
  // The console's lines after its heading, one per set.
  auto sum = lines(console);
  ASSERT_EQ(sum.size(), fits.size());
  std::size_t fitted = 0;
  int limits = 0, above = 0;
  for (std::size_t i = 1; i < fits.size(); ++i) {
    const auto f = csvFields(fits[i]);
    const std::string where = "set " + std::to_string(i) + " " + fits[i];
    ASSERT_EQ(f.size(), 56u) << where;
    const std::string& line = sum[i];
    EXPECT_EQ(f[0], words(line)[0]) << where;
    EXPECT_EQ(f[2] + "," + f[3], isoRange(line.substr(5, 19))) << where;
    EXPECT_EQ(f[4], words(line.substr(24, 6))[0]) << where;
    EXPECT_EQ(f[1] + f[18], "") << where;  // no names map, no unit stated
    const std::string& status = f[15];
    if (status.starts_with("skipped: ONLY ")) {
      // Too few fixes: no entries, no area, no fit.
      EXPECT_EQ(status, "skipped: ONLY " + f[4] + " LOCATIONS, FEWER THAN THE MINIMUM OF " +
                            std::to_string(run.minimum))
          << where;
      for (std::size_t k = 5; k < 15; ++k) EXPECT_EQ(f[k], "") << where << " field " << k;
      EXPECT_EQ(f[16] + f[17], "") << where;
      EXPECT_NE(line.find("NOT ANALYSED: TOO FEW LOCATIONS"), std::string::npos) << where;
      continue;
    }
    ASSERT_TRUE(areaAll.count(f[0] + f[2] + f[3])) << where;
    EXPECT_EQ(f[5], areaAll[f[0] + f[2] + f[3]]) << where;
    if (status.starts_with("skipped: ")) {
      // Not fitted: the reason is the report's note, every fit field empty.
      bool noted = false;
      for (const auto& l : rpt) noted = noted || l == "0" + status.substr(9);
      EXPECT_TRUE(noted) << where;
      for (std::size_t k = 6; k < 15; ++k) EXPECT_EQ(f[k], "") << where << " field " << k;
      EXPECT_EQ(f[16] + f[17], "") << where;
      EXPECT_NE(line.find("CURVE NOT FITTED"), std::string::npos) << where;
      continue;
    }
    ASSERT_LT(fitted, index.size()) << where;
    const auto& ix = index[fitted];
    const double A = num(f[6]), hw1 = num(f[8]) - A;
    expectPrinted(ix[4], A, where);
    // The standard error column: the half-width divided by the critical value.
    expectPrinted(ix[5], hw1 / run.crit, where + " index std err");
    expectPrinted(ix[6], num(f[7]), where);
    expectPrinted(ix[10], num(f[8]), where);
    EXPECT_NEAR(A - num(f[7]), hw1, 1e-9 * A) << where;
    expectPrinted(a[fitted][2], A, where);
    expectPrinted(b[fitted][2], num(f[9]), where);
    EXPECT_NEAR(num(f[11]) - num(f[9]), num(f[9]) - num(f[10]), 1e-12) << where;
    EXPECT_GT(num(f[11]), num(f[10])) << where;
    // The summary line: area of all fixes, the index and its interval (the console drops
    // the carriage control column).
    expectPrinted(words(line.substr(30, 10))[0], num(f[5]), where + " summary");
    expectPrinted(words(line.substr(40, 10))[0], A, where + " summary");
    expectPrinted(words(line.substr(50, 10))[0], num(f[7]), where + " summary");
    expectPrinted(words(line.substr(62, 10))[0], num(f[8]), where + " summary");
    if (f[12].empty()) {
      EXPECT_EQ(n95[fitted].back(), "********") << where;
      EXPECT_EQ(f[13] + f[16] + f[17], "") << where;
    } else {
      expectPrinted(n95[fitted].back(), num(f[12]), where);
      expectPrinted(area95[fitted].back(), num(f[13]), where);
      const bool n95Above = num(f[12]) > num(f[4]), areaAbove = num(f[5]) > num(f[8]);
      EXPECT_EQ(f[16], n95Above ? "true" : "false") << where;
      EXPECT_EQ(f[17], areaAbove ? "true" : "false") << where;
      EXPECT_EQ(line.find("95% SAMPLE SIZE ABOVE THE FIXES") != std::string::npos, n95Above)
          << where;
      EXPECT_EQ(line.find("AREA OF ALL FIXES ABOVE THE INDEX'S INTERVAL") != std::string::npos,
                areaAbove)
          << where;
      above += areaAbove ? 1 : 0;
    }
    EXPECT_GT(std::atoi(f[14].c_str()), 0) << where;
    EXPECT_EQ(status, run.limit ? "limit" : "converged") << where;
    EXPECT_EQ(line.find("NOT CONVERGED") != std::string::npos, status == "limit") << where;
    limits += status == "limit" ? 1 : 0;
    ++fitted;
  }
  EXPECT_EQ(fitted, index.size());
  EXPECT_EQ(boxes, limits);
  EXPECT_EQ(levelled, above);
}

class Columns : public ::testing::Test {
 protected:
  Columns() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  CmdResult run(const std::string& settings, const std::string& locations) {
    s.write("run.def", settings);
    s.write("locations.dat", locations);
    return runArgs(s,
                   "--settings run.def --output output.txt --report report.txt --csv entries.csv "
                   "--fits fits.csv locations.dat");
  }
  Scratch s;
};

TEST_F(Columns, DefaultsOnConvergedNotFittedAndTooSmallSets) {
  // The example; a set of exactly the minimum (10) fixes with two-digit year 00; one of 9;
  // and one whose fixes all coincide (not fitted).
  std::string locs;
  for (int id : {1, 2, 3}) locs += recordsOf(id, id, 999);
  locs += recordsOf(2, 4, 10, "00") + recordsOf(3, 5, 9);
  for (int i = 0; i < 12; ++i) locs += " 6  7  1 26 4512351 511940\n";
  // A second data set: 100 fixes spread evenly over a disc, whose polygon of all fixes lies
  // above the index's interval.
  for (auto rec : lines(slurp(fs::path(RB_SOURCE_DIR) / "tests/ending/uniform-disk.dat")))
    locs += rec.replace(0, 2, " 7") + "\n";
  const CmdResult r = run(settingsWith([](rb::RUNSET& rs) { rs.NBOOT = 200; }), locs);
  ASSERT_EQ(r.status, 0) << r.err;
  checkTables(s, r.out, {});
  const auto fits = lines(s.read("fits.csv"));
  ASSERT_EQ(fits.size(), 8u);
  EXPECT_EQ(csvFields(fits[7])[17], "true") << fits[7];
  EXPECT_EQ(csvFields(fits[3])[16], "true") << fits[3];
  EXPECT_EQ(csvFields(fits[4])[2], "00-03-01");
  EXPECT_EQ(csvFields(fits[4])[4], "10");
  EXPECT_EQ(csvFields(fits[5])[15], "skipped: ONLY 9 LOCATIONS, FEWER THAN THE MINIMUM OF 10");
  EXPECT_TRUE(csvFields(fits[6])[15].starts_with("skipped: NO VALID START VALUE")) << fits[6];
}

TEST_F(Columns, CriticalValueStepAndMinimumAwayFromTheDefaults) {
  // 1.96, a step of 40 (animal 3's 36 fixes then give two rows: too few to fit), a minimum
  // of 36, animal 3's size; a copy of it one fix short is not analysed.
  const std::string settings = settingsWith([](rb::RUNSET& rs) {
    rs.CRIT = 1.96;
    rs.INCR = 40;
    rs.MINPTS = 36;
  });
  std::string locs;
  for (int id : {1, 2, 3}) locs += recordsOf(id, id, 999);
  locs += recordsOf(3, 9, 35);
  const CmdResult r = run(settings, locs);
  ASSERT_EQ(r.status, 0) << r.err;
  checkTables(s, r.out, {1.96, false, 36});
  const auto csv = lines(s.read("entries.csv"));
  std::vector<std::string> sizes;
  for (std::size_t i = 1; i < csv.size(); ++i) sizes.push_back(csvFields(csv[i])[5]);
  EXPECT_EQ(sizes, (std::vector<std::string>{"3", "43", "72", "3", "43", "48", "3", "36"}));
  const auto fits = lines(s.read("fits.csv"));
  ASSERT_EQ(fits.size(), 5u);
  EXPECT_EQ(csvFields(fits[3])[15], "skipped: TOO FEW SAMPLE SIZES TO FIT THE CURVE");
  EXPECT_EQ(csvFields(fits[4])[15], "skipped: ONLY 35 LOCATIONS, FEWER THAN THE MINIMUM OF 36");
}

TEST_F(Columns, ByDateAtTheIterationLimit) {
  // Periods January-March, April-June, July-December; the fit stops after 2 iterations.
  const std::string settings = settingsWith([](rb::RUNSET& rs) {
    rs.BYDATE = true;
    rs.PERIOD = {1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3};
    rs.MAXIT = 2;
    rs.NBOOT = 200;
  });
  std::string locs;
  for (int id : {1, 2, 3}) locs += recordsOf(id, id, 999);
  const CmdResult r = run(settings, locs);
  ASSERT_EQ(r.status, 0) << r.err;
  checkTables(s, r.out, {2.0, true});
  const auto fits = lines(s.read("fits.csv"));
  // Animal 1 in two periods, 2 in two, 3 in two.
  ASSERT_EQ(fits.size(), 7u);
  EXPECT_EQ(csvFields(fits[1])[0] + csvFields(fits[2])[0], "11");
}

TEST_F(Columns, InputNamesOfEightyCharactersAreTakenWhole) {
  const std::string name80 = std::string(76, 'n') + ".dat", out80 = std::string(80, 'o');
  s.copyExample("locations.dat");
  s.copyExample("defaults.def");
  fs::rename(s / "locations.dat", s / name80);
  const CmdResult r = runArgs(
      s, "--settings defaults.def --quiet --output " + out80 + " --report report.txt " + name80);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string rpt = s.read("report.txt");
  EXPECT_NE(rpt.find("  INPUT FILE:  " + name80), std::string::npos);
  EXPECT_NE(rpt.find(out80), std::string::npos);
  // One more character is refused before anything is written.
  fs::rename(s / name80, s / ("n" + name80));
  const CmdResult r81 =
      runArgs(s, "--settings defaults.def --output o.txt --report r.txt n" + name80);
  EXPECT_EQ(r81.status, 2);
  EXPECT_FALSE(fs::exists(s / "o.txt"));
}

}  // namespace
}  // namespace rbtest
