/*
 * Checks how a RUNSET is written to a text file of fixed-column records and read back, and how a
 * file that has been edited by hand is judged. Many tests take the records of defaultFile, change
 * a few by index, write them into a temporary directory and load them with LODDEF, which describes
 * a refusal in a LoadFault. Others save with WRTDEF first and compare the text, the values loaded
 * again, or both. The tests of loadDefaults and MENU run on a scripted console and compare the
 * whole screen. Faults count records from 1 and the vectors from 0, so recs[12] is record 13.
 */
#include "settings/defaults.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "console/records.hpp"
#include "files/files.hpp"
#include "input/fmttxt.hpp"
#include "run/types.hpp"
#include "settings/menu.hpp"
#include "support.hpp"

namespace rb {
namespace {

using test::Screen;
using test::Script;

// The file of the defaults with seeds 135 and 2135, record by record.
std::vector<std::string> defaultFile() {
  // Two flags decide which further records exist: "Y" at index 3 puts twelve period records before
  // the seeds, and "Y" at index 14 puts a record of start values after it. The format text has 42
  // characters and gets 18 blanks to fill its 60 columns. It must agree with the six column
  // records after it, for example T28,F6.1 with " 28 33  1": first column 28, width 6, one
  // decimal. A test that changes one side and still expects a load has to change the other.
  return {
      " 10",    "  3  1",       " 1000",
      "N",      "   135  2135", "(T11,I2, T15,3(I2,1X), T28,F6.1, T40,F5.1)" + std::string(18, ' '),
      " 11 12", " 15 16",       " 18 19",
      " 21 22", " 28 33  1",    " 40 44  1",
      "   2.0", "  100",        "N"};
}

// Sets just the seeds. The rest are RUNSET's own initial values, so a changed built-in default
// shows up as a difference from defaultFile.
RUNSET defaultsWithSeeds() {
  RUNSET rs;
  rs.SEED1 = 135;
  rs.SEED2 = 2135;
  return rs;
}

class Defaults : public test::TempDir {
 protected:
  // Returns void because ASSERT_TRUE requires it; a failed assertion leaves this helper but not
  // the calling test. Closing belongs to saving, since the tests read the file straight afterwards
  // and need its complete text.
  void save(const RUNSET& rs, const std::string& p) {
    RecordFile f;
    ASSERT_TRUE(f.create(p));
    WRTDEF(f, rs);
    ASSERT_TRUE(f.close());
  }
  // Uses EXPECT_TRUE because ASSERT_TRUE cannot stand in a function that returns a value. The
  // result is LODDEF's verdict; when it is false, fault tells which record was refused and why.
  bool load(const std::string& p, RUNSET& rs, LoadFault& fault) {
    LineFile f;
    EXPECT_TRUE(f.open(p));
    return LODDEF(f, rs, fault);
  }
};

// Compares floating-point values exactly, so a test whose values lose digits in the file must pass
// the rounded ones as the expectation. UNIT is not compared here; tests that depend on it check it
// themselves.
void expectSame(const RUNSET& a, const RUNSET& b) {
  EXPECT_EQ(a.MINPTS, b.MINPTS);
  EXPECT_EQ(a.INITSZ, b.INITSZ);
  EXPECT_EQ(a.INCR, b.INCR);
  EXPECT_EQ(a.NBOOT, b.NBOOT);
  EXPECT_EQ(a.BYDATE, b.BYDATE);
  EXPECT_EQ(a.PERIOD, b.PERIOD);
  EXPECT_EQ(a.SEED1, b.SEED1);
  EXPECT_EQ(a.SEED2, b.SEED2);
  EXPECT_EQ(a.LAYOUT, b.LAYOUT);
  EXPECT_EQ(a.FMTTXT, b.FMTTXT);
  EXPECT_EQ(a.CRIT, b.CRIT);
  EXPECT_EQ(a.MAXIT, b.MAXIT);
  EXPECT_EQ(a.USERST, b.USERST);
  EXPECT_EQ(a.START, b.START);
}

// Compares the complete text, so column widths, trailing blanks and the last line end are held as
// firmly as the values.
TEST_F(Defaults, DefaultsAreWrittenAsTheWorkedExample) {
  save(defaultsWithSeeds(), path("d.txt"));
  EXPECT_EQ(test::readFile(path("d.txt")), test::joinLines(defaultFile()));
}

TEST_F(Defaults, DefaultsComeBackExactly) {
  save(defaultsWithSeeds(), path("d.txt"));
  RUNSET back;
  // These differ from what the file holds, so equality after the load proves that the loader
  // stored them and did not just leave them alone.
  back.MINPTS = 50;
  back.FMTTXT = std::string(60, 'x');
  back.SEED1 = 1;
  LoadFault fault;
  ASSERT_TRUE(load(path("d.txt"), back, fault));
  expectSame(back, defaultsWithSeeds());
  // The text proper ends at character 42; the blanks up to 60 must survive the load, because
  // FMTTXT is compared at its full width.
  EXPECT_EQ(back.FMTTXT.substr(42), std::string(18, ' '));
}

TEST_F(Defaults, ByDateAndStartValuesRoundTrip) {
  RUNSET rs = defaultsWithSeeds();
  rs.MINPTS = 500;
  rs.INITSZ = 999;
  rs.INCR = 7;
  rs.NBOOT = 2000;
  rs.BYDATE = true;
  rs.PERIOD = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 12};
  rs.SEED1 = 32767;
  rs.SEED2 = 1;
  // First and last column for animal ID, month, day and year, then first column, last column and
  // implied decimals for north (9-14, 0) and east (20-28, 3).
  rs.LAYOUT = {1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 0, 20, 28, 3};
  // The loader refuses columns that do not match the format text, so the text has to be built
  // again whenever LAYOUT changes.
  rs.FMTTXT = buildFmttxt(rs.LAYOUT);
  rs.CRIT = 1.96;
  rs.MAXIT = 99999;
  rs.USERST = true;
  rs.START = {123.4567, 0.0234};
  save(rs, path("d.txt"));
  const std::string text = test::readFile(path("d.txt"));
  // 15 basic records, 12 periods and 1 record of start values make 28.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 28);
  EXPECT_NE(text.find("\n  1.96\n"), std::string::npos);
  // Each start value has 12 columns and six significant digits. 123.4567 becomes " 123.457" with
  // four blanks where an exponent would stand, and 0.0234 becomes " .234000E-01".
  EXPECT_NE(text.find("\n 123.457     .234000E-01\n"), std::string::npos);

