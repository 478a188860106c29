// The whole program under bad input and failing files: every such run ends with a message
// and a non-zero status, never a hang, and keeps every location set finished before it.
#include <gtest/gtest.h>

#include "e2e/expect.hpp"
#include "e2e/harness.hpp"

namespace rbtest {
namespace {

// Ends each answer with a newline, so an n of 0 gives no input at all.
std::string join(const std::vector<std::string>& v, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n && i < v.size(); ++i) s += v[i] + "\n";
  return s;
}

int count(const std::vector<std::string>& v, const std::string& prefix) {
  int n = 0;
  for (const auto& l : v) n += l.rfind(prefix, 0) == 0;
  return n;
}

// A location record in the example's columns.
std::string fix(int id, int month, int day, long north, long east) {
  char b[64];
  // The fixed widths make a 26-character record: the id in columns 1-2, month in 4-5, day in 7-8,
  // the literal 26 in 10-11, north in 13-19 and east in 21-26. The column answers in the console
  // session below use the same ranges.
  std::snprintf(b, sizeof b, "%2d %2d %2d 26 %7ld %6ld", id, month, day, north, east);
  return b;
}

// k runs on from one animal to the next, so their points do not start again at the same place. The
// remainders keep north within 4512000 to 4513499 and east within 512000 to 513699, so both fit
// their columns; k = 1 gives 4512419 and 513029.
std::string animals(int n1, int n2, int n3) {
  std::string s;
  int k = 0;
  for (int id = 1; id <= 3; ++id) {
    int n = id == 1 ? n1 : id == 2 ? n2 : n3;
    for (int i = 0; i < n; ++i, ++k)
      s += fix(id, 1 + i % 12, 1 + i % 28, 4512000 + (k * 7919) % 1500,
               512000 + (k * 104729) % 1700) +
           "\n";
  }
  return s;
}

// Gives each test a scratch directory named after it, holding its own copies of the example data
// and defaults, which a test may overwrite.
class Faults : public ::testing::Test {
 protected:
  Faults() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    s.copyExample("locations.dat");
    s.copyExample("defaults.def");
  }
  // Checks how a run ended, not why; the caller looks for the reason. Status 124, taken as a hang,
  // gets a check of its own because it would pass as a non-zero status.
  void expectAbnormal(const RunResult& r) {
    EXPECT_NE(r.status, 0) << r.console;
    EXPECT_NE(r.status, 124) << "the run hung";
    const auto con = lines(r.console);
    // The last two lines are indexed below, so a shorter console must stop here. The assertion
    // leaves only this helper: the calling test goes on.
    ASSERT_GE(con.size(), 2u) << r.console;
    EXPECT_EQ(con.back(), "Stop - Program terminated.");
    EXPECT_EQ(con[con.size() - 2], "ABNORMAL TERMINATION.") << r.console;
  }
  Scratch s;
};

