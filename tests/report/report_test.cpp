/*
 * Checks the report and output-row writers by comparing whole records with literal text. Each test
 * writes to a fresh TempRecordFile, reads it back through lines(), and compares the full list, so
 * an extra or missing record fails as well as a wrong one. Tests that depend on columns then cut
 * fields out with substr or find, whose offsets are one less than the positions named in the
 * comments. Report records open with a carriage-control character (1, 0 or blank); output rows
 * have none, which shifts their fields one column to the left.
 */
#include "report/report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bootstrap/engine.hpp"
#include "report/recfile.hpp"

namespace {

using rbtest::TempRecordFile;
using Lines = std::vector<std::string>;

// Date and time are ten characters each, two of them trailing blanks, so in the title record the
// time starts exactly ten columns after the date.
const std::string DAT = "03-07-26  ";
const std::string TIM = "09:05:00  ";
const std::string INF = "LOCS.DAT";
const std::string OUTF = "RESULTS.OUT";
// Nineteen characters including the leading blank; the column checks below compare the whole
// field, so that blank counts.
const std::string PER = " 3/ 5/89 -  4/12/89";

std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// File names are padded to 80 characters: 8 + 72 for LOCS.DAT and 11 + 69 for RESULTS.OUT. The
// title block puts 16 characters before the name, which gives the size of 96 checked below. The
// animal number has two columns, so 7 prints as " 7" and 123 as "**".
TEST(ReportHeaders, RunHeaderTitleBlockAnimalLineAndClosing) {
  TempRecordFile f("rpt");
  rb::rptRunHeader(f.file, DAT, TIM, INF, OUTF);
  rb::rptSetTitle(f.file, DAT, TIM, INF, OUTF);
  rb::rptAnimal(f.file, 7);
  rb::rptAnimal(f.file, 123);
  rb::rptClosing(f.file, DAT, TIM);
  const Lines want = {
      "1ESTIMATE OF HOME RANGE AREA 03-07-26  09:05:00  ",
      "0INPUT FILE:  LOCS.DAT" + blanks(72),
      "0OUTPUT FILE: RESULTS.OUT" + blanks(69),
      "",
      "1ESTIMATION OF HOME RANGE AREA WITH BOOTSTRAPPING 03-07-26  09:05:00  ",
      "0  INPUT FILE:  LOCS.DAT" + blanks(72),
      "   OUTPUT FILE: RESULTS.OUT" + blanks(69),
      "   ANIMAL ID:  7",
      "   ANIMAL ID: **",
      "0NORMAL TERMINATION.  03-07-26  09:05:00  ",
  };
  const Lines got = f.lines();
  EXPECT_EQ(got, want);
  // EXPECT_EQ lets the test go on after a mismatch, so this assertion stops it before a short
  // result is indexed.
  ASSERT_EQ(got.size(), want.size());
  // Title record: date in 51-60, time in 61-70; file names in 17-96.
  EXPECT_EQ(got[4].substr(50, 10), DAT);
  EXPECT_EQ(got[4].substr(60, 10), TIM);
  EXPECT_EQ(got[5].size(), 96u);
  EXPECT_EQ(got[5].substr(16, 8), INF);
  EXPECT_EQ(got[6].substr(16, 11), OUTF);
}

// The records pass through unchanged and in order: repeated "0" records are not merged and no
// carriage control is added.
TEST(ReportHeaders, SettingsPageIsWrittenAsGiven) {
  TempRecordFile f("rpt");
  const std::vector<std::string> recs = {"0", "0", "0", "0",
                                         "0  1) MINIMUM SAMPLE SIZE (NUMBER OF LOCATIONS) FOR "
                                         "INCLUSION: 10"};
  rb::rptSettingsPage(f.file, recs);
  EXPECT_EQ(f.lines(), Lines(recs.begin(), recs.end()));
}

TEST(ResultsTable, HeaderRecords) {
  TempRecordFile f("rpt");
  rb::rptTableHeader(f.file);
  const Lines got = f.lines();
  const Lines want = {
      "0" + blanks(52) + "         95% CONF. INT.",
      "                       NO. POINTS    HOME RANGE AREA    X=NORMAL, Y=PERCENTILE",
      " ID     FROM - TO       TOT  SAM    ESTIMATE  STD ERR        (SEE NOTE BELOW)",
      "",
  };
  EXPECT_EQ(got, want);
  ASSERT_EQ(got.size(), 4u);
  // The offset is 1 carriage-control character + 52 blanks + 9 blanks = 62; the 14 characters of
  // the text then end the record at 76.
  EXPECT_EQ(got[0].find("95% CONF. INT."), 62u);  // positions 63 to 76
  EXPECT_EQ(got[0].size(), 76u);
}

// Entries and output rows share their fields; a table of values exercises the edits that
// matter in those columns: zero without a leading zero, negatives below 1, overflow.
struct EntryCase {
  // Braced values follow the printed columns: ID, period, TOT, SAM, estimate, standard error, the
  // two X limits, the two Y limits.
  rb::StatRow row;
  std::string rec1, rec2, out;
};

// Numbers are edited into ten columns with two decimals: 0.004 gives ".00", -0.5 gives "-.50",
// 9999999.99 fills the field exactly, and 10000000.0 would need eleven columns and becomes ten
// asterisks. In the output row such neighbours touch without a blank, so it can be split only by
// column.
TEST(ResultsTable, EntryAndOutputRowColumns) {
  const std::vector<EntryCase> cases = {
      {{7, PER, 25, 3, 12345.678, 0.004, -0.5, 1234567.891, 10000000.0, 9999999.99},
       "  7  3/ 5/89 -  4/12/89  25   3  12345.68       .00      -.50 <= X <= 1234567.89",
       blanks(51) + "********** <= Y <= 9999999.99",
       " 7  3/ 5/89 -  4/12/89  25   3  12345.68       .00      -.501234567.89**********"
       "9999999.99"},
      {{123, PER, 500, 499, 150.5, 0.0, 150.5, 150.5, 150.5, 150.5},
       " **  3/ 5/89 -  4/12/89 500 499    150.50       .00    150.50 <= X <=     150.50",
       blanks(51) + "    150.50 <= Y <=     150.50",
       "**  3/ 5/89 -  4/12/89 500 499    150.50       .00    150.50    150.50    150.50"
       "    150.50"},
  };
  for (const auto& c : cases) {
    TempRecordFile prt("rpt"), out("out");
    rb::rptEntry(prt.file, c.row);
    rb::outRow(out.file, c.row);
    const Lines got = prt.lines();
    // An entry is three records, the last one empty; the ID is printed on failure to tell the
    // cases apart.
    EXPECT_EQ(got, (Lines{c.rec1, c.rec2, ""})) << c.row.ID;
    const Lines row = out.lines();
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0], c.out);
    // Thirty characters up to the counts plus six numbers of ten columns make 90.
    EXPECT_EQ(row[0].size(), 90u);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].size(), 80u);
    EXPECT_EQ(got[0].substr(4, 19), PER);  // positions 5-23
    EXPECT_EQ(got[0].substr(61, 9), " <= X <= ");
    EXPECT_EQ(got[1].substr(61, 9), " <= Y <= ");
    EXPECT_EQ(row[0].substr(3, 19), PER);  // positions 4-22
  }
}