  RUNSET back;
  LoadFault fault;
  ASSERT_TRUE(load(path("d.txt"), back, fault));
  RUNSET want = rs;
  // The first start value comes back with the six digits that were saved, not as 123.4567; 0.0234
  // fits in six digits and is unchanged.
  want.START = {123.457, 0.0234};
  expectSame(back, want);
}

TEST_F(Defaults, RecordCounts) {
  struct Case {
    bool bydate, userst;
    int records;
  };
  // The counts follow from the two flags: 15 records, 12 more with by-date and 1 more with user
  // start values, so 15, 16, 27 and 28.
  for (Case c : {Case{false, false, 15}, {false, true, 16}, {true, false, 27}, {true, true, 28}}) {
    RUNSET rs = defaultsWithSeeds();
    rs.BYDATE = c.bydate;
    rs.PERIOD.fill(3);
    rs.USERST = c.userst;
    save(rs, path("d.txt"));
    const std::string text = test::readFile(path("d.txt"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.records);
  }
}

TEST_F(Defaults, CriticalValueIsSavedWithTheDecimalsItNeedsAndComesBackExactly) {
  struct Case {
    double crit;
    const char* saved;
  };
  // The field is six columns wide, and the writer uses as many decimals as the value needs. 2.0
  // keeps one decimal, 0.12345 fits only without its leading zero, and 0.000001 needs the exponent
  // form .1E-05. Since the loaded value is compared with ==, a saved text that is merely close
  // would fail.
  const Case cases[] = {{2.0, "   2.0"},     {12.5, "  12.5"},   {9999.9, "9999.9"},
                        {1.96, "  1.96"},    {0.05, "   .05"},   {0.001, "  .001"},
                        {0.12345, ".12345"}, {2.5758, "2.5758"}, {0.000001, ".1E-05"},
                        {3e-9, ".3E-08"}};
  for (Case c : cases) {
    RUNSET rs = defaultsWithSeeds();
    rs.CRIT = c.crit;
    save(rs, path("d.txt"));
    auto recs = defaultFile();
    recs[12] = c.saved;
    EXPECT_EQ(test::readFile(path("d.txt")), test::joinLines(recs)) << c.crit;
    RUNSET back;
    LoadFault fault;
    ASSERT_TRUE(load(path("d.txt"), back, fault)) << c.crit;
    EXPECT_EQ(back.CRIT, c.crit);
  }
}

TEST_F(Defaults, OnlyACapitalYMeansYes) {
  auto recs = defaultFile();
  // A small y counts as no, so no period records are expected after index 3 and no start values
  // after index 14. The 15 records therefore load; taken as yes, the seeds would be read as the
  // first period.
  recs[3] = "y";
  recs[14] = "y";
  test::writeFile(path("d.txt"), test::joinLines(recs));
  RUNSET back;
  // Marker values: with both flags read as no, the loader must leave PERIOD and START untouched.
  back.PERIOD.fill(9);
  back.START = {4.0, 5.0};
  LoadFault fault;
  ASSERT_TRUE(load(path("d.txt"), back, fault));
  EXPECT_FALSE(back.BYDATE);
  EXPECT_FALSE(back.USERST);
  EXPECT_EQ(back.SEED1, 135);  // the record after "y" is the seeds
  EXPECT_EQ(back.PERIOD[0], 9);
  EXPECT_EQ(back.START[1], 5.0);
}

TEST_F(Defaults, ValuesWithinTheirFieldsAreTakenAsTheInputRulesReadThem) {
  auto recs = defaultFile();
  recs[0] = "12 ";     // left in its field
  recs[1] = "  3 +2";  // a sign
  // F5.0 goes with the 0 decimals in recs[11] below; changing just one of the two would be refused
  // as a mismatch with the format text.
  recs[5] = "(T11,I2, T15,3(I2,1X), T28,F6.1, T40,F5.0)";
  recs[11] = " 40 44  0";
  recs[12] = "  2.  ";  // a point and nothing after it
  recs[14] = "Y";
  // The first value fills columns 1-12. The second starts in column 13 and ends before column 24,
  // which is accepted because a record may be shorter than its last field.
  recs.push_back("    1.234567  1.5E-03");  // an exponent
  test::writeFile(path("d.txt"), test::joinLines(recs));
  RUNSET back;
  LoadFault fault;
  ASSERT_TRUE(load(path("d.txt"), back, fault)) << fault.record << " " << fault.detail;
  EXPECT_EQ(back.MINPTS, 12);
  EXPECT_EQ(back.INCR, 2);
  EXPECT_EQ(back.LAYOUT[13], 0);
  EXPECT_DOUBLE_EQ(back.CRIT, 2.0);
  EXPECT_DOUBLE_EQ(back.START[0], 1.234567);
  EXPECT_DOUBLE_EQ(back.START[1], 0.0015);
  EXPECT_EQ(back.UNIT, "");
}

// Hand edits whose text does not fit the field the layout gives it: cut at the field's edge
// or with decimals implied they would load as another number without a word.
TEST_F(Defaults, TextThatDoesNotFitItsFieldIsRefusedNamingRecordAndField) {
  struct Case {
    int record;  // 0-based
    const char* text;
    int shown;  // the record number in the message
    const char* what;
    const char* detail;
  };
  // The rows cover four kinds of misfit: no decimal point, text beyond the last field, a blank
  // field and a blank inside a value. "  10" shows the danger: cut to three columns it would load
  // as 1. In "   3  1" the first field is blank too, but the text in column 7 is what gets
  // reported, so that check comes first. "  1 35  2135" fails because columns 1-6 hold "  1 35",
  // which could be read as 135.
  const Case cases[] = {
      {12, "     2", 13, "CRITICAL VALUE",
       "field CRITICAL VALUE (columns 1-6) has no decimal point"},
      {12, "2", 13, "CRITICAL VALUE", "field CRITICAL VALUE (columns 1-6) has no decimal point"},
      {12, "   2.0 ", 13, "CRITICAL VALUE", ""},
      {12, "    2.0", 13, "CRITICAL VALUE",
       "text in column 7 stands beyond field CRITICAL VALUE (columns 1-6)"},
      {2, "1000.7", 3, "BOOTSTRAP SAMPLES",
       "text in column 6 stands beyond field SAMPLES (columns 1-5)"},
      {13, "99999999999", 14, "ITERATIONS",
       "text in column 6 stands beyond field ITERATIONS (columns 1-5)"},
      {0, "  10", 1, "MINIMUM SAMPLE SIZE",
       "text in column 4 stands beyond field MINIMUM (columns 1-3)"},
      {1, "   3  1", 2, "SAMPLE SIZES",
       "text in column 7 stands beyond field INCREMENT (columns 4-6)"},
      {1, "     1", 2, "SAMPLE SIZES", "field INITIAL SIZE (columns 1-3) is blank"},
      {1, "  3   ", 2, "SAMPLE SIZES", "field INCREMENT (columns 4-6) is blank"},
      {4, "  1 35  2135", 5, "SEEDS", "field SEED 1 (columns 1-6) holds a blank inside its value"},
      {3, "No", 4, "BY DATE", "text in column 2 stands beyond field BY DATE (column 1)"},
      {5, "(T11,I2, T15,3(I2,1X), T28,F6.1, T40,F5.1)                   x", 6, "INPUT FORMAT TEXT",
       "text in column 62 stands beyond field FORMAT TEXT (columns 1-60)"},
      {10, " 28 33  1 ", 11, "UTM NORTH COLUMNS", ""},
      {10, " 28 33   1", 11, "UTM NORTH COLUMNS",
       "text in column 10 stands beyond field DIGITS (columns 7-9)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto recs = defaultFile();
    recs[static_cast<std::size_t>(c.record)] = c.text;
    test::writeFile(path("d.txt"), test::joinLines(recs));
    RUNSET back;
    LoadFault fault;
    const bool ok = load(path("d.txt"), back, fault);
    // A row without a detail expects the load to succeed, so the checks on the fault below do not
    // apply to it.
    if (*c.detail == '\0') {
      // trailing blanks behind the last field are no text
      EXPECT_TRUE(ok) << fault.detail;
      continue;
    }
    ASSERT_FALSE(ok);
    EXPECT_EQ(fault.kind, LoadFault::Kind::Misfit);
    EXPECT_EQ(fault.record, c.shown);
    EXPECT_EQ(fault.what, c.what);
    EXPECT_EQ(fault.detail, c.detail);
  }
  // The start values: both fields with their decimal points.
  auto recs = defaultFile();
  recs[14] = "Y";
  // 150.50 ends in column 12 and the lone 1 in column 24, so both are in place and just the
  // missing point is at fault. The record is number 16 because it follows the flag in record 15.
  recs.push_back("      150.50           1");
  test::writeFile(path("d.txt"), test::joinLines(recs));
  RUNSET back;
  LoadFault fault;
  ASSERT_FALSE(load(path("d.txt"), back, fault));
  EXPECT_EQ(fault.record, 16);
  EXPECT_EQ(fault.detail, "field PARAMETER 2 (columns 13-24) has no decimal point");
}

TEST_F(Defaults, TheUnitIsATrailingRecordWrittenOnlyWhenKnown) {
  RUNSET rs = defaultsWithSeeds();
  // Each unit adds one line after the 15 records and changes nothing before it. The last pass
  // leaves "m2" in rs.UNIT, which the part after the loop relies on.
  for (const char* unit : {"ha", "km2", "m2"}) {
    rs.UNIT = unit;
    save(rs, path("d.txt"));
    EXPECT_EQ(test::readFile(path("d.txt")),
              test::joinLines(defaultFile()) + "UNIT " + unit + "\n");
    RUNSET back;
    LoadFault fault;
    ASSERT_TRUE(load(path("d.txt"), back, fault)) << fault.detail;
    EXPECT_EQ(back.UNIT, unit);
    expectSame(back, rs);
  }
  // With user start values the unit follows them.
  rs.USERST = true;
  // The start values now take record 16 and the unit moves to 17, so the loader must work out its
  // place from the flag.
  rs.START = {150.5, 0.5};
  save(rs, path("d.txt"));
  RUNSET back;
  LoadFault fault;
  ASSERT_TRUE(load(path("d.txt"), back, fault)) << fault.detail;
  EXPECT_EQ(back.UNIT, "m2");
  // Whatever else follows the last record is refused, naming the record.
  struct Case {
    std::vector<std::string> tail;
    int record;
    const char* detail;
  };
  // Text that begins with UNIT but is not one of the three accepted records gets the message about
  // the unit; other text, even an empty line, gets the general one. After a valid unit in record
  // 16 nothing more may come, so a second unit is refused as record 17.
  const Case cases[] = {
      {{"UNIT acres"}, 16, "(UNIT) must be UNIT ha, UNIT km2 or UNIT m2"},
      {{"UNITS ha"}, 16, "(UNIT) must be UNIT ha, UNIT km2 or UNIT m2"},
      {{""},
       16,
       "follows the last record of the settings (only a record UNIT ha, UNIT km2 or UNIT m2 may "
       "follow it)"},
      {{" 10"},
       16,
       "follows the last record of the settings (only a record UNIT ha, UNIT km2 or UNIT m2 may "
       "follow it)"},
      {{"UNIT ha", "UNIT km2"}, 17, "follows the last record (UNIT)"},
  };
  for (const Case& c : cases) {
    auto recs = defaultFile();
    recs.insert(recs.end(), c.tail.begin(), c.tail.end());
    test::writeFile(path("d.txt"), test::joinLines(recs));
    RUNSET b;
    LoadFault f;
    ASSERT_FALSE(load(path("d.txt"), b, f)) << c.tail[0];
    EXPECT_EQ(f.kind, LoadFault::Kind::Extra);
    EXPECT_EQ(f.record, c.record);
    EXPECT_EQ(f.detail, c.detail);
  }
}

// Exercises the converters without the loader. They are more lenient than LODDEF: "1 2" converts
// to 12 here, while the loader refuses a blank inside a value before it would be converted. Both
// rules are needed, so a change to one must not be carried over to the other.
TEST(Convert, RealAndIntegerFields) {
  struct R {
    const char* f;
    int d;
    bool ok;
    double v;
  };
  // The second member is the number of implied decimals, used when the text has no point: "    20"
  // gives 2.0 and "451234" gives 45123.4. An exponent applies after that, so "2E1" is 0.2 times
  // 10, and "15-1" is 1.5 times 0.1, or 0.15. A sign alone can introduce the exponent, as in
  // "1.5+2", which is 150.
  for (R c : {R{"  1.96", 1, true, 1.96},
              {"    20", 1, true, 2.0},
              {"", 1, true, 0.0},
              {" 2 0 ", 1, true, 2.0},
              {"2E1", 1, true, 2.0},
              {"1.5+2", 1, true, 150.0},
              {"15-1", 1, true, 0.15},
              {"1.5D0", 1, true, 1.5},
              {"-.5", 1, true, -0.5},
              {"451234", 1, true, 45123.4},
              {"1.2.3", 1, false, 0},
              {"abc", 1, false, 0},
              {"1E", 1, false, 0},
              {".", 1, false, 0},
              {"--1", 1, false, 0},
              {"******", 1, false, 0}}) {
    // A value that no row expects, so a conversion that reports success without storing a result
    // is noticed. After a failure the content of v is not checked.
    double v = -7.0;
    EXPECT_EQ(convertReal(c.f, c.d, v), c.ok) << c.f;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.v) << c.f;
    }
  }
  struct I {
    const char* f;
    bool ok;
    int v;
  };
  // Blanks are skipped and a blank field counts as 0, but a sign alone, a point, or a number too
  // large for an int fails.
  for (I c : {I{" 12", true, 12},
              {" -5", true, -5},
              {"1 2", true, 12},
              {"   ", true, 0},
              {"+", false, 0},
              {"1.0", false, 0},
              {"***", false, 0},
              {"9999999999", false, 0}}) {
    int v = -7;
    EXPECT_EQ(convertInt(c.f, v), c.ok) << c.f;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.f;
    }
  }
}