// Cuts the session after each number of answers from none up to one short of the whole, so input
// runs out once at every point of the dialogue.
TEST_F(Faults, ConsoleInputEndingAtEveryPromptEndsAbnormally) {
  // a session through every menu item, the column dialogue, loading and saving
  const std::vector<std::string> answers = {"locations.dat",
                                            "output.txt",
                                            "N",
                                            "report.txt",
                                            "1",
                                            "20",
                                            "2",
                                            "3",
                                            "1",
                                            "3",
                                            "900",
                                            "4",
                                            "Y",
                                            "1",
                                            "1",
                                            "1",
                                            "2",
                                            "2",
                                            "2",
                                            "3",
                                            "3",
                                            "3",
                                            "4",
                                            "4",
                                            "4",
                                            "5",
                                            "7 8",
                                            "6",
                                            "1 2",
                                            "4 5",
                                            "7 8",
                                            "10 11",
                                            "13 19",
                                            "2",
                                            "21 26",
                                            "2",
                                            "7",
                                            "1.96",
                                            "8",
                                            "50",
                                            "9",
                                            "Y",
                                            "100",
                                            "0.05",
                                            "R",
                                            "defaults.def",
                                            "",
                                            "Y",
                                            "saved.def"};
  for (std::size_t n = 0; n < answers.size(); ++n) {
    SCOPED_TRACE("answers given: " + std::to_string(n));
    RunResult r = s.run(join(answers, n));
    expectAbnormal(r);
    EXPECT_NE(r.console.find("\nEND OF CONSOLE INPUT\n"), std::string::npos);
    // Once the report is named it is a whole report: its header, why the run ended, and
    // how.
    if (n >= 4) {
      // The report is the fourth answer, so it exists from n = 4 on. mask puts fixed text in place
      // of the date and time, which lets the header and last line be compared exactly.
      const auto rpt = lines(mask(s.read("report.txt")));
      ASSERT_GE(rpt.size(), 5u);
      EXPECT_EQ(rpt[0], "1ESTIMATE OF HOME RANGE AREA MM-DD-YY  HH:MM:SS  ");
      EXPECT_EQ(rpt[1], "0INPUT FILE:  locations.dat" + std::string(67, ' '));
      EXPECT_EQ(rpt[rpt.size() - 2], " END OF CONSOLE INPUT");
      EXPECT_EQ(rpt.back(), "0ABNORMAL TERMINATION.  MM-DD-YY  HH:MM:SS  ");
    }
    // The next run gives the same names, and its answers hold no reply to a question about a file
    // that already exists; one left over would put the later answers at the wrong prompts.
    std::filesystem::remove(s / "output.txt");
    std::filesystem::remove(s / "report.txt");
  }
  // The complete list has to end normally, which shows that the runs above failed for want of
  // input and not through a wrong answer.
  RunResult full = s.run(join(answers, answers.size()));
  EXPECT_EQ(full.status, 0) << full.console;
  EXPECT_EQ(lines(s.read("saved.def")).size(), 15u);
}

TEST_F(Faults, ANulByteInATypedFileNameIsRefusedAndAskedAgain) {
  // Built by length, since a NUL inside a literal would end the text when it is turned into a
  // string.
  const std::string nul(1, '\0');
  // At the input, output and report names; then the names as they should be.
  RunResult r =
      s.run("locations.dat" + nul + "x\nlocations.dat\noutput" + nul +
            ".txt\noutput.txt\nN\nreport" + nul + ".txt\nreport.txt\nR\ndefaults.def\n\nN\n");
  ASSERT_EQ(r.status, 0) << r.console;
  const auto con = lines(r.console);
  EXPECT_EQ(count(con, "  A FILE NAME CANNOT HOLD A NUL CHARACTER."), 3);
  EXPECT_NE(r.console.find("\n  A FILE NAME CANNOT HOLD A NUL CHARACTER.\n  PLEASE ENTER ANOTHER "
                           "INPUT FILE NAME (OR \"ABORT\" TO STOP)\n"),
            std::string::npos)
      << r.console;
  EXPECT_NE(
      r.console.find("\n  A FILE NAME CANNOT HOLD A NUL CHARACTER.\n\nNEW OUTPUT FILE NAME? "),
      std::string::npos)
      << r.console;
  // Nothing was made under a name cut at the NUL.
  EXPECT_FALSE(std::filesystem::exists(s / "output"));
  EXPECT_FALSE(std::filesystem::exists(s / "report"));
  EXPECT_TRUE(std::filesystem::exists(s / "output.txt"));
}

TEST_F(Faults, BadCharacterInThe40thRecordAfterTwoCompleteSets) {
  // Animals 1 and 2 take records 1 to 35, so index 39 is the fifth of animal 3. Index 23 is column
  // 24, inside the east field of columns 21 to 26.
  std::string data = animals(15, 20, 30);
  auto recs = lines(data);
  recs[39][23] = '#';  // east coordinate of animal 3's fifth record
  s.write("locations.dat", join(recs, recs.size()));
  RunResult r = s.run("locations.dat\noutput.txt\nN\nreport.txt\nR\ndefaults.def\n\nN\n");
  expectAbnormal(r);
  EXPECT_NE(r.console.find("\nINVALID CHARACTERS ENCOUNTERED IN DATA\n"), std::string::npos);
  const auto rpt = lines(s.read("report.txt"));
  EXPECT_EQ(count(rpt, "0HOME RANGE SIZE INDEX"), 2);
  EXPECT_EQ(count(rpt, "              COMPUTED ABOVE"), 2);
  // A set of n locations gives a row for each sample size from 3 to n, which is n - 2 rows: 13 and
  // 18 here. The four good records of animal 3 must add none.
  EXPECT_EQ(lines(s.read("output.txt")).size(), (15u - 2) + (20u - 2));
}

