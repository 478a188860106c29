/*
 * Checks how rb::parseOutput and rb::parseReport turn fixed-column text into rows and sets, and
 * how they refuse text that breaks the layout. Input is built in memory as Lines, so no test here
 * touches the disk; the names "o.txt" and "r.txt" only have to come back in error texts. The
 * report tests share fourSetReport(), which they use whole, with one line replaced, with unknown
 * records inserted, or with its closing record swapped. Several expectations are line numbers
 * within that report, so adding or removing a line there shifts them.
 */
#include <gtest/gtest.h>

#include "plot/plot.hpp"
#include "plot/support.hpp"

namespace {

using namespace plottest;

// The date range is 19 characters wide, columns 4-22 of an output row, with its padding blanks.
// The parser hands it back unstripped, so the blanks matter in comparisons.
const std::string PER = " 1/ 1/26 -  6/28/26";

// Expect a PlotError whose text holds every one of the parts.
template <class F>
void expectError(F f, std::initializer_list<std::string> parts) {
  // A call that returns normally is recorded as a failure. An exception of another type is not
  // caught here and fails the test through gtest. Each missing part is reported separately along
  // with the full message.
  try {
    f();
    ADD_FAILURE() << "no error";
  } catch (const rb::PlotError& e) {
    for (const std::string& p : parts)
      EXPECT_NE(std::string(e.what()).find(p), std::string::npos)
          << "\"" << p << "\" not in: " << e.what();
  }
}

// The second row has neighbouring fields that touch, so it can only be split by column, not at
// blanks. It also covers numbers without a leading zero (-.50) and without a decimal point (0).
TEST(OutputRows, FieldsOfHandWrittenRows) {
  const Lines out = {
      " 1  1/ 1/26 -  6/28/26  72   3     22.37     23.08    -23.79     68.52       .44     85.35",
      "",  // a blank line is passed over
      "** 11/ 3/89 - 12/ 9/89 500 499**********      -.50     -1.25**********         0  12345.67",
  };
  const auto rows = rb::parseOutput(out, "o.txt");
  // Must be an ASSERT: the code below indexes both rows.
  ASSERT_EQ(rows.size(), 2u);
  const rb::OutRow& a = rows[0];
  EXPECT_EQ(a.line, 1);
  EXPECT_EQ(a.ID, " 1");
  EXPECT_EQ(a.PERTXT, PER);
  EXPECT_EQ(a.NPTS, 72);
  EXPECT_EQ(a.SAMSIZ, 3);
  EXPECT_DOUBLE_EQ(*a.est, 22.37);
  EXPECT_DOUBLE_EQ(*a.se, 23.08);
  EXPECT_DOUBLE_EQ(*a.nlo, -23.79);
  EXPECT_DOUBLE_EQ(*a.nhi, 68.52);
  EXPECT_DOUBLE_EQ(*a.plo, 0.44);
  EXPECT_DOUBLE_EQ(*a.phi, 85.35);
  const rb::OutRow& b = rows[1];
  EXPECT_EQ(b.line, 3);
  EXPECT_EQ(b.ID, "**");
  EXPECT_EQ(b.NPTS, 500);
  EXPECT_EQ(b.SAMSIZ, 499);
  EXPECT_FALSE(b.est);  // asterisks: the value did not fit
  EXPECT_DOUBLE_EQ(*b.se, -0.5);
  EXPECT_DOUBLE_EQ(*b.nlo, -1.25);
  EXPECT_FALSE(b.nhi);
  EXPECT_DOUBLE_EQ(*b.plo, 0.0);
  EXPECT_DOUBLE_EQ(*b.phi, 12345.67);
}

TEST(OutputRows, MalformedRowsNameTheLine) {
  const std::string good =
      " 1  1/ 1/26 -  6/28/26  72   3     22.37     23.08    -23.79     68.52       .44     85.35";
  // A spoilt row and the part of the message that must describe it.
  struct Case {
    std::string row;
    std::string says;
  };
  // Each case spoils one thing in the good row. The offsets of replace() count from 0 and the
  // messages from 1: replace(80, 10, ...) hits columns 81-90, and replace(22, 1, "x") fills column
  // 23, the separator before the number of locations. Blanking the last field is reported as a
  // short row, because its last non-blank is then in column 80.
  const Case cases[] = {
      {good.substr(0, 89), "90 columns expected, the last non-blank is in column 89"},
      {good + "7", "90 columns expected, the last non-blank is in column 91"},
      {std::string(good).replace(80, 10, "  12-45.67"), "columns 81-90"},
      {std::string(good).replace(30, 10, "     22,37"), "columns 31-40"},
      {std::string(good).replace(80, 10, "          "), "the last non-blank is in column 80"},
      {std::string(good).replace(23, 3, " 7a"), "columns 24-26"},
      {std::string(good).replace(22, 1, "x"), "must be blank"},
      {std::string(good).replace(40, 10, "  1.2.3   "), "columns 41-50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    expectError(
        [&] {
          rb::parseOutput({good, good, c.row}, "o.txt");
        },
        {"o.txt, line 3: ", c.says});
  }
  // Trailing blanks after column 90 and a carriage return before the line end are no fault.
  EXPECT_EQ(rb::parseOutput({good + "   "}, "o.txt").size(), 1u);
}

// A report of four sets: a fitted one (after the settings page), a skipped one, one with
// too few sample sizes, one whose fit stopped at its limit with A too wide for its field.
Lines fourSetReport() {
  Lines r = {
      "1ESTIMATE OF HOME RANGE AREA 03-07-26  09:05:00  ",
      "0INPUT FILE:  LOCS.DAT",
      "0OUTPUT FILE: RESULTS.OUT",
      "",
      "   8) MAXIMUM NUMBER OF REGRESSION ITERATIONS FOR CONVERGENCE:    25",
      "   9) START REGRESSION WITH USER SPECIFIED VALUES? Y",
      "           SPECIFIED VALUE, PARAMETER 1:     350.000    ",
      "           SPECIFIED VALUE, PARAMETER 2:    0.500000E-01",
  };
  reportSet(r, 1, PER, 6,
            {{3, 22.37, 23.08, -23.79, 68.52, .44, 85.35},
             {4, 43.82, 33.13, -22.45, 110.08, 5.11, 131.67},
             {5, 63.72, 37.38, -11.03, 138.47, 12.19, 152.63},
             {6, 70.0, 0, 70.0, 70.0, 70.0, 70.0}},
            true);
  r.push_back("0HOME RANGE SIZE INDEX             350.43      1.70    347.02 <= X <=     353.84");
  r.push_back("0REGRESSION COEFFICIENTS:");
  r.push_back("   A =   350.4316");
  r.push_back("   B =      .0475");
  r.push_back("0      AT 95% OF INDEX, SAMPLE SIZE     =     63.0");
  r.push_back("                        HOME RANGE AREA =   332.91");
  reportNotes(r);
  // Without steps, reportSet stops after the animal line, which is how a skipped set looks.
  reportSet(r, 2, PER, 0, {}, false);
  reportSet(r, 3, PER, 4, {{3, 5.0, 1.0, 3.0, 7.0, 3.5, 6.5}, {4, 6.0, 0, 6.0, 6.0, 6.0, 6.0}},
            true);
  r.push_back("0TOO FEW SAMPLE SIZES TO FIT THE CURVE");
  reportNotes(r);
  // The same animal ID as the set before but another date range; it must still come out as a set
  // of its own. It also has no table header before its entry.
  reportSet(r, 3, " 7/ 1/26 -  8/ 1/26", 5, {{3, 1.0, 1.0, 0, 2, 0, 2}}, false);
  r.push_back("0**SINGULAR MATRIX FOR K =  2**");
  // Thirty asterisks are three 10-column fields run together: the index, its standard error and
  // the lower limit.
  r.push_back("0HOME RANGE SIZE INDEX" + blanks(9) + std::string(30, '*') +
              " <= X <= " + std::string(10, '*'));
  r.push_back("0REGRESSION COEFFICIENTS:");
  r.push_back("   A = **********");
  r.push_back("   B =     -.0012");
  r.push_back("0      AT 95% OF INDEX, SAMPLE SIZE     = ********");
  r.push_back("                        HOME RANGE AREA = ********");
  r.push_back("0B IS NOT POSITIVE: THE FITTED CURVE HAS NO ASYMPTOTE AND NO SAMPLE SIZE AT 95%");
  reportNotes(r);
  warnBox(r, 25);
  r.push_back("0NORMAL TERMINATION.  03-07-26  09:05:00  ");
  return r;
}

TEST(Report, SetsEntriesCoefficientsAndNotes) {
  const rb::ReportInfo info = rb::parseReport(fourSetReport(), "r.txt");
  EXPECT_EQ(info.MAXIT, 25);
  EXPECT_TRUE(info.haveMaxit);
  EXPECT_TRUE(info.USERST);
  EXPECT_DOUBLE_EQ(info.START[0], 350.0);
  EXPECT_DOUBLE_EQ(info.START[1], 0.05);
  EXPECT_EQ(info.INFILE, "LOCS.DAT");
  ASSERT_EQ(info.sets.size(), 4u);

  const rb::ReportSet& a = info.sets[0];
  EXPECT_EQ(a.ID, " 1");
  // A set's line is that of its animal line, not of the title that opens the page.
  EXPECT_EQ(a.line, 12);
  ASSERT_EQ(a.entries.size(), 4u);
  EXPECT_EQ(a.entries[0].line, 17);
  EXPECT_EQ(a.entries[0].PERTXT, PER);
  EXPECT_EQ(a.entries[0].NPTS, 6);
  EXPECT_EQ(a.entries[3].SAMSIZ, 6);
  // The entry's numbers, both records of it, as the output file's row has them.
  const rb::ReportEntry& e = a.entries[0];
  EXPECT_DOUBLE_EQ(*e.est, 22.37);
  EXPECT_DOUBLE_EQ(*e.se, 23.08);
  EXPECT_DOUBLE_EQ(*e.nlo, -23.79);
  EXPECT_DOUBLE_EQ(*e.nhi, 68.52);
  EXPECT_TRUE(e.havePercentile);
  EXPECT_DOUBLE_EQ(*e.plo, .44);
  EXPECT_DOUBLE_EQ(*e.phi, 85.35);
  EXPECT_TRUE(a.n95Line);
  EXPECT_TRUE(a.fitted);
  EXPECT_DOUBLE_EQ(*a.indexA, 350.43);
  EXPECT_DOUBLE_EQ(*a.indexSE, 1.70);
  EXPECT_DOUBLE_EQ(*a.indexLo, 347.02);
  EXPECT_DOUBLE_EQ(*a.indexHi, 353.84);
  // A comes from the coefficient record with four decimals, while indexA above is the same value
  // from the index record, rounded to two.
  EXPECT_DOUBLE_EQ(*a.A, 350.4316);
  EXPECT_DOUBLE_EQ(*a.B, 0.0475);
  EXPECT_DOUBLE_EQ(*a.n95, 63.0);
  EXPECT_DOUBLE_EQ(*a.area95, 332.91);
  EXPECT_TRUE(a.converged);
  EXPECT_TRUE(a.notes.empty());  // the fixed notes and headers are not notes of the set

  EXPECT_EQ(info.sets[1].ID, " 2");
  EXPECT_TRUE(info.sets[1].entries.empty());
  EXPECT_FALSE(info.sets[1].fitted);

  const rb::ReportSet& c = info.sets[2];
  EXPECT_EQ(c.entries.size(), 2u);
  EXPECT_FALSE(c.fitted);
  // The leading 0 of the record is a print control character and is not part of the note.
  EXPECT_EQ(c.notes, std::vector<std::string>{"TOO FEW SAMPLE SIZES TO FIT THE CURVE"});

  const rb::ReportSet& d = info.sets[3];
  EXPECT_EQ(d.entries.size(), 1u);
  EXPECT_EQ(d.entries[0].PERTXT, " 7/ 1/26 -  8/ 1/26");
  // Fitted although A is only asterisks: what counts is that the results were written, not that
  // the values can be read.
  EXPECT_TRUE(d.fitted);
  EXPECT_FALSE(d.indexA);
  EXPECT_FALSE(d.indexHi);
  EXPECT_FALSE(d.A);
  EXPECT_DOUBLE_EQ(*d.B, -0.0012);
  EXPECT_FALSE(d.n95);
  EXPECT_TRUE(d.n95Line);  // written, as asterisks
  EXPECT_FALSE(d.converged);
  EXPECT_EQ(d.warnMaxit, 25);
  const std::vector<std::string> notes = {
      "**SINGULAR MATRIX FOR K =  2**",
      "B IS NOT POSITIVE: THE FITTED CURVE HAS NO ASYMPTOTE AND NO SAMPLE SIZE AT 95%"};
  // The lines of the convergence warning box are not among the notes; they show up in converged
  // and warnMaxit instead.
  EXPECT_EQ(d.notes, notes);
}

TEST(Report, MalformedRecordsNameTheLine) {
  struct Case {
    std::size_t line;  // 1-based line of fourSetReport() to replace
    std::string text;
    std::string says;
  };
  // The replaced entries carry 72 or 73 locations where the report has 6, so the expected texts
  // also depend on the order of the checks: a bad number or a foreign ID must be reported before
  // the differing count. An entry's columns lie one further right than in the output file, hence
  // 29-31 for the sample size. A blank field is an error, unlike one filled with asterisks.
  const Case cases[] = {
      {31, "   A =   350.43x6", "r.txt, line 31: A in columns 8-17"},
      {33, "0      AT 95% OF INDEX, SAMPLE SIZE     =         ", "line 33: the sample size at 95%"},
      {17, "  1  1/ 1/26 -  6/28/26  72  3x     22.37     23.08    -23.79 <= X <=      68.52",
       "line 17: the sample size in columns 29-31"},
      {17, "  4  1/ 1/26 -  6/28/26  72   3     22.37     23.08    -23.79 <= X <=      68.52",
       "line 17: the entry's ID \" 4\" differs"},
      {20, "  1  1/ 1/26 -  6/28/26  73   4     43.82     33.13    -22.45 <= X <=     110.08",
       "line 20: the entry's date range or number of locations"},
      {5, "   8) MAXIMUM NUMBER OF REGRESSION ITERATIONS FOR CONVERGENCE:   1 0",
       "line 5: the iteration limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    Lines r = fourSetReport();
    r[c.line - 1] = c.text;
    expectError([&] { rb::parseReport(r, "r.txt"); }, {c.says});
  }
  expectError([] { rb::parseReport({}, "r.txt"); }, {"r.txt: the file is empty"});
  // The output file given in place of the report.
  expectError(
      [] {
        // The two literals join into a single 90-column output row.
        rb::parseReport({" 1  1/ 1/26 -  6/28/26  72   3     22.37     23.08    -23.79     68.52"
                         "       .44     85.35"},
                        "r.txt");
      },
      {"r.txt, line 1: no location set"});
}

}  // namespace

namespace {

// Finds the first line that starts with the prefix, or gives r.size() when there is none. The test
// below inserts after the line found, so its prefixes have to be present.
std::size_t indexOf(const Lines& r, const std::string& prefix, std::size_t from = 0) {
  for (std::size_t i = from; i < r.size(); ++i)
    if (r[i].rfind(prefix, 0) == 0) return i;
  return r.size();
}

// Records the parser does not know, between a set's blocks and in place of the closing
// line, are passed over; notes that open with a blank line stay notes of their set.
TEST(Report, RecordsItDoesNotKnowArePassedOver) {
  const Lines plain = fourSetReport();
  Lines r = plain;
  // Each position is looked up only after the previous insertion, since every insertion moves the
  // lines behind it. The first match belongs to set 1 in all three searches.
  const std::size_t animal = indexOf(r, "   ANIMAL ID:  1");
  r.insert(r.begin() + static_cast<long>(animal) + 1,
           {"0WARNING:  2 RECORDS OF THIS SET HAVE NO CALENDAR DATE: SEE MENU ITEM 6",
            " (A RECORD THE PLOT DOES NOT KNOW)"});
  const std::size_t area = indexOf(r, "                        HOME RANGE AREA = ");
  r.insert(r.begin() + static_cast<long>(area) + 1, "0NOTE:  A NEW NOTE AFTER THE COEFFICIENTS");
  const std::size_t end1 = indexOf(r, "              COMPUTED ABOVE");
  r.insert(r.begin() + static_cast<long>(end1) + 1, "0A RECORD BETWEEN TWO SETS");

  const rb::ReportInfo a = rb::parseReport(plain, "r.txt"), b = rb::parseReport(r, "r.txt");
  ASSERT_EQ(b.sets.size(), a.sets.size());
  for (std::size_t k = 0; k < a.sets.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(b.sets[k].entries.size(), a.sets[k].entries.size());
    // Compared without dereferencing, because the skipped and the unfitted sets hold no value
    // here.
    EXPECT_EQ(b.sets[k].indexA, a.sets[k].indexA);
    EXPECT_EQ(b.sets[k].n95, a.sets[k].n95);
    // Set 1 is left out because two of the inserted records become notes of it; they are checked
    // below.
    if (k > 0) {
      EXPECT_EQ(b.sets[k].notes, a.sets[k].notes);
    }
  }
  // Two inserted records are absent on purpose: the one that opens with a blank instead of 0, and
  // the one after the fixed notes, where the notes of the set have ended.
  const std::vector<std::string> notes = {
      "WARNING:  2 RECORDS OF THIS SET HAVE NO CALENDAR DATE: SEE MENU ITEM 6",
      "NOTE:  A NEW NOTE AFTER THE COEFFICIENTS"};
  EXPECT_EQ(b.sets[0].notes, notes);
  EXPECT_TRUE(b.sets[0].complete);
  EXPECT_EQ(b.ending, rb::ReportInfo::Ending::Normal);
}

TEST(Report, HowTheRunEnded) {
  struct Case {
    Lines tail;  // in place of the closing record
    rb::ReportInfo::Ending ending;
    std::vector<std::string> reason;
  };
  // The closing record counts with either control character, 0 or blank, and with or without a
  // date. Reason lines lose their control character, so " out.txt" becomes "out.txt", and blank
  // lines between them are dropped.
  const Case cases[] = {
      {{"0NORMAL TERMINATION.  03-07-26  09:05:00  "}, rb::ReportInfo::Ending::Normal, {}},
      {{}, rb::ReportInfo::Ending::None, {}},
      {{" RUN INTERRUPTED BY SIGNAL 15 (SIGTERM)", " ", " ", " ", " ABNORMAL TERMINATION."},
       rb::ReportInfo::Ending::Abnormal,
       {"RUN INTERRUPTED BY SIGNAL 15 (SIGTERM)"}},
      {{"0WRITING THE OUTPUT FILE FAILED: No space left on device", " out.txt", "",
        "0ABNORMAL TERMINATION.  03-07-26  09:05:00  "},
       rb::ReportInfo::Ending::Abnormal,
       {"WRITING THE OUTPUT FILE FAILED: No space left on device", "out.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason.empty() ? "" : c.reason[0]);
    Lines r = fourSetReport();
    // Takes off the normal closing record, which must therefore stay the last line of
    // fourSetReport().
    r.pop_back();
    r.insert(r.end(), c.tail.begin(), c.tail.end());
    const rb::ReportInfo info = rb::parseReport(r, "r.txt");
    EXPECT_EQ(info.ending, c.ending);
    EXPECT_EQ(info.endReason, c.reason);
    ASSERT_EQ(info.sets.size(), 4u);
    EXPECT_EQ(info.sets[3].notes.size(), 2u);  // the reason is no note of the last set
    // The warning box directly before the replaced ending must still be credited to the last set.
    EXPECT_FALSE(info.sets[3].converged);
  }
}

}  // namespace