// A file that cannot be used is refused as a whole: the message names the record and the
// settings stay as they were.
TEST_F(Defaults, UnusableFilesAreRefusedWithTheSettingsUnchanged) {
  struct Case {
    int record;  // 0-based record to change (-1: cut the file after `keep` records)
    const char* text;
    std::size_t keep;
    const char* message;
  };
  // The messages tell five cases apart: the file ends early, the text is no number, the value is
  // out of range, the columns disagree with the format text, or the text does not fit its field. "
  // 15 17" belongs to the fourth, because I2 at column 15 ends at 16. For the last case the detail
  // from LODDEF appears in capitals on a second line. A row that cuts the file names the first
  // absent record, so 8 kept records give record 9.
  const Case cases[] = {
      {-1, "", 8, "0THE SAVED DEFAULTS FILE ENDS BEFORE RECORD 9 (DAY COLUMNS)."},
      {-1, "", 0, "0THE SAVED DEFAULTS FILE ENDS BEFORE RECORD 1 (MINIMUM SAMPLE SIZE)."},
      {0, " 1O", 0,
       "0RECORD 1 (MINIMUM SAMPLE SIZE) OF THE SAVED DEFAULTS FILE CANNOT BE CONVERTED."},
      {0, "  2", 0,
       "0RECORD 1 (MINIMUM SAMPLE SIZE) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT "
       "USE."},
      {0, "501", 0,
       "0RECORD 1 (MINIMUM SAMPLE SIZE) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT "
       "USE."},
      {1, "  2  1", 0,
       "0RECORD 2 (SAMPLE SIZES) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT USE."},
      {1, "  3  0", 0,
       "0RECORD 2 (SAMPLE SIZES) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT USE."},
      {2, " 2001", 0,
       "0RECORD 3 (BOOTSTRAP SAMPLES) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT "
       "USE."},
      {2, "    0", 0,
       "0RECORD 3 (BOOTSTRAP SAMPLES) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT "
       "USE."},
      {4, "     0     5", 0,
       "0RECORD 5 (SEEDS) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT USE."},
      {5, "(T11,I2, T15,3(I2,1X))", 0,
       "0RECORD 6 (INPUT FORMAT TEXT) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT "
       "USE."},
      {11, " 40 4x  1", 0,
       "0RECORD 12 (UTM EAST COLUMNS) OF THE SAVED DEFAULTS FILE CANNOT BE CONVERTED."},
      {12, "    .0", 0,
       "0RECORD 13 (CRITICAL VALUE) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT USE."},
      {12, "  -1.0", 0,
       "0RECORD 13 (CRITICAL VALUE) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT USE."},
      {13, "    1", 0,
       "0RECORD 14 (ITERATIONS) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT USE."},
      // a value that its 6 columns cannot show again, and one past the largest they show
      {12, "1.5E-6", 0,
       "0RECORD 13 (CRITICAL VALUE) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT USE."},
      {12, "1.E+04", 0,
       "0RECORD 13 (CRITICAL VALUE) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT USE."},
      // columns that cannot be columns, and columns that are not the format text's fields
      {6, "999999", 0,
       "0RECORD 7 (ANIMAL ID COLUMNS) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT "
       "USE."},
      {8, " -5 19", 0,
       "0RECORD 9 (DAY COLUMNS) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT USE."},
      {9, " 22 21", 0,
       "0RECORD 10 (YEAR COLUMNS) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT USE."},
      {10, " 28 33  7", 0,
       "0RECORD 11 (UTM NORTH COLUMNS) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT "
       "USE."},
      {6, "  1  2", 0,
       "0RECORD 7 (ANIMAL ID COLUMNS) OF THE SAVED DEFAULTS FILE DOES NOT MATCH ITS FORMAT TEXT."},
      {7, " 15 17", 0,
       "0RECORD 8 (MONTH COLUMNS) OF THE SAVED DEFAULTS FILE DOES NOT MATCH ITS FORMAT TEXT."},
      {11, " 40 44  2", 0,
       "0RECORD 12 (UTM EAST COLUMNS) OF THE SAVED DEFAULTS FILE DOES NOT MATCH ITS FORMAT "
       "TEXT."},
      {14, "Y", 0, "0THE SAVED DEFAULTS FILE ENDS BEFORE RECORD 16 (START VALUES)."},
      {12, "     2", 0,
       "0RECORD 13 (CRITICAL VALUE) OF THE SAVED DEFAULTS FILE DOES NOT FIT ITS LAYOUT:\n"
       "FIELD CRITICAL VALUE (COLUMNS 1-6) HAS NO DECIMAL POINT."},
      {14, "NY", 0,
       "0RECORD 15 (START VALUES FLAG) OF THE SAVED DEFAULTS FILE DOES NOT FIT ITS LAYOUT:\n"
       "TEXT IN COLUMN 2 STANDS BEYOND FIELD START VALUES FLAG (COLUMN 1)."},
  };
  for (const Case& c : cases) {
    auto recs = defaultFile();
    if (c.record < 0)
      recs.resize(c.keep);
    else
      recs[static_cast<std::size_t>(c.record)] = c.text;
    test::writeFile(path("d.txt"), test::joinLines(recs));

    // The file name is the one line typed, so a refused file must not lead to a second question:
    // the expected screen ends with the message.
    Script sc{path("d.txt")};
    RUNSET rs = defaultsWithSeeds();
    // 42 and 3.5 are neither the defaults nor in any of the files. A loader that stored values as
    // it read them, or reset the settings on failure, would be caught, even when the fault lies in
    // a late record such as 14.
    rs.MINPTS = 42;
    rs.CRIT = 3.5;
    const RUNSET before = rs;
    std::string deffile(80, ' ');
    loadDefaults(sc.con, rs, deffile);
    expectSame(rs, before);
    Screen e;
    e.ask("0PREVIOUSLY SAVED DEFAULTS FILE NAME? ", path("d.txt"))
        .rec(c.message)
        .rec(" THE FILE IS NOT LOADED; THE SETTINGS ARE UNCHANGED.");
    EXPECT_EQ(sc.out.str(), e.str()) << c.message;
  }
}