TEST(FitBlock, IndexCoefficientsAndNotes) {
  TempRecordFile f("rpt");
  // The arguments are the index, the half width of its interval and the critical value: 10 / 2
  // gives the 5.00 under STD ERR, and 100 - 10 and 100 + 10 give the limits.
  rb::rptIndex(f.file, 100.0, 10.0, 2.0);
  rb::rptCoefficients(f.file, 100.0, 2.995732, 1.0, 95.0);
  rb::rptIntervalNotes(f.file);
  const Lines want = {
      "0HOME RANGE SIZE INDEX" + blanks(9) + "    100.00      5.00     90.00 <= X <=     110.00",
      "0REGRESSION COEFFICIENTS:",
      "   A =   100.0000",
      "   B =     2.9957",
      "0      AT 95% OF INDEX, SAMPLE SIZE     =      1.0",
      "                        HOME RANGE AREA =    95.00",
      "0NOTE:  CONFIDENCE INTERVALS BASED ON ",
      "          X)  NORMAL DISTRIBUTION USING \"CRITICAL VALUE\"",
      "          Y)  PERCENTILE METHOD WHICH EXCLUDES THE LOWER",
      "              2.5% AND UPPER 2.5% OF THE ESTIMATED AREAS",
      "              COMPUTED ABOVE",
  };
  const Lines got = f.lines();
  EXPECT_EQ(got, want);
  ASSERT_FALSE(got.empty());
  // The index numbers stand under ESTIMATE, STD ERR and the X interval of the entries.
  EXPECT_EQ(got[0].size(), 80u);
  EXPECT_EQ(got[0].substr(31, 10), "    100.00");
  EXPECT_EQ(got[0].substr(61, 9), " <= X <= ");
}

