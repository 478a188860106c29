// Whole sessions of the built program, run as a user runs them: answers on standard input,
// the report and the output file checked against the documented layouts and against values
// computed here independently.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "e2e/expect.hpp"
#include "e2e/harness.hpp"

namespace rbtest {
namespace {

// Answers are consumed in the order the prompts come: input file, output file, no printer, report
// file, recall of saved defaults and their file. The empty line then accepts the settings, and N
// declines to save them.
const std::string kDefaultAnswers =
    "locations.dat\noutput.txt\nN\nreport.txt\nR\ndefaults.def\n\nN\n";

// Day and year are left out because the expected sets depend only on the id, the month and the
// order of the records.
struct Fix {
  int id;
  int month;
  double north, east;  // as the file writes them: digits over 100, one rounding
};

// Offsets here count from 0, so columns 13-19 are substr(12, 7). Each line must reach the east
// field, because substr throws when it starts beyond the end.
std::vector<Fix> readExample(const std::string& text) {
  std::vector<Fix> out;
  for (const auto& l : lines(text)) {
    Fix f;
    f.id = std::atoi(l.substr(0, 2).c_str());
    f.month = std::atoi(l.substr(3, 2).c_str());
    // 2 implied decimals: the digits over 100, one rounding, as the program decodes them
    f.north = std::atof(l.substr(12, 7).c_str()) / 100.0;
    f.east = std::atof(l.substr(20, 6).c_str()) / 100.0;
    out.push_back(f);
  }
  return out;
}

// `at` counts from 0. The ASSERT leaves only this helper, so the calling test goes on after a
// failure, but a text that is too short is reported once and not read past its end.
void expectLines(const std::vector<std::string>& got, std::size_t at,
                 const std::vector<std::string>& want) {
  ASSERT_LE(at + want.size(), got.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(got[at + i], want[i]) << "line " << at + i;
}

class Example : public ::testing::Test {
 protected:
  // The running test's name becomes part of the folder name. The fixture is built anew for each
  // test, so every test starts with its own unchanged copies of the two example files.
  Example() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    s.copyExample("locations.dat");
    s.copyExample("defaults.def");
  }
  Scratch s;
};

// Two positions run through the session's results: `at` through the report and `row` through the
// output file. Each block checked moves them on by its own length, so an extra or lost record
// shows in what follows.
TEST_F(Example, DefaultSessionWritesEveryRecordOfTheReportAndOutputFile) {
  RunResult r = s.run(kDefaultAnswers);
  ASSERT_EQ(r.status, 0) << r.console;
  const auto con = lines(mask(r.console));
  // The size is asserted first because the lines below index back from the end.
  ASSERT_GE(con.size(), 3u);
  EXPECT_EQ(con.back(), "Stop - Program terminated.");
  EXPECT_EQ(con[con.size() - 2], "NORMAL TERMINATION.");
  // the dialogue as the user sees it: prompts with the echoed answers behind them
  const std::string c = mask(r.console);
  // A leading line end ties a prompt to the start of its line. The question about another run has
  // none, because other text stands before it on that line.
  for (const char* want :
       {"\nESTIMATE OF HOME RANGE AREA MM-DD-YY  HH:MM:SS  \n",
        "\nINPUT FILE NAME? locations.dat\n", "\nOUTPUT FILE NAME? output.txt\n",
        "\nIS AN ONLINE PRINTER AVAILABLE? (Y = YES) > N\n",
        "\nNAME OF FILE TO RECEIVE \"PRINTED\" OUTPUT? report.txt\n",
        "\nTHE FOLLOWING DEFAULTS ARE IN EFFECT:\n",
        "\nPREVIOUSLY SAVED DEFAULTS FILE NAME? defaults.def\n",
        "POSSIBLE USE ON ANOTHER RUN? (Y = YES) > N\n", "\nNONLINEAR REGRESSION\n",
        "\nFROM  72 POINTS, DRAWING A SAMPLE SIZE OF   3 FOR ID  1,  1/ 1/26 -  6/28/26\n"}) {
    EXPECT_NE(c.find(want), std::string::npos) << want;
  }

  const auto fixes = readExample(s.read("locations.dat"));
  // The map yields ids in ascending order, which must also be their order in the file, since the
  // report is walked in step with it. Putting north before east only mirrors the hull, and its
  // area is unchanged.
  std::map<int, std::vector<std::array<double, 2>>> byId;
  for (const auto& f : fixes) byId[f.id].push_back({f.north, f.east});

  const auto rpt = lines(mask(s.read("report.txt")));
  const auto out = lines(s.read("output.txt"));
  expectLines(rpt, 0, runHeader("locations.dat", "output.txt"));
  expectLines(rpt, 4, exampleSettings());

  // every set: title block, animal line, table header, one entry per sample size and one
  // for all locations, then the fit; the output file holds the same entries as rows
  std::size_t at = 4 + exampleSettings().size();
  // Declared outside the loop because the output file has no page or title between animals: its
  // rows run straight on from one set to the next.
  std::size_t row = 0;
  for (const auto& [id, pts] : byId) {
    const int n = static_cast<int>(pts.size());
    SCOPED_TRACE("animal " + std::to_string(id));
    // A single blank before the id fills the two-character field only for ids of one digit.
    expectLines(rpt, at, setTitle("locations.dat", "output.txt", " " + std::to_string(id)));
    at += 4;
    expectLines(rpt, at, tableHeader());
    at += 4;
    // Holds the entry before the current one, and after the loop the all-locations entry. It
    // starts afresh for each animal so that areas of different animals are not compared.
    Row last;
    // Sizes run from 3 to n in steps of 1, as the saved defaults ask, which makes n - 2 entries:
    // 70 for 72 points.
    for (int size = 3; size <= n; ++size) {
      // An entry takes three lines, two records and a blank one, so the last of them has to exist
      // before any is read.
      ASSERT_LT(at + 2, rpt.size());
      Row e = parseEntry(rpt[at], rpt[at + 1]);
      EXPECT_EQ(rpt[at + 2], "");
      at += 3;
      ASSERT_LT(row, out.size());
      Row o = parseOutRow(out[row++]);
      EXPECT_EQ(e.id, " " + std::to_string(id));
      EXPECT_EQ(o.id, e.id);
      EXPECT_EQ(o.pertxt, e.pertxt);
      EXPECT_EQ(e.npts, n);
      EXPECT_EQ(o.npts, n);
      EXPECT_EQ(e.samsiz, size);
      EXPECT_EQ(o.samsiz, size);
      // Exact equality is right here, because both files must print the same digits and equal text
      // parses to equal doubles.
      for (int k = 0; k < 6; ++k) EXPECT_EQ(o.v[k], e.v[k]) << "size " << size << " item " << k;
      // intervals bracket the estimate; the normal one is estimate -+ 2 standard errors
      EXPECT_LE(e.v[4], e.v[5]);
      EXPECT_NEAR(e.v[3] - e.v[0], 2 * e.v[1], 0.011);
      EXPECT_NEAR(e.v[0] - e.v[2], 2 * e.v[1], 0.011);
      // Bootstrap means vary by chance, so a fall of up to 2 percent from the previous size is
      // accepted: after 100, a mean of 99 passes and 97 fails. The first size has nothing to be
      // compared with.
      if (size > 3) {
        EXPECT_GE(e.v[0], last.v[0] * 0.98) << "mean area should grow with size";
      }
      last = e;
    }
    // the all-locations step: the hull of every fix, no spread
    EXPECT_NEAR(last.v[0], hullArea(pts), 0.006);
    // `at` already stands after the last entry, so its first record is three lines back. The text
    // is compared to pin the layout as well, with no zero before the point.
    EXPECT_EQ(rpt[at - 3].substr(41, 10), "       .00");
    for (int k = 2; k < 6; ++k) EXPECT_EQ(last.v[k], last.v[0]);
    // index line, coefficients, 95% lines and notes
    ASSERT_LT(at + 10, rpt.size());
    EXPECT_EQ(rpt[at].substr(0, 31), "0HOME RANGE SIZE INDEX         ");
    EXPECT_EQ(rpt[at].substr(61, 9), " <= X <= ");
    EXPECT_EQ(rpt[at + 1], "0REGRESSION COEFFICIENTS:");
    EXPECT_EQ(rpt[at + 2].substr(0, 7), "   A = ");
    EXPECT_EQ(rpt[at + 3].substr(0, 7), "   B = ");
    const double A = num(rpt[at + 2].substr(7));
    const double B = num(rpt[at + 3].substr(7));
    // Two decimals can be off by 0.005 through rounding, and 0.006 leaves a little room for the
    // binary representation.
    EXPECT_NEAR(A, num(rpt[at].substr(31, 10)), 0.006);
    EXPECT_GT(A, last.v[0] * 0.9);
    EXPECT_GT(B, 0);
    EXPECT_EQ(rpt[at + 4].substr(0, 42), "0      AT 95% OF INDEX, SAMPLE SIZE     = ");
    // The curve A(1 - exp(-Bn)) reaches 95% of A when exp(-Bn) is 1/20, so n = ln 20 / B; B = 0.1
    // gives about 29.96. Only the rounded B is known here, and its error weighs more the smaller B
    // is, hence the allowance of 0.01 / B.
    EXPECT_NEAR(num(rpt[at + 4].substr(42)), std::log(20.0) / B, 0.05 + 0.01 / B);
    EXPECT_EQ(rpt[at + 5].substr(0, 42), "                        HOME RANGE AREA = ");
    EXPECT_NEAR(num(rpt[at + 5].substr(42)), 0.95 * A, 0.006);
    expectLines(rpt, at + 6, intervalNotes());
    // Six lines of fit and five of notes.
    at += 11;
    if (at < rpt.size() && rpt[at].rfind("0* * *", 0) == 0) at += 5;  // convergence warning
  }
  // Every output row must have been matched with a report entry, and the report may have just its
  // closing record left.
  EXPECT_EQ(row, out.size());
  ASSERT_EQ(at + 1, rpt.size());
  EXPECT_EQ(rpt[at], "0NORMAL TERMINATION.  MM-DD-YY  HH:MM:SS  ");
}

TEST_F(Example, TypedSeedsReproduceTheRunByteForByte) {
  const std::string answers =
      "locations.dat\noutput.txt\nN\nreport.txt\nR\ndefaults.def\n5\n77 4321\n\nN\n";
  RunResult a = s.run(answers);
  ASSERT_EQ(a.status, 0) << a.console;
  // These texts must be taken before the second run, which overwrites both files.
  const std::string rpt1 = mask(s.read("report.txt")), out1 = s.read("output.txt");
  // The output and report files now exist, so a Y follows each name to allow overwriting. Without
  // it the later answers would go to the wrong prompts.
  RunResult b =
      s.run("locations.dat\noutput.txt\nY\nN\nreport.txt\nY\nR\ndefaults.def\n5\n77 4321\n\nN\n");
  ASSERT_EQ(b.status, 0) << b.console;
  EXPECT_EQ(mask(s.read("report.txt")), rpt1);
  EXPECT_EQ(s.read("output.txt"), out1);
  // Shows that the typed seeds replaced the saved 1234 and 5678. Two equal reports alone would not
  // prove that.
  EXPECT_NE(rpt1.find("   5) RANDOM NUMBER GENERATOR SEEDS:    77  4321"), std::string::npos);
}

TEST_F(Example, ByDateSplitsAnAnimalIntoPeriodsWithOneTableHeader) {
  // periods: Jan-Feb 1, Mar-Apr 2, May-Jun 3, the rest 4
  const std::string answers =
      "locations.dat\noutput.txt\nN\nreport.txt\nR\ndefaults.def\n4\nY\n"
      "1\n1\n2\n2\n3\n3\n4\n4\n4\n4\n4\n4\n\nN\n";
  // The answers take menu item 4, say Y to it, and then give one period number for each month from
  // January to December.
  RunResult r = s.run(answers);
  ASSERT_EQ(r.status, 0) << r.console;
  const auto rpt = lines(mask(s.read("report.txt")));
  const auto fixes = readExample(s.read("locations.dat"));
  // expected sets: consecutive fixes of one animal within one period
  auto period = [](int m) { return m <= 2 ? 1 : m <= 4 ? 2 : m <= 6 ? 3 : 4; };
  std::vector<std::pair<int, int>> sets;  // id, count
  for (std::size_t i = 0; i < fixes.size(); ++i) {
    // A set ends when the id or the period differs from the record before. Going from February to
    // March starts one (period 1 to 2), while going from March to April does not.
    if (i == 0 || fixes[i].id != fixes[i - 1].id ||
        period(fixes[i].month) != period(fixes[i - 1].month))
      sets.push_back({fixes[i].id, 0});
    ++sets.back().second;
  }
  // There are three animals, so more than three sets means that the dates really split at least
  // one of them.
  ASSERT_GT(sets.size(), 3u);
  int titles = 0, headers = 0, indexLines = 0;
  for (const auto& l : rpt) {
    // rfind at position 0 tests only the beginning of the line, and the comparison adds 1 or 0 to
    // the count.
    titles += l.rfind("1ESTIMATION OF HOME RANGE AREA WITH BOOTSTRAPPING", 0) == 0;
    headers += l == tableHeader()[1];
    indexLines += l.rfind("0HOME RANGE SIZE INDEX", 0) == 0;
  }
  int big = 0;
  // Only sets that reach the saved minimum of 10 locations get an index line, while every set,
  // however small, gets a title.
  for (const auto& st : sets) big += st.second >= 10;
  EXPECT_EQ(titles, static_cast<int>(sets.size()));
  EXPECT_EQ(headers, 3);  // once per animal ID, not once per period
  EXPECT_EQ(indexLines + 0, big);
  EXPECT_NE(std::find(rpt.begin(), rpt.end(),
                      "         PERIOD/MONTH:  1/JAN   2/MAR   3/MAY   4/JUL   4/SEP   4/NOV  "),
            rpt.end());
  EXPECT_NE(std::find(rpt.begin(), rpt.end(),
                      std::string(23, ' ') + " 1/FEB   2/APR   3/JUN   4/AUG   4/OCT   4/DEC  "),
            rpt.end());
  // the output rows of animal 1 carry the date ranges of its periods
  const auto out = lines(s.read("output.txt"));
  // The rows of a set share one range and stand together, so noting only the changes leaves one
  // range for each analysed set of animal 1, in order.
  std::vector<std::string> ranges;
  for (const auto& l : out)
    if (l.substr(0, 2) == " 1" && (ranges.empty() || ranges.back() != l.substr(3, 19)))
      ranges.push_back(l.substr(3, 19));
  ASSERT_GE(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].substr(0, 8), " 1/ 1/26");
  // The second range must begin in March, the first month given period 2.
  EXPECT_EQ(ranges[1].substr(0, 3), " 3/");
}

TEST_F(Example, SetsBelowTheMinimumAreSkippedButKeepTheirPage) {
  const std::string answers =
      "locations.dat\noutput.txt\nN\nreport.txt\nR\ndefaults.def\n1\n40\n\nN\n";
  // Menu item 1 raises the minimum to 40, which animal 3 with its 36 locations does not reach.
  RunResult r = s.run(answers);
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string c = mask(r.console);
  EXPECT_NE(c.find("\nIGNORING ID  3,  5/ 1/26 -  8/27/26, SINCE THERE ARE ONLY  36 POINTS\n\n"),
            std::string::npos)
      << c;
  const auto rpt = lines(mask(s.read("report.txt")));
  auto it = std::find(rpt.begin(), rpt.end(), "   ANIMAL ID:  3");
  ASSERT_NE(it, rpt.end());
  // The title must have a line after it before that line is read. Finding the closing record there
  // shows that neither a table header nor an entry was written for the skipped animal.
  ASSERT_NE(it + 1, rpt.end());
  EXPECT_EQ(*(it + 1), "0NORMAL TERMINATION.  MM-DD-YY  HH:MM:SS  ");
  for (const auto& l : lines(s.read("output.txt"))) EXPECT_NE(l.substr(0, 2), " 3");
}

TEST_F(Example, DataErrorEndsAbnormallyAfterTheFinishedSetsAreWritten) {
  // animal 3's second record holds a letter: sets 1 and 2 are complete before it is read
  auto text = lines(s.read("locations.dat"));
  // The search has no end check and relies on the example holding records of animal 3.
  std::size_t firstOf3 = 0;
  while (text[firstOf3].substr(0, 2) != " 3") ++firstOf3;
  // Position 15 counted from 0 is column 16, inside the north field of columns 13-19. Spoiling the
  // second record means the third set has been started when the error is met.
  text[firstOf3 + 1][15] = 'X';
  std::string joined;
  for (const auto& l : text) joined += l + "\n";
  s.write("locations.dat", joined);
  RunResult r = s.run(kDefaultAnswers);
  // Any status other than 0 will do, and that includes a run ended by a signal.
  EXPECT_NE(r.status, 0);
  const auto con = lines(r.console);
  ASSERT_GE(con.size(), 6u);
  EXPECT_EQ(con.back(), "Stop - Program terminated.");
  EXPECT_EQ(con[con.size() - 2], "ABNORMAL TERMINATION.");
  EXPECT_NE(r.console.find("\nINVALID CHARACTERS ENCOUNTERED IN DATA\n"), std::string::npos);
  const auto rpt = lines(mask(s.read("report.txt")));
  int indexLines = 0;
  for (const auto& l : rpt) indexLines += l.rfind("0HOME RANGE SIZE INDEX", 0) == 0;
  // Animals 1 and 2 were fitted before the bad record was reached.
  EXPECT_EQ(indexLines, 2);
  // The third set never became whole, so nothing of it is in the report: the second set's
  // notes are followed by the reason and the record of the abnormal end.
  EXPECT_EQ(rpt.back(), "0ABNORMAL TERMINATION.  MM-DD-YY  HH:MM:SS  ");
  const auto why = std::find(rpt.begin(), rpt.end(), " INVALID CHARACTERS ENCOUNTERED IN DATA");
  // `why` is checked before the line in front of it is read. That line is the last of the interval
  // notes, so nothing stands between the second set and the reason.
  ASSERT_NE(why, rpt.end());
  EXPECT_EQ(*(why - 1), "              COMPUTED ABOVE");
  // The two finished sets leave 70 + 46 = 116 rows.
  EXPECT_EQ(lines(s.read("output.txt")).size(), (72u - 2) + (48u - 2));
}

TEST_F(Example, AbortAtTheFirstPromptEndsAtOnce) {
  // Letter case, surrounding quotes and trailing blanks make no difference to the word. The echoed
  // prompt still shows the answer exactly as typed, trailing blanks included.
  for (const char* spelling : {"ABORT", "abort", "\"ABORT\"", "\"abort\"   "}) {
    RunResult r = s.run(std::string(spelling) + "\n");
    EXPECT_EQ(r.status, 0) << spelling;
    const auto con = lines(mask(r.console));
    // The whole console is compared, so a second prompt or a termination record would fail the
    // test.
    EXPECT_EQ(con, (std::vector<std::string>{"", "ESTIMATE OF HOME RANGE AREA MM-DD-YY  HH:MM:SS  ",
                                             "", "", "INPUT FILE NAME? " + std::string(spelling),
                                             "Stop - Program terminated."}))
        << r.console;
  }
}

TEST_F(Example, OverwriteQuestionAnsweredNThenY) {
  // Both names are taken beforehand, so the question comes twice: N leads to a request for a new
  // name, and "maybe" is asked again until the Y.
  s.write("output.txt", "old\n");
  s.write("second.txt", "old too\n");
  const std::string answers =
      "locations.dat\noutput.txt\nN\nsecond.txt\nmaybe\nY\nN\nreport.txt\nR\ndefaults.def\n\nN\n";
  RunResult r = s.run(answers);
  ASSERT_EQ(r.status, 0) << r.console;
  const std::string c = r.console;
  // the prompt record "  THE ABOVE ..." shown without its carriage-control blank
  const std::string exists = " THE ABOVE FILE ALREADY EXISTS.  DO YOU WANT TO OVERWRITE IT? (Y/N) ";
  EXPECT_NE(c.find("\nOUTPUT FILE NAME? output.txt\n\n" + pad("output.txt", 80) + "\n" + exists +
                   "N\n\nNEW OUTPUT FILE NAME? second.txt\n\n" + pad("second.txt", 80) + "\n" +
                   exists + "maybe\n\nPLEASE ANSWER YES (Y) OR NO (N): Y\n"),
            std::string::npos)
      << c;
  // Refusing to overwrite must leave the old file as it was. The results go to the second name,
  // with 70 + 46 + 34 = 150 rows and its old line gone.
  EXPECT_EQ(s.read("output.txt"), "old\n");
  EXPECT_EQ(lines(s.read("second.txt")).size(), (72u - 2) + (48u - 2) + (36u - 2));
}

}  // namespace
}  // namespace rbtest