TEST_F(Faults, FilesThatCannotBeCreated) {
  struct Case {
    const char* answers;
    const char* name;
    const char* why;
  } cases[] = {
      {"locations.dat\nno/such/dir/out.txt\n", "no/such/dir/out.txt",
       "  THE ABOVE FILE CANNOT BE OPENED FOR OUTPUT."},
      {"locations.dat\noutput.txt\nN\nno/such/dir/rpt.txt\n", "no/such/dir/rpt.txt",
       "  THE ABOVE FILE CANNOT BE OPENED FOR OUTPUT."},
      {"locations.dat\noutput.txt\nN\nreport.txt\n\nY\nno/such/dir/def.def\n",
       "no/such/dir/def.def", "  THE ABOVE FILE CANNOT BE OPENED FOR SAVING DEFAULTS."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = s.run(c.answers);
    // Each script stops at the bad name, and input that runs out ends a run abnormally too. Only
    // the message checked next ties the end to the file that could not be opened.
    expectAbnormal(r);
    // an empty record, then a blank and the name, a blank and the reason
    EXPECT_NE(r.console.find("\n\n" + pad(c.name, 80) + "\n" + c.why + "\n"), std::string::npos)
        << r.console;
    std::filesystem::remove(s / "output.txt");
    std::filesystem::remove(s / "report.txt");
  }
}

// /dev/full opens like a file but fails writes for lack of space, so the error appears only once
// data is sent. It already exists, hence the extra Y after its name, which the new files do not
// need.
TEST_F(Faults, AFullDeviceIsAFatalErrorNotANormalEnd) {
  for (const char* answers :
       {"locations.dat\n/dev/full\nY\nN\nreport.txt\nR\ndefaults.def\n\nN\n",
        "locations.dat\noutput.txt\nN\n/dev/full\nY\nR\ndefaults.def\n\nN\n"}) {
    SCOPED_TRACE(answers);
    RunResult r = s.run(answers);
    expectAbnormal(r);
    EXPECT_NE(r.console.find("/dev/full" + std::string(71, ' ') + "\n"), std::string::npos);
    EXPECT_NE(r.console.find("  WRITING TO THE ABOVE FILE FAILED"), std::string::npos) << r.console;
    EXPECT_EQ(r.console.find("\nNORMAL TERMINATION."), std::string::npos);
    std::filesystem::remove(s / "output.txt");
    std::filesystem::remove(s / "report.txt");
  }
}

TEST_F(Faults, BinaryBytesAndLongLinesInTheLocationFile) {
  const std::string answers = "locations.dat\noutput.txt\nN\nreport.txt\nR\ndefaults.def\n\nN\n";
  std::string good = animals(12, 0, 0);
  // A line past the reading bound is not a record: the run ends there, naming the line.
  std::string longLine = fix(1, 2, 3, 4512999, 512999) + std::string(200000, 'x');
  s.write("locations.dat", good + longLine + "\n");
  RunResult tooLong = s.run(answers);
  expectAbnormal(tooLong);
  EXPECT_NE(tooLong.console.find("\nINVALID DATA: A LINE LONGER THAN 65536 CHARACTERS\n"
                                 "LINE 13 OF THE INPUT FILE:\n"),
            std::string::npos)
      << tooLong.console;
  // A line within the bound is read as its first columns: a valid record followed by noise.
  std::filesystem::remove(s / "output.txt");
  std::filesystem::remove(s / "report.txt");
  // 26 + 60000 characters stay under the bound of 65536, so the line counts as the 13th point and
  // what follows column 26 is ignored.
  s.write("locations.dat", good + fix(1, 2, 3, 4512999, 512999) + std::string(60000, 'x') + "\n");
  RunResult ok = s.run(answers);
  EXPECT_EQ(ok.status, 0) << ok.console;
  EXPECT_NE(ok.console.find("FROM  13 POINTS"), std::string::npos);

  // (literal lengths taken from the arrays, NUL bytes included)
  static const char kCtl[] = "\x01\x02\xff\xfe binary";
  // The digit after the NUL is written \061 because \0 followed by a plain 1 would be read as a
  // single octal escape.
  static const char kNul[] = " 1  1  1 26 4512\0\061 511940";
  const std::string binary[] = {std::string(kCtl, sizeof kCtl - 1),
                                std::string(kNul, sizeof kNul - 1), std::string(300000, '\x7f')};
  // The run of 300000 bytes also passes the length bound, yet the expected message is the one
  // about invalid characters. Good records after the bad line do not save the run.
  for (const auto& b : binary) {
    std::filesystem::remove(s / "output.txt");
    std::filesystem::remove(s / "report.txt");
    s.write("locations.dat", good + b + "\n" + good);
    RunResult r = s.run(answers);
    expectAbnormal(r);
    EXPECT_NE(r.console.find("\nINVALID CHARACTERS ENCOUNTERED IN DATA\n"), std::string::npos);
  }
}

TEST_F(Faults, CrLfAndCrOnlyLineEndsReadExactlyLikeLf) {
  const std::string answers = "locations.dat\noutput.txt\nN\nreport.txt\nR\ndefaults.def\n\nN\n";
  RunResult a = s.run(answers);
  ASSERT_EQ(a.status, 0);
  // The reference files come from the untouched example copies, and the input lines are kept in
  // memory because the loop overwrites both input files.
  const std::string rpt = mask(s.read("report.txt")), out = s.read("output.txt");
  const auto locs = lines(s.read("locations.dat"));
  const auto defaults = lines(s.read("defaults.def"));
  // Windows exports end their lines with CR-LF, old Macintosh ones with a CR alone.
  for (const std::string end : {"\r\n", "\r"}) {
    SCOPED_TRACE(end == "\r" ? "CR" : "CR-LF");
    std::string crlf;
    for (const auto& l : locs) crlf += l + end;
    s.write("locations.dat", crlf);
    std::string defs;
    for (const auto& l : defaults) defs += l + end;
    s.write("defaults.def", defs);
    std::filesystem::remove(s / "output.txt");
    std::filesystem::remove(s / "report.txt");
    RunResult b = s.run(answers);
    ASSERT_EQ(b.status, 0) << b.console;
    EXPECT_TRUE(mask(s.read("report.txt")) == rpt);
    EXPECT_TRUE(s.read("output.txt") == out);
  }
}

TEST_F(Faults, CoordinatesOfEightAndNineDigits) {
  // north in columns 13-21 (9 digits), east in 23-30 (8 digits), 2 implied decimals: metres
  // with centimetres, UTM size
  std::string data;
  std::vector<std::array<double, 2>> pts;
  for (int i = 0; i < 25; ++i) {
    // For i = 1, north is 451200000 + 293003 % 150000 = 451343003, read as 4513430.03, and east is
    // 51200000 + 1361477 % 170000 = 51201477, read as 512014.77. The remainders keep the widths at
    // nine and eight digits.
    long north = 451200000 + (i * 7919L * 37) % 150000;
    long east = 51200000 + (i * 104729L * 13) % 170000;
    char b[64];
    std::snprintf(b, sizeof b, " 7 %2d %2d 26 %9ld %8ld", 1 + i % 12, 1 + i % 28, north, east);
    data += std::string(b) + "\n";
    // As the file writes them: one correctly rounded division each.
    pts.push_back({static_cast<double>(north) / 100.0, static_cast<double>(east) / 100.0});
  }
  s.write("big.dat", data);
  RunResult r = s.run(
      "big.dat\noutput.txt\nN\nreport.txt\n6\n1 2\n4 5\n7 8\n10 11\n13 21\n2\n23 "
      "30\n2\n3\n100\n\nN\n");
  ASSERT_EQ(r.status, 0) << r.console;
  const auto out = lines(s.read("output.txt"));
  // Sample sizes 3 to 25 give 23 rows, and the last one covers every point, so its area is that of
  // the hull of pts.
  ASSERT_EQ(out.size(), 25u - 2);
  Row all = parseOutRow(out.back());
  EXPECT_EQ(all.samsiz, 25);
  // To its printed precision: no longer moved by single precision (by 31.8 here).
  EXPECT_NEAR(all.v[0], hullArea(pts), 0.005 + 1e-9 * all.v[0]);
}

}  // namespace
}  // namespace rbtest