// Start values from which the fit cannot start are refused like the other unusable values.
TEST_F(Defaults, StartValuesThatCannotStartAFitAreRefused) {
  struct Case {
    const char* a;  // each field of 12 columns, right-aligned
    const char* b;
    bool ok;
  };
  // Both values must be above zero and of moderate size. The last three rows are extremes in the
  // saved notation: .100000E+301 is 1e300 and .100000E-299 is 1e-300.
  const Case cases[] = {
      {"100.000", ".100000", true},       {"0.0", ".100000", false},
      {"-100.000", ".100000", false},     {"100.000", "0.0", false},
      {"100.000", "-.100000", false},     {"100.000", ".100000E+301", false},
      {"100.000", ".100000E-299", false}, {".100000E-299", ".100000", false},
  };
  for (const Case& c : cases) {
    auto recs = defaultFile();
    recs[14] = "Y";
    // Right-aligns each value in its 12 columns. The subtraction is unsigned, so a text longer
    // than 12 characters would wrap to a huge count; the longest here, .100000E+301, has exactly
    // 12.
    const std::string values = std::string(12 - std::strlen(c.a), ' ') + c.a +
                               std::string(12 - std::strlen(c.b), ' ') + c.b;
    recs.push_back(values);
    test::writeFile(path("d.txt"), test::joinLines(recs));
    RUNSET back;
    LoadFault fault;
    EXPECT_EQ(load(path("d.txt"), back, fault), c.ok) << values;
    if (!c.ok) {
      EXPECT_EQ(fault.kind, LoadFault::Kind::Unusable) << values;
      EXPECT_EQ(fault.record, 16) << values;
    }
  }
}