namespace rbtest {
namespace {

// Forty animals of 11 to 70 scattered fixes (one of them too few, one on one place, one back
// again), in the example's columns: a study of many small sets, which the dialogue
// bootstraps side by side, a set to a thread, with the console, report and output file of
// one set after another on every thread count.
std::string manySmallSets() {
  std::string out;
  unsigned long k = 0;
  for (int a = 0; a < 40; ++a) {
    const int id = a == 31 ? 2 : a + 1;
    const int n = a == 9 ? 6 : 11 + (a * 17) % 60;
    for (int i = 0; i < n; ++i, ++k) {
      char b[64];
      const long north = a == 20 ? 4512345 : 4500000 + static_cast<long>((k * 7919) % 300000);
      const long east = a == 20 ? 512345 : 500000 + static_cast<long>((k * 104729) % 200000);
      std::snprintf(b, sizeof b, "%2d %2d %2d 26 %7ld %6ld\n", id, 1 + i % 12, 1 + i % 28, north,
                    east);
      out += b;
    }
  }
  return out;
}

TEST_F(Example, ManySmallSetsGiveTheConsoleAndFilesOfOneSetAfterAnotherOnEveryThreadCount) {
  s.write("locations.dat", manySmallSets());
  const std::string answers =
      "locations.dat\noutput.txt\nN\nreport.txt\nR\ndefaults.def\n3\n200\n\nN\n";
  std::map<std::string, std::string> first;
  for (const char* threads : {"1", "3", "8"}) {
    SCOPED_TRACE(threads);
    std::filesystem::remove(s / "output.txt");
    std::filesystem::remove(s / "report.txt");
    const RunResult r = s.run(answers, std::string("RANGEBOOT_THREADS=") + threads);
    ASSERT_EQ(r.status, 0) << r.console;
    // The settings page shown first has the clock's seeds, before the saved ones are read.
    std::string console = mask(r.console);
    const auto clock = console.find("GENERATOR SEEDS:");
    ASSERT_NE(clock, std::string::npos);
    console.erase(clock, console.find('\n', clock) - clock);
    const std::map<std::string, std::string> got{{"console", console},
                                                 {"report", mask(s.read("report.txt"))},
                                                 {"output", s.read("output.txt")}};
    if (first.empty()) {
      first = got;
      EXPECT_NE(first.at("console").find("IGNORING ID 10"), std::string::npos);
      EXPECT_NE(first.at("report").find("0WARNING: ANIMAL ID 2 COMES BACK"), std::string::npos);
      continue;
    }
    for (const auto& [what, text] : first) EXPECT_EQ(got.at(what), text) << what;
  }
}

}  // namespace
}  // namespace rbtest
