#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "bootstrap/start.hpp"
#include "plot/plot.hpp"
#include "plot/support.hpp"

namespace {

using namespace plottest;

const std::string PER = " 3/ 5/89 -  4/12/89";
const std::string kNormalEnd = "0NORMAL TERMINATION.  03-07-26  09:05:00  ";

struct RunFiles {
  Lines out, rpt;
};

// One fitted set whose mean areas lie on the curve; the report prints A, B and the rest.
RunFiles fittedRun(double A, double B, int npts, double HW1 = 2.5) {
  RunFiles r;
  const auto steps = curveSteps(A, B, 3, npts);
  for (const Step& s : steps) r.out.push_back(outRow(7, PER, npts, s));
  reportSet(r.rpt, 7, PER, npts, steps, true);
  reportFit(r.rpt, A, HW1, 2.0, B);
  reportNotes(r.rpt);
  return r;
}

rb::Figure figureOf(const RunFiles& r) {
  return rb::buildFigure(rb::parseOutput(r.out, "o.txt"), rb::parseReport(r.rpt, "r.txt"), "o.txt",
                         "r.txt");
}

TEST(Figure, PrintedCoefficientsMakeTheCurve) {
  const RunFiles r = fittedRun(350.4316, 0.04748, 40);
  const rb::Figure f = figureOf(r);
  ASSERT_EQ(f.panels.size(), 1u);
  const rb::Panel& p = f.panels[0];
  EXPECT_EQ(p.ID, " 7");
  EXPECT_EQ(p.PERTXT, PER);
  ASSERT_EQ(p.rows.size(), 38u);  // sizes 3..39 and all 40 locations
  EXPECT_EQ(p.rows.front().SAMSIZ, 3);
  EXPECT_EQ(p.rows.back().SAMSIZ, 40);
  ASSERT_TRUE(p.curve);
  EXPECT_FALSE(p.curve->refitted);
  EXPECT_DOUBLE_EQ(p.curve->A, 350.4316);
  // B is printed as .0475; the sample size at 95%, 63.1, narrows it to ln 20 / 63.1 =
  // .047476, inside B's rounding range [.04745, .04755].
  ASSERT_NE(std::find(r.rpt.begin(), r.rpt.end(), "   B =      .0475"), r.rpt.end());
  EXPECT_NEAR(p.curve->B, std::log(20.0) / 63.1, 1e-12);
  EXPECT_DOUBLE_EQ(*p.index, 350.43);
  EXPECT_DOUBLE_EQ(*p.indexLo, 347.93);
  EXPECT_DOUBLE_EQ(*p.indexHi, 352.93);
  EXPECT_DOUBLE_EQ(*p.n95, 63.1);
  EXPECT_TRUE(p.notes.empty());
}

TEST(Figure, PrintedBStaysWithinItsRounding) {
  // n95 = 100.0 would give B = .029957, outside the rounding range of a printed .0475.
  RunFiles r = fittedRun(350.0, 0.0475, 20);
  for (std::string& l : r.rpt)
    if (l.rfind("0      AT 95%", 0) == 0) l = "0      AT 95% OF INDEX, SAMPLE SIZE     =    100.0";
  const rb::Figure f = figureOf(r);
  EXPECT_DOUBLE_EQ(f.panels[0].curve->B, 0.0475 - 0.00005);
  EXPECT_DOUBLE_EQ(*f.panels[0].n95, 100.0);
}

TEST(Figure, CoefficientsTooWideAreRefittedFromTheRows) {
  // A of 250 000 does not fit F10.4: the report shows asterisks and the plot refits.
  const double A = 250000.0, B = 0.05;
  const RunFiles r = fittedRun(A, B, 40, 1234.0);
  ASSERT_NE(std::find(r.rpt.begin(), r.rpt.end(), "   A = **********"), r.rpt.end());
  const rb::Figure f = figureOf(r);
  const rb::Panel& p = f.panels[0];
  ASSERT_TRUE(p.curve);
  EXPECT_TRUE(p.curve->refitted);
  // The rows hold the curve rounded to hundredths: the fit finds it again.
  EXPECT_NEAR(p.curve->A, A, A * 1e-6);
  EXPECT_NEAR(p.curve->B, B, B * 1e-6);
  // Index and interval as printed (F10.2 still fits), the sample size at 95% as well.
  EXPECT_DOUBLE_EQ(*p.index, 250000.0);
  EXPECT_DOUBLE_EQ(*p.indexLo, 250000.0 - 1234.0);
  EXPECT_NEAR(*p.n95, std::log(20.0) / B, 0.05);
  ASSERT_EQ(p.notes.size(), 1u);
  EXPECT_EQ(p.notes[0], "A OR B IS NOT PRINTED IN FULL: CURVE REFITTED FROM THE OUTPUT-FILE ROWS");
}

TEST(Figure, RefitUsesTheRunsStartRuleAndTheRegression) {
  // Independent check of the start values: k = 8 points, m = 2.
  const std::vector<double> X = {3, 4, 5, 6, 7, 8, 9, 10};
  std::vector<double> Y;
  for (double x : X) Y.push_back(100.0 * (1.0 - std::exp(-0.2 * x)));
  double A = 0, B = 0;
  ASSERT_TRUE(rb::startValues(X, Y, A, B));
  EXPECT_DOUBLE_EQ(A, Y[7]);
  EXPECT_NEAR(B, -std::log(1.0 - Y[1] / Y[7]) / 4.0, 1e-15);
  // Falls back to an earlier step when the step at a quarter is not below A.
  std::vector<double> flat = Y;
  flat[1] = flat[7];
  ASSERT_TRUE(rb::startValues(X, flat, A, B));
  EXPECT_NEAR(B, -std::log(1.0 - Y[0] / Y[7]) / 3.0, 1e-15);
  flat[0] = flat[7] + 1.0;
  EXPECT_FALSE(rb::startValues(X, flat, A, B));

  rb::Curve c;
  double HW1 = -1.0;
  int IER = -1;
  ASSERT_TRUE(rb::refitCurve(X, Y, 100, nullptr, c, HW1, IER));
  EXPECT_EQ(IER, 0);
  EXPECT_NEAR(c.A, 100.0, 1e-4);
  EXPECT_NEAR(c.B, 0.2, 1e-6);
  EXPECT_GE(HW1, 0.0);
  EXPECT_FALSE(rb::refitCurve({3, 4}, {1, 2}, 100, nullptr, c, HW1, IER));  // no freedom left
}

TEST(Figure, SetsWithoutFitShowPointsAndTheirNote) {
  RunFiles r;
  reportSet(r.rpt, 1, PER, 0, {}, false);  // skipped: no rows
  const std::vector<Step> few = {{3, 5.0, 1.0, 3.0, 7.0, 3.5, 6.5},
                                 {4, 6.0, 0, 6.0, 6.0, 6.0, 6.0}};
  reportSet(r.rpt, 2, PER, 4, few, true);
  r.rpt.push_back("0TOO FEW SAMPLE SIZES TO FIT THE CURVE");
  reportNotes(r.rpt);
  for (const Step& s : few) r.out.push_back(outRow(2, PER, 4, s));
  // A set cut short: entries but nothing after them.
  reportSet(r.rpt, 3, PER, 9, {{3, 5.0, 1.0, 3.0, 7.0, 3.5, 6.5}}, true);
  r.out.push_back(outRow(3, PER, 9, {3, 5.0, 1.0, 3.0, 7.0, 3.5, 6.5}));
  const rb::Figure f = figureOf(r);
  EXPECT_EQ(f.skipped, std::vector<std::string>{" 1"});
  ASSERT_EQ(f.panels.size(), 2u);
  EXPECT_FALSE(f.panels[0].curve);
  EXPECT_EQ(f.panels[0].rows.size(), 2u);
  EXPECT_EQ(f.panels[0].notes, std::vector<std::string>{"TOO FEW SAMPLE SIZES TO FIT THE CURVE"});
  EXPECT_FALSE(f.panels[1].curve);
  const std::vector<std::string> cut = {"NO CURVE IS FITTED FOR THIS SET IN THE REPORT",
                                        "THE REPORT ENDS INSIDE THIS SET: IT MAY BE INCOMPLETE"};
  EXPECT_EQ(f.panels[1].notes, cut);
}

TEST(Figure, WarningBoxAndHiddenRowsBecomeNotes) {
  RunFiles r = fittedRun(100.0, 0.1, 12);
  warnBox(r.rpt, 40);
  starField(r.out, r.rpt, 0, 0);
  const rb::Figure f = figureOf(r);
  const std::vector<std::string> want = {
      "FAILURE TO CONVERGE AFTER 40 ITERATIONS: THE FITTED CURVE IS SUSPECT",
      "1 MEAN AREA NOT PRINTED IN FULL (ASTERISKS): NOT DRAWN"};
  EXPECT_EQ(f.panels[0].notes, want);
  EXPECT_TRUE(f.panels[0].curve);
}

TEST(Figure, RowsAndEntriesMustAgree) {
  struct Case {
    std::function<void(RunFiles&)> spoil;
    std::string says;
  };
  const Case cases[] = {
      {[](RunFiles& r) { r.out.pop_back(); },
       "r.txt, line 36: the results-table entry has no row in o.txt"},
      {[](RunFiles& r) { r.out.push_back(r.out.back()); },
       "o.txt, line 11: the row has no "
       "results-table entry in r.txt"},
      {[](RunFiles& r) { r.out[4].replace(27, 3, " 99"); },
       "o.txt, line 5: the row does not match the results-table entry at r.txt, line 21"},
      {[](RunFiles& r) { r.out[0].replace(0, 2, " 8"); }, "o.txt, line 1: the row does not match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    RunFiles r = fittedRun(100.0, 0.1, 12);
    c.spoil(r);
    r.rpt.push_back(kNormalEnd);  // a run that ended normally: both files are whole
    try {
      figureOf(r);
      ADD_FAILURE() << "no error";
    } catch (const rb::PlotError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// Each number of a row against its entry: another run's files differ in any of them, and
// the first that differs is named with both files.
TEST(Figure, RowsAndEntriesOfOneRunCarryTheSameNumbers) {
  const char* const what[] = {
      "estimate",           "standard error",         "normal lower limit",
      "normal upper limit", "percentile lower limit", "percentile upper limit"};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(what[k]);
    RunFiles r = fittedRun(100.0, 0.1, 12);
    r.rpt.push_back(kNormalEnd);
    // Row 5 (sample size 7) one unit of the last decimal off in field k.
    std::string& row = r.out[4];
    const std::size_t at = static_cast<std::size_t>(30 + 10 * k);
    const double v = std::stod(row.substr(at, 10));
    const std::string was = row.substr(at, 10);
    row.replace(at, 10, F(10, 2, v + 0.01));
    auto trim = [](std::string t) {
      t.erase(0, t.find_first_not_of(' '));
      return t;
    };
    try {
      figureOf(r);
      ADD_FAILURE() << "no error";
    } catch (const rb::PlotError& e) {
      EXPECT_EQ(std::string(e.what()),
                "o.txt, line 5: the row of animal 7, sample size 7, has the " +
                    std::string(what[k]) + " " + trim(F(10, 2, v + 0.01)) +
                    " where the results-table entry at r.txt, line " + "21 has " + trim(was) +
                    ": the output file and the report are of different runs");
    }
  }
}

}  // namespace

namespace {

// Without a normal closing record the two files may differ by the one set being written
// when the run stopped: the sets both hold are drawn, the other is named.
TEST(Figure, FilesOfAStoppedRunDifferByOneSet) {
  RunFiles two = fittedRun(100.0, 0.1, 12);
  const auto steps = curveSteps(60.0, 0.2, 3, 9);
  Lines extraRows;
  for (const Step& s : steps) extraRows.push_back(outRow(9, PER, 9, s));
  Lines extraSet;
  reportSet(extraSet, 9, PER, 9, steps, true);
  reportFit(extraSet, 60.0, 2.0, 2.0, 0.2);
  reportNotes(extraSet);

  struct Case {
    bool rowsAhead;  // the output file holds the extra set, else the report does
    std::string closing;
    std::string remark;  // "" when the files must agree
  };
  const Case cases[] = {
      {true, "", "ANIMAL 9: 7 ROWS OF THE OUTPUT FILE WITHOUT ENTRIES IN THE REPORT: NOT DRAWN"},
      {false, "", "ANIMAL 9: IN THE REPORT BUT NOT IN THE OUTPUT FILE: NOT DRAWN"},
      {false, "0ABNORMAL TERMINATION.",
       "ANIMAL 9: IN THE REPORT BUT NOT IN THE OUTPUT FILE: NOT DRAWN"},
      {true, kNormalEnd, ""},
      {false, kNormalEnd, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remark + c.closing);
    RunFiles r = two;
    if (c.rowsAhead)
      r.out.insert(r.out.end(), extraRows.begin(), extraRows.end());
    else
      r.rpt.insert(r.rpt.end(), extraSet.begin(), extraSet.end());
    if (!c.closing.empty()) r.rpt.push_back(c.closing);
    if (c.remark.empty()) {
      EXPECT_THROW(figureOf(r), rb::PlotError);
      continue;
    }
    const rb::Figure f = figureOf(r);
    ASSERT_EQ(f.panels.size(), 1u);
    EXPECT_EQ(f.panels[0].rows.size(), 10u);
    EXPECT_NE(std::find(f.remarks.begin(), f.remarks.end(), c.remark), f.remarks.end());
  }
  // Rows of two sets after the report's last: not a stop in one set's writing.
  RunFiles r = two;
  r.out.insert(r.out.end(), extraRows.begin(), extraRows.end());
  for (const Step& s : steps) r.out.push_back(outRow(10, PER, 9, s));
  EXPECT_THROW(figureOf(r), rb::PlotError);
}

}  // namespace