// A period of 13 in a by-date file: the periods are records 5 to 16.
TEST_F(Defaults, PeriodOutOfRangeIsRefused) {
  auto recs = defaultFile();
  recs[3] = "Y";
  std::vector<std::string> periods(12, " 1");
  // With the flag in record 4, period i stands in record 5 + i, so the second one is record 6, the
  // period for February.
  periods[1] = "13";
  // Inserted after the flag at index 3, which moves the seeds and all that follows back by twelve
  // records.
  recs.insert(recs.begin() + 4, periods.begin(), periods.end());
  test::writeFile(path("d.txt"), test::joinLines(recs));
  RUNSET back;
  LoadFault fault;
  EXPECT_FALSE(load(path("d.txt"), back, fault));
  EXPECT_EQ(fault.kind, LoadFault::Kind::Unusable);
  EXPECT_EQ(fault.record, 6);
  EXPECT_EQ(fault.what, "PERIOD FOR FEB");

  // The same file with an allowed second period must load, which shows that the 13 alone caused
  // the refusal.
  periods[1] = " 2";
  recs = defaultFile();
  recs[3] = "Y";
  recs.insert(recs.begin() + 4, periods.begin(), periods.end());
  test::writeFile(path("d.txt"), test::joinLines(recs));
  ASSERT_TRUE(load(path("d.txt"), back, fault));
  EXPECT_TRUE(back.BYDATE);
  EXPECT_EQ(back.PERIOD[1], 2);
  // The iterations now stand in record 26 instead of 14; reading 100 shows that the records after
  // the periods were taken from their new places.
  EXPECT_EQ(back.MAXIT, 100);
}

