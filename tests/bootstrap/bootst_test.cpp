// The bootstrap driver with stand-ins for drawing, the polygon and the regression, so that
// the steps, redraws and fit decisions can be observed exactly.
#include "bootstrap/bootst.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bootstrap/fixture.hpp"
#include "console/term.hpp"
#include "report/report.hpp"

namespace {

using rbtest::BootSession;
using Lines = std::vector<std::string>;

namespace fake {
std::vector<std::pair<bool, int>> draws;  // (DRAWIN?, SAMSIZ) of every draw
int polyCalls = 0;
std::set<int> failCalls;         // POLY call numbers (from 1) that return code 1
int failSize = -1;               // every call with this many points returns code 1
// Indexed directly by the number of points, so it has 501 elements to make index 500 usable;
// element 0 belongs to an empty polygon.
std::array<double, 501> area{};  // area returned for a polygon of NPT points
std::vector<std::array<double, 2>> gathered;
int nlregCalls = 0, nobs = 0;
std::array<double, 2> startP{}, fitP{100.0, 2.995732}, fitHW{10.0, 0.1};
int fitIER = 0;

// The FakeRun constructor calls this, so a test must set failures, areas or fit results after it
// has made its FakeRun. Anything set earlier is lost.
void reset() {
  draws.clear();
  polyCalls = 0;
  failCalls.clear();
  failSize = -1;
  // The default areas rise with the number of points and level off near 100: about 59.34 for 3
  // points, 69.88 for 4 and 95.02 for 10. In sets of ten, every subsample is thus smaller than the
  // whole, which the derivation of a start value for B needs.
  for (int n = 0; n <= 500; ++n)
    area[static_cast<std::size_t>(n)] = 100.0 * (1 - std::exp(-0.3 * n));
  gathered.clear();
  nlregCalls = nobs = 0;
  startP = {};
  fitP = {100.0, 2.995732};
  fitHW = {10.0, 0.1};
  fitIER = 0;
}

// Marks exactly SAMSIZ locations, because ACCUM ends the run when the number of flags differs from
// the sample size. Which locations are marked does not matter here, since the area depends on
// their number alone.
void flagsFirst(int NPTS, int SAMSIZ, std::span<bool> f) {
  for (int i = 0; i < NPTS; ++i) f[static_cast<std::size_t>(i)] = i < SAMSIZ;
}
// Steps the first seed where drawex steps the second, so the sum of both seeds grows by one for
// each draw, whichever method was used.
void drawin(rb::RecordSink&, std::int16_t& s1, std::int16_t&, int NPTS, int SAMSIZ,
            std::span<bool> f) {
  draws.emplace_back(true, SAMSIZ);
  ++s1;
  flagsFirst(NPTS, SAMSIZ, f);
}
void drawex(rb::RecordSink&, std::int16_t&, std::int16_t& s2, int NPTS, int SAMSIZ,
            std::span<bool> f) {
  draws.emplace_back(false, SAMSIZ);
  ++s2;
  flagsFirst(NPTS, SAMSIZ, f);
}
// Keeps the points of the latest call only, and counts failing calls too, so that failCalls can
// pick out a single call by its number.
void poly(rb::RecordSink&, int NPT, rb::MatView PTS, rb::MatView, double& AREA, int& IERR,
          rb::PolyMsg& MSG) {
  ++polyCalls;
  gathered.clear();
  for (int i = 1; i <= NPT; ++i) gathered.push_back({PTS(i, 1), PTS(i, 2)});
  if (failCalls.count(polyCalls) || NPT == failSize) {
    AREA = 1.0e9;  // must not reach the sums
    IERR = 1;
    return;
  }
  AREA = area[static_cast<std::size_t>(NPT)];
  IERR = 0;
  MSG.fill(' ');
}
// Code 2 stands for a fatal condition, unlike code 1, which makes the driver draw the sample
// again. The message is padded with blanks because the buffer has a fixed length and no
// terminator.
void poly2(rb::RecordSink&, int, rb::MatView, rb::MatView, double&, int& IERR, rb::PolyMsg& MSG) {
  IERR = 2;
  MSG.fill(' ');
  const char* t = "WORK ARRAY TOO SMALL";
  std::memcpy(MSG.data(), t, std::strlen(t));
}
void nlreg(rb::RecordSink&, rb::RecordSink&, int& IER, int, int NOBS, int, int,
           std::span<double> HW, std::span<double>, double, double, double, std::span<double> P,
           std::span<const double>, std::span<const double>, std::span<double>, std::span<double>,
           int*) {
  ++nlregCalls;
  nobs = NOBS;
  // The start values must be saved before P is overwritten, since the same array carries them in
  // and the fitted coefficients out.
  startP = {P[0], P[1]};
  P[0] = fitP[0];
  P[1] = fitP[1];
  HW[0] = fitHW[0];
  HW[1] = fitHW[1];
  IER = fitIER;
}
}  // namespace fake

const rb::BootHooks kFakes{&fake::drawin, &fake::drawex, &fake::poly, &fake::nlreg};

struct FakeRun {
  BootSession b;
  rb::RUNSET rs;
  rb::LOCSET set;
  // The locations lie on one straight line. That does no harm here because the area comes from the
  // table and not from the coordinates.
  FakeRun(int NPTS, int INITSZ, int INCR, int NBOOT, int ID = 7) {
    fake::reset();
    rs.INITSZ = INITSZ;
    rs.INCR = INCR;
    rs.NBOOT = NBOOT;
    set = rbtest::makeSet(ID, NPTS, [](int i) { return 1000 + 3 * i; });
  }
  // The run settings are passed by reference, so a test can read the seeds that the bootstrap
  // leaves in rs afterwards.
  void go() { rb::BOOTST(b.s, set, rs, *b.w, kFakes); }
  // Takes the sample size from columns 28 to 30 of each row in the output file.
  std::vector<int> rowSizes() const {
    std::vector<int> v;
    for (const auto& r : b.out()) v.push_back(std::stoi(r.substr(27, 3)));
    return v;
  }
  // Compares whole lines, including the first character that controls the line spacing, so a
  // searched text must carry its leading blank or 0.
  bool reportHas(std::string_view line) const {
    const auto p = b.prt();
    return std::find(p.begin(), p.end(), line) != p.end();
  }
};

// Both ends are included when the step reaches them: range(3, 9, 1) gives seven sizes.
std::vector<int> range(int from, int to, int by) {
  std::vector<int> v;
  for (int n = from; n <= to; n += by) v.push_back(n);
  return v;
}

TEST(BootstSteps, SampleSizesDrawMethodAndFitDecision) {
  struct Case {
    int NPTS, INITSZ, INCR;
    std::vector<int> sizes;
  };
  // Sizes go from INITSZ in steps of INCR and stay below NPTS. With 11 locations, a start of 3 and
  // a step of 2, the last drawn size is 9, because the next would be all 11. A start at or above
  // NPTS draws nothing.
  const std::vector<Case> cases = {
      {10, 3, 1, range(3, 9, 1)},
      {10, 5, 1, range(5, 9, 1)},
      {11, 3, 2, {3, 5, 7, 9}},
      {10, 3, 3, {3, 6, 9}},
      {10, 3, 6, {3, 9}},
      {10, 9, 1, {9}},
      {10, 3, 7, {3}},
      {10, 10, 1, {}},
      {10, 12, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.NPTS << " " << c.INITSZ << " " << c.INCR);
    FakeRun r(c.NPTS, c.INITSZ, c.INCR, 3);
    r.go();
    std::vector<std::pair<bool, int>> want;
    // The half is an integer division: for 11 locations it is 5, so size 5 is drawn with drawin
    // and size 7 with drawex.
    for (int n : c.sizes)
      for (int j = 0; j < 3; ++j) want.emplace_back(n <= c.NPTS / 2, n);
    EXPECT_EQ(fake::draws, want);
    std::vector<int> rows = c.sizes;
    // The polygon of all locations adds a last row that no draw precedes, even when no smaller
    // size was sampled.
    rows.push_back(c.NPTS);
    EXPECT_EQ(r.rowSizes(), rows);
    // The row for all locations counts towards the three that a fit needs. Sizes 3 and 9 with 10
    // locations give three rows and a fit; size 3 alone gives two and the note instead.
    const int k = static_cast<int>(rows.size());
    EXPECT_EQ(fake::nlregCalls, k >= 3 ? 1 : 0);
    if (k >= 3) {
      EXPECT_EQ(fake::nobs, k);
    }
    EXPECT_EQ(r.reportHas(rb::NOTE_FEW_SIZES), k < 3);
    EXPECT_EQ(r.reportHas("0REGRESSION COEFFICIENTS:"), k >= 3);
    EXPECT_TRUE(r.reportHas("              COMPUTED ABOVE"));
    EXPECT_EQ(r.rs.SEED1 + r.rs.SEED2, static_cast<int>(want.size()));  // seeds kept
  }
}

// The boundary case: 6 is exactly half of 12 and still goes to drawin, while 7 is the first size
// for drawex.
TEST(BootstSteps, DrawinUpToHalfTheLocations) {
  FakeRun r(12, 6, 1, 1);
  r.go();
  ASSERT_GE(fake::draws.size(), 2u);
  EXPECT_EQ(fake::draws[0], std::make_pair(true, 6));
  EXPECT_EQ(fake::draws[1], std::make_pair(false, 7));
}

TEST(BootstConsole, ProgressRecordsAndSamplesDrawnEveryHundred) {
  FakeRun r(10, 8, 1, 250);
  r.go();
  const std::string con = r.b.console();
  const std::string stamp = std::string(33, ' ') + "03-07-26  09:05:00  \n";
  // Size 10 is announced like the others although nothing is drawn for it.
  for (const char* size : {"  8", "  9", " 10"}) {
    const std::string rec = std::string("\nFROM  10 POINTS, DRAWING A SAMPLE SIZE OF ") + size +
                            " FOR ID  7,  3/ 5/89 -  4/12/89\n" + stamp;
    EXPECT_NE(con.find(rec), std::string::npos) << size;
  }
  const std::string l100 = "             100 SAMPLES DRAWN 03-07-26  09:05:00  \n";
  const std::string l200 = "             200 SAMPLES DRAWN 03-07-26  09:05:00  \n";
  std::size_t n = 0, at = 0;
  while ((at = con.find(" SAMPLES DRAWN ", at)) != std::string::npos) ++n, ++at;
  EXPECT_EQ(n, 4u);  // 100 and 200 for each of the two sizes
  const auto p8 = con.find("SIZE OF   8"), p9 = con.find("SIZE OF   9");
  EXPECT_LT(p8, con.find(l100));
  EXPECT_LT(con.find(l200, p8), p9);
  EXPECT_NE(con.find(l200, p9), std::string::npos);
  // The fixture starts the session with other texts, so these values show that the bootstrap took
  // the time from the clock and stored it, padded to ten characters.
  EXPECT_EQ(r.b.s.DATTXT, "03-07-26  ");
  EXPECT_EQ(r.b.s.TIMTXT, "09:05:00  ");
}

TEST(BootstConsole, NoProgressLinesBelowAHundredSamples) {
  FakeRun r(10, 3, 1, 99);
  r.go();
  EXPECT_EQ(r.b.console().find("SAMPLES DRAWN"), std::string::npos);
}

// Ten good samples are wanted and two calls fail, so twelve draws are made. Had a failed call
// counted as a sample, there would be ten draws; had its area been summed, the mean and the zero
// deviation below would both be off.
TEST(BootstRedraw, FailedPolygonDoesNotAdvanceJ) {
  FakeRun r(10, 3, 7, 10);  // one size: 3
  fake::failCalls = {2, 5};
  r.go();
  EXPECT_EQ(fake::draws.size(), 12u);
  EXPECT_EQ(fake::polyCalls, 13);  // 12 at size 3, one for all locations
  const auto rows = r.b.out();
  ASSERT_EQ(rows.size(), 2u);
  char est[16];
  std::snprintf(est, sizeof est, "%10.2f", fake::area[3]);
  EXPECT_EQ(rows[0].substr(30, 20), std::string(est) + "       .00");  // ten equal areas
}

// A thousand failures are tolerated and the next one gives up, hence 1001 calls. No exception
// leaves BOOTST, and as the failing size is the first, no row has been written.
TEST(BootstRedraw, MoreThanAThousandFailuresEndTheSetOnly) {
  FakeRun r(10, 3, 1, 5);
  fake::failSize = 3;
  r.go();  // the set ends; the run would go on with the next one
  EXPECT_EQ(fake::polyCalls, 1001);
  EXPECT_NE(r.b.console().find("\nSUBROUTINE POLY LOOPING ON ERROR 1\n"), std::string::npos);
  EXPECT_TRUE(r.b.out().empty());
  // In the report the note stands where the set's results would have been.
  EXPECT_EQ(r.b.prt(), std::vector<std::string>{"0POLY LOOPING ON ERROR 1: THE POLYGONS OF THIS "
                                                "SET FAIL, IT IS NOT ESTIMATED"});
  EXPECT_EQ(fake::nlregCalls, 0);
}

// Only the polygon of all ten locations fails. The rows of sizes 3 to 9 stay, but without the full
// area there is neither a last row nor a fit.
TEST(BootstAllLocations, FailedPolygonSkipsEntryAndFit) {
  FakeRun r(10, 3, 1, 2);
  fake::failSize = 10;
  r.go();
  EXPECT_EQ(r.rowSizes(), range(3, 9, 1));
  EXPECT_TRUE(r.reportHas(rb::NOTE_NO_AREA));
  EXPECT_EQ(fake::nlregCalls, 0);
  EXPECT_FALSE(r.reportHas("0REGRESSION COEFFICIENTS:"));
}

// Solves area = A * (1 - exp(-B * size)) for B, with A the area of all ten locations. For size 4
// the ratio is 69.88 / 95.02 = 0.7354, so B = -ln(0.2646) / 4, about 0.332. The area at the given
// size must be below A, or the logarithm has no finite value.
double startB(int size) {
  const double A = fake::area[10];
  return -std::log(1.0 - fake::area[static_cast<std::size_t>(size)] / A) / size;
}

TEST(BootstStart, QuarterWayStepAndItsFallbacks) {
  {  // k = 8: step 2, sample size 4
    // Sizes 3 to 9 and the row for all locations make k = 8, and k / 4 = 2 picks the second step.
    // All samples of a size have the same area here, so the mean area of a step is simply its
    // table value.
    FakeRun r(10, 3, 1, 2);
    r.go();
    EXPECT_EQ(fake::startP[0], fake::area[10]);
    EXPECT_DOUBLE_EQ(fake::startP[1], startB(4));
  }
  {  // k = 3: k / 4 is 0, the first step serves
    FakeRun r(10, 3, 6, 2);
    r.go();
    EXPECT_DOUBLE_EQ(fake::startP[1], startB(3));
  }
  {  // mean area at step 2 not below A: the step before it
    FakeRun r(10, 3, 1, 2);
    fake::area[4] = fake::area[10];
    r.go();
    EXPECT_DOUBLE_EQ(fake::startP[1], startB(3));
  }
  {  // no step below A: no fit
    // Steps 2 and 1 are both above A. Sizes 5 to 9 are still below it, yet no fit is made: the
    // search goes back from the quarter-way step and never forward.
    FakeRun r(10, 3, 1, 2);
    fake::area[3] = fake::area[4] = fake::area[10] + 1.0;
    r.go();
    EXPECT_EQ(fake::nlregCalls, 0);
    EXPECT_TRUE(r.reportHas(rb::NOTE_NO_START));
  }
  {  // the user's start values
    // The areas are the ones that left the case above without a start, so this also shows that
    // start values from the user bypass the search.
    FakeRun r(10, 3, 1, 2);
    r.rs.USERST = true;
    r.rs.START = {55.0, 0.5};
    fake::area[3] = fake::area[4] = fake::area[10] + 1.0;
    r.go();
    EXPECT_EQ(fake::startP, (std::array<double, 2>{55.0, 0.5}));
  }
}

// Matches the beginning of a line and returns everything from there to the end of the report. If
// no line matches, the result is empty and the comparison fails without reading past the end.
Lines tailFrom(const Lines& p, const std::string& first) {
  auto it = std::find_if(p.begin(), p.end(),
                         [&](const std::string& l) { return l.rfind(first, 0) == 0; });
  return Lines(it, p.end());
}

TEST(BootstFit, ResultsBlockWarningBoxAndNoAsymptote) {
  std::string stars;
  for (int i = 0; i < 38; ++i) stars += "* ";
  const Lines notes = {
      "0NOTE:  CONFIDENCE INTERVALS BASED ON ",
      "          X)  NORMAL DISTRIBUTION USING \"CRITICAL VALUE\"",
      "          Y)  PERCENTILE METHOD WHICH EXCLUDES THE LOWER",
      "              2.5% AND UPPER 2.5% OF THE ESTIMATED AREAS",
      "              COMPUTED ABOVE",
  };
  const std::string index = "0HOME RANGE SIZE INDEX" + std::string(9, ' ') +
                            "    100.00      5.00     90.00 <= X <=     110.00";
  {
    FakeRun r(10, 3, 1, 2);
    r.go();
    // The fitted B is -ln(0.05), so the curve reaches 95% of A at a sample size of 1.0, where the
    // area is 0.95 * 100 = 95.00. The limits in the index line are A minus and plus its half
    // width, 100 - 10 and 100 + 10.
    Lines want = {index,
                  "0REGRESSION COEFFICIENTS:",
                  "   A =   100.0000",
                  "   B =     2.9957",
                  "0      AT 95% OF INDEX, SAMPLE SIZE     =      1.0",
                  "                        HOME RANGE AREA =    95.00"};
    want.insert(want.end(), notes.begin(), notes.end());
    EXPECT_EQ(tailFrom(r.b.prt(), "0HOME RANGE"), want);
  }
  {
    FakeRun r(10, 3, 1, 2);
    fake::fitIER = 1;
    r.go();
    // Comparing the whole tail also proves that the box is the last thing in the report, after the
    // results it calls suspect.
    const Lines t = tailFrom(r.b.prt(), "0" + stars);
    const std::string side = " *" + std::string(73, ' ') + "*";
    EXPECT_EQ(t,
              (Lines{"0" + stars, side,
                     " * FAILURE TO CONVERGE AFTER   100 ITERATIONS.  RESULTS ABOVE ARE SUSPECT. *",
                     side, " " + stars}));
  }
  {
    FakeRun r(10, 3, 1, 2);
    // With a negative B the curve has no level to approach, so the size and area at 95% are
    // printed as asterisks, and the note about it stands before the general notes.
    fake::fitP = {80.0, -0.01};
    r.go();
    Lines want = {"   B =     -.0100", "0      AT 95% OF INDEX, SAMPLE SIZE     = ********",
                  "                        HOME RANGE AREA = ********",
                  std::string(rb::NOTE_NO_ASYMPTOTE)};
    want.insert(want.end(), notes.begin(), notes.end());
    EXPECT_EQ(tailFrom(r.b.prt(), "   B ="), want);
  }
}

TEST(BootstHeader, WrittenOnceForTwoPeriodsOfOneAnimal) {
  BootSession b;
  fake::reset();
  rb::RUNSET rs;
  rs.NBOOT = 2;
  auto east = [](int i) { return 50 + 7 * i; };
  const rb::LOCSET p1 = rbtest::makeSet(7, 10, east, " 3/ 5/89 -  4/12/89");
  const rb::LOCSET p2 = rbtest::makeSet(7, 10, east, " 5/ 1/89 -  6/30/89");
  const rb::LOCSET other = rbtest::makeSet(8, 10, east, " 3/ 5/89 -  4/12/89");
  for (const auto* set : {&p1, &p2, &other}) rb::BOOTST(b.s, *set, rs, *b.w, kFakes);
  int headers = 0, entries = 0;
  std::vector<int> before;
  for (const auto& l : b.prt()) {
    // Stores how many entries came before each header. The second period of animal 7 adds its 8
    // entries under the first header, so the header for animal 8 follows entry 16.
    if (l.rfind(" ID     FROM - TO", 0) == 0) ++headers, before.push_back(entries);
    if (l.size() == 80 && l.substr(24, 3) == " 10") ++entries;
  }
  EXPECT_EQ(headers, 2);
  EXPECT_EQ(before, (std::vector<int>{0, 16}));  // 8 entries per set
  EXPECT_EQ(entries, 24);
  EXPECT_EQ(b.out().size(), 24u);
}

TEST(BootstCapacity, BootstrapCountOutsideTheAreaArrayIsRefused) {
  // One above the upper limit and one below the lower. Both are refused before the first draw, so
  // no area can be stored out of range.
  for (int nboot : {2001, 0}) {
    FakeRun r(10, 3, 1, nboot);
    EXPECT_THROW(r.go(), rb::Termination);
    EXPECT_TRUE(fake::draws.empty());
    EXPECT_NE(r.b.console().find("INVALID NUMBER OF BOOTSTRAP SAMPLES:"), std::string::npos);
    EXPECT_NE(r.b.console().find("THE NUMBER MUST BE FROM 1 TO       2000"), std::string::npos);
  }
}

TEST(Accum, GathersFlaggedLocationsInOrderAndSums) {
  BootSession b;
  const rb::LOCSET set = rbtest::makeSet(7, 6, [](int i) { return 0.5 + i; });
  const std::array<bool, 6> flags{true, false, true, true, false, true};
  fake::reset();
  // The sums start at values other than zero to show that ACCUM adds to them and does not
  // overwrite them.
  double area = 0, sum = 1.0, sumsq = 2.0;
  const int code =
      rb::ACCUM(b.con, 6, 4, flags, set.XY.data(), area, rb::MatView{b.w->PTS.data(), 500}, sum,
                sumsq, rb::MatView{b.w->WORK.data(), 501}, &fake::poly);
  EXPECT_EQ(code, 0);
  // Each pair is north and east: flags 1, 3, 4 and 6 are set, and location i has north i and east
  // i + 0.5.
  EXPECT_EQ(fake::gathered,
            (std::vector<std::array<double, 2>>{{1, 1.5}, {3, 3.5}, {4, 4.5}, {6, 6.5}}));
  EXPECT_EQ(area, fake::area[4]);
  EXPECT_EQ(sum, 1.0 + fake::area[4]);
  EXPECT_EQ(sumsq, 2.0 + fake::area[4] * fake::area[4]);
}

TEST(Accum, FatalConditionsEndTheRunWithTheirMessages) {
  const rb::LOCSET set = rbtest::makeSet(7, 6, [](int i) { return i; });
  const std::array<bool, 6> flags{true, false, true, true, false, true};
  struct Case {
    int SAMSIZ;
    decltype(&rb::POLY) poly;
    std::string text;
  };
  // Four flags are set. The first case asks for a sample of 5, so the count disagrees; the second
  // asks for the right 4 and then meets the fatal polygon code.
  const std::vector<Case> cases = {
      {5, &fake::poly, "PROGRAMMING ERROR DETECTED IN SUBROUTINE ACCUM: S =          4, SAMSIZ ="},
      {4, &fake::poly2, "ERROR           2 DETECTED IN SUBROUTINE POLY:\nWORK ARRAY TOO SMALL\n"},
  };
  for (const auto& c : cases) {
    BootSession b;
    double area = 0, sum = 0, sumsq = 0;
    try {
      rb::ACCUM(b.con, 6, c.SAMSIZ, flags, set.XY.data(), area, rb::MatView{b.w->PTS.data(), 500},
                sum, sumsq, rb::MatView{b.w->WORK.data(), 501}, c.poly);
      ADD_FAILURE() << "expected an abnormal end";
    } catch (const rb::Termination& t) {
      EXPECT_EQ(t.kind, rb::Termination::Kind::Abnormal);
    }
    EXPECT_NE(b.console().find(c.text), std::string::npos) << b.console();
    // A fatal end must leave the sum as it was, so no area is added before the checks have passed.
    EXPECT_EQ(sum, 0.0);
  }
}

}  // namespace