// An empty optional prints as eight asterisks in place of the number. The coefficients are still
// shown, with -0.25 written as "-.2500" without a leading zero.
TEST(FitBlock, MissingSampleSizeAndAreaAreAsterisks) {
  TempRecordFile f("rpt");
  rb::rptCoefficients(f.file, -50.0, -0.25, std::nullopt, std::nullopt);
  const Lines want = {
      "0REGRESSION COEFFICIENTS:",
      "   A =   -50.0000",
      "   B =     -.2500",
      "0      AT 95% OF INDEX, SAMPLE SIZE     = ********",
      "                        HOME RANGE AREA = ********",
  };
  EXPECT_EQ(f.lines(), want);
}

TEST(FitBlock, ConvergenceWarningBox) {
  TempRecordFile f("rpt");
  rb::rptWarnBox(f.file, 100);
  std::string stars;
  // 38 pairs make 76 characters, 77 with the carriage control. The last star stands at position
  // 76, with a blank after it, in line with the right side of the box.
  for (int i = 0; i < 38; ++i) stars += "* ";
  const std::string side = " *" + blanks(73) + "*";
  const Lines want = {
      "0" + stars,
      side,
      " * FAILURE TO CONVERGE AFTER   100 ITERATIONS.  RESULTS ABOVE ARE SUSPECT. *",
      side,
      " " + stars,
  };
  const Lines got = f.lines();
  EXPECT_EQ(got, want);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].size(), 77u);             // "* " pairs at positions 2 to 77
  EXPECT_EQ(got[1].size(), 76u);             // "*" at position 76
  EXPECT_EQ(got[2].substr(29, 5), "  100");  // MAXIT in 30-34
  EXPECT_EQ(got[2].find("RESULTS ABOVE"), 48u);
  EXPECT_EQ(got[2].size(), 76u);
}

TEST(FitBlock, NotesAreSingleRecordsWithCarriageControl) {
  TempRecordFile f("rpt");
  // The order of the constants must match the expected lines. The last note is longer than 80
  // characters and still has to come out as one unwrapped record.
  for (auto n : {rb::NOTE_FEW_SIZES, rb::NOTE_NO_AREA, rb::NOTE_NO_START, rb::NOTE_NO_ASYMPTOTE,
                 rb::NOTE_ZERO_COLUMN, rb::NOTE_POLY_LOOPING, rb::NOTE_NOT_LEVELLED})
    rb::rptNote(f.file, n);
  const Lines want = {
      "0TOO FEW SAMPLE SIZES TO FIT THE CURVE",
      "0THE POLYGON OF ALL LOCATIONS FAILED: NO AREA, THE CURVE IS NOT FITTED",
      "0NO VALID START VALUE FOR B FROM THE MEAN AREAS: THE CURVE IS NOT FITTED",
      "0B IS NOT POSITIVE: THE FITTED CURVE HAS NO ASYMPTOTE AND NO SAMPLE SIZE AT 95%",
      "0DIVISION BY ZERO IN SCALER: THE CURVE CANNOT BE FITTED FROM ITS START VALUES",
      "0POLY LOOPING ON ERROR 1: THE POLYGONS OF THIS SET FAIL, IT IS NOT ESTIMATED",
      "0THE AREA OF ALL LOCATIONS IS ABOVE THE INDEX'S INTERVAL: THE CURVE HAS NOT LEVELLED OFF AS "
      "FITTED",
  };
  EXPECT_EQ(f.lines(), want);
}

}  // namespace