// R (or r) at the choice prompt loads the file over whatever was changed before, and the
// menu shows the loaded settings.
TEST_F(Defaults, LoadingFromTheMenu) {
  RUNSET saved = defaultsWithSeeds();
  saved.NBOOT = 250;
  saved.SEED1 = 11;
  saved.SEED2 = 12;
  save(saved, path("d.txt"));
  // The answers are the choice, the file name, and an empty line that accepts the loaded list and
  // leaves the menu.
  Script sc{"r", path("d.txt"), ""};
  RUNSET rs = defaultsWithSeeds();
  // Changed before the load, so the first list shows 5 and the second has to show the 250 from the
  // file.
  rs.NBOOT = 5;
  std::string deffile(80, ' ');
  MENU(sc.con, rs, deffile);
  expectSame(rs, saved);
  // After a successful load the name is kept, padded with blanks to 80 characters.
  EXPECT_EQ(deffile, test::pad80(path("d.txt")));
  Screen e;
  auto before = test::defaultList("   135  2135");
  // Element 7 is the line for item 3, as four spacing records and three lines of text come before
  // it. The number is right-aligned in five columns.
  before[7] = "   3) NUMBER OF BOOTSTRAP SAMPLES TO BE DRAWN:    5";
  e.recs(before);
  test::menuFooter(e, "r").ask("0PREVIOUSLY SAVED DEFAULTS FILE NAME? ", path("d.txt"));
  auto after = test::defaultList("    11    12");
  after[7] = "   3) NUMBER OF BOOTSTRAP SAMPLES TO BE DRAWN:  250";
  e.recs(after);
  test::menuFooter(e, "");
  EXPECT_EQ(sc.out.str(), e.str());
}

}  // namespace
}  // namespace rb
