// The set-up dialogue run through the whole program: settings come back from a saved file
// exactly as they were in effect, unusable values are refused with a reason, file names are
// opened as typed, and no answer or missing command stops the dialogue.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/expect.hpp"
#include "e2e/harness.hpp"

namespace rbtest {
namespace {

namespace fs = std::filesystem;

const std::string kStart = "locations.dat\noutput.txt\nN\nreport.txt\nR\ndefaults.def\n";
const std::string kCritLine = "   7) \"CRITICAL VALUE\" FOR COMPUTING CONFIDENCE INTERVAL: ";

class Dialogue : public ::testing::Test {
 protected:
  Dialogue() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    s.copyExample("locations.dat");
    s.copyExample("defaults.def");
  }
  void clean() {
    fs::remove(s / "output.txt");
    fs::remove(s / "report.txt");
  }
  Scratch s;
};

// The critical value is shown, saved and loaded with the decimals it needs, and a run from
// the saved file is the run it was saved from.
TEST_F(Dialogue, CriticalValueSurvivesSavingAndLoading) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  for (Case c : {Case{"1.96", "  1.96"}, {"0.000001", ".1E-05"}, {"2.5758", "2.5758"}}) {
    SCOPED_TRACE(c.typed);
    clean();
    fs::remove(s / "saved.def");
    RunResult a = s.run(kStart + "7\n" + c.typed + "\n\nY\nsaved.def\n");
    ASSERT_EQ(a.status, 0) << a.console;
    EXPECT_NE(a.console.find("\n" + kCritLine.substr(1) + c.shown + "\n"), std::string::npos);
    const std::string rpt = mask(s.read("report.txt"));
    EXPECT_NE(rpt.find("\n" + kCritLine + c.shown + "\n"), std::string::npos);
    EXPECT_EQ(lines(s.read("saved.def"))[12], c.shown);
    const std::string out = s.read("output.txt");

    clean();
    RunResult b = s.run("locations.dat\noutput.txt\nN\nreport.txt\nR\nsaved.def\n\nN\n");
    ASSERT_EQ(b.status, 0) << b.console;
    EXPECT_EQ(mask(s.read("report.txt")), rpt);
    EXPECT_EQ(s.read("output.txt"), out);
  }
}

// Values the run could not use, or could not save and load again, are refused at the menu
// with a one-line reason; the item is then asked again.
TEST_F(Dialogue, UnusableValuesAreRefusedAtTheMenu) {
  struct Case {
    std::string answers;  // after loading the example's defaults
    std::string reason;
  };
  const std::string flat =
      " INVALID START VALUES: WITH A = 100 AND B = 1E+300 THE CURVE IS LEVEL FROM SAMPLE\n"
      "SIZE 1 ON (THE FIT CANNOT MOVE B FROM THERE); ENTER A SMALLER PARAMETER 2\n"
      "OR A LARGER PARAMETER 1.";
  const Case cases[] = {
      {"7\n9999.95\n2.5\n", " INVALID \"CRITICAL VALUE.\"  MUST BE < 9999.95"},
      {"7\n1.23456\n2.5\n",
       " INVALID \"CRITICAL VALUE.\"  MORE DIGITS THAN ITS 6 COLUMNS CAN SHOW"},
      {"9\nY\n0\n0.1\nN\n", " INVALID START VALUE, PARAMETER 1 MUST BE > 0"},
      {"9\nY\n100\n0\nN\n", " INVALID START VALUE, PARAMETER 2 MUST BE > 0"},
      {"9\nY\n100\n1E300\nN\n", flat},
      {"9\nY\n100\n1E-300\nN\n",
       " INVALID START VALUES: WITH B = 1E-300 THE CURVE IS FLAT AT SAMPLE SIZE 1\n(IT HARDLY "
       "RISES FROM 0, THE FIT CANNOT MOVE A); ENTER A LARGER PARAMETER 2."},
      {"9\nY\n1000\n1\nN\n",
       " INVALID START VALUES: WITH A = 1000 AND B = 1 THE CURVE IS LEVEL FROM SAMPLE\n"
       "SIZE 368 ON (THE FIT CANNOT MOVE B FROM THERE); ENTER A SMALLER PARAMETER 2\n"
       "OR A LARGER PARAMETER 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    clean();
    RunResult r = s.run(kStart + c.answers + "\nN\n");
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_NE(r.console.find("\n" + c.reason.substr(1) + "\n"), std::string::npos) << r.console;
    // the run then goes on with usable settings to its normal end
    EXPECT_NE(r.console.find("\nNORMAL TERMINATION.\n"), std::string::npos) << r.console;
  }
}

// The loader refuses column records that cannot be columns or are not the fields of the
// format text; the settings stay as they were, and a good file can be loaded after it.
TEST_F(Dialogue, SavedColumnsMustBeTheFormatTextsOwn) {
  struct Case {
    std::size_t record;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {7, " -5  2",
       "RECORD 7 (ANIMAL ID COLUMNS) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT USE."},
      {7, "999999",
       "RECORD 7 (ANIMAL ID COLUMNS) OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT USE."},
      {8, " 11 12",
       "RECORD 8 (MONTH COLUMNS) OF THE SAVED DEFAULTS FILE DOES NOT MATCH ITS FORMAT TEXT."},
      {12, " 21 26  1",
       "RECORD 12 (UTM EAST COLUMNS) OF THE SAVED DEFAULTS FILE DOES NOT MATCH ITS FORMAT TEXT."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    clean();
    auto recs = lines(s.read("defaults.def"));
    recs[c.record - 1] = c.text;
    s.write("bad.def", joinLines(recs));
    RunResult r =
        s.run("locations.dat\noutput.txt\nN\nreport.txt\nR\nbad.def\nR\ndefaults.def\n\nN\n");
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_TRUE(hasLines(r.console, {"PREVIOUSLY SAVED DEFAULTS FILE NAME? bad.def", "", c.message,
                                     "THE FILE IS NOT LOADED; THE SETTINGS ARE UNCHANGED."}))
        << r.console;
  }
}

// Names longer than the 80 characters of their fields are opened exactly as typed; the
// report shows what fits.
TEST_F(Dialogue, LongFileNamesAreOpenedAsTyped) {
  const std::string in = std::string(55, 'i') + "/" + std::string(50, 'j') + "/locations.dat";
  const std::string out = std::string(200, 'o') + ".txt";
  const std::string rpt = std::string(70, 'r') + "/report-file.txt";
  ASSERT_EQ(in.size(), 120u);
  ASSERT_EQ(rpt.size(), 86u);
  fs::create_directories(s / (std::string(55, 'i') + "/" + std::string(50, 'j')));
  fs::create_directories(s / std::string(70, 'r'));
  fs::rename(s / "locations.dat", s / in);
  RunResult r = s.run(in + "\n" + out + "\nN\n" + rpt + "\nR\ndefaults.def\n\nN\n");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(fs::is_regular_file(s / out));
  EXPECT_TRUE(fs::is_regular_file(s / rpt));
  EXPECT_EQ(std::distance(fs::directory_iterator(s / std::string(70, 'r')), {}), 1);
  EXPECT_FALSE(fs::exists(s / out.substr(0, 80)));
  const auto head = lines(mask(s.read(rpt)));
  ASSERT_GE(head.size(), 3u);
  EXPECT_EQ(head[1], "0INPUT FILE:  " + in.substr(0, 80));
  EXPECT_EQ(head[2], "0OUTPUT FILE: " + out.substr(0, 80));
  EXPECT_EQ(lines(s.read(out)).size(), (72u - 2) + (48u - 2) + (36u - 2));
}

// Y to the printer question where no print command can be started: the dialogue says so
// and asks for a report file, and the run goes on.
TEST_F(Dialogue, NoPrintCommandFallsBackToAReportFile) {
  // A PATH that holds the commands the harness needs, and neither lp nor lpr.
  fs::create_directory(s / "bin");
  for (const char* tool : {"timeout"}) {
    const char* found = nullptr;
    for (const char* d : {"/usr/bin/", "/bin/"})
      if (fs::exists(std::string(d) + tool)) {
        found = d;
        break;
      }
    ASSERT_NE(found, nullptr) << tool;
    fs::create_symlink(std::string(found) + tool, s / "bin" / tool);
  }
  RunResult r = s.run("locations.dat\noutput.txt\nY\nreport.txt\nR\ndefaults.def\n\nN\n",
                      "PATH='" + (s / "bin").string() + "'");
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(hasLines(
      r.console, {"IS AN ONLINE PRINTER AVAILABLE? (Y = YES) > Y", "",
                  "NO PRINT COMMAND (LP OR LPR) CAN BE STARTED: THE PRINTED OUTPUT GOES TO A FILE.",
                  "", "NAME OF FILE TO RECEIVE \"PRINTED\" OUTPUT? report.txt"}))
      << r.console;
  EXPECT_NE(s.read("report.txt").find("0HOME RANGE SIZE INDEX"), std::string::npos);
}

// Standard input that is one endless line (here 64 MB of NUL bytes through a pipe) is read
// past without being held: the program ends at the end of its input with bounded memory.
TEST_F(Dialogue, AnEndlessAnswerLineDoesNotGrowMemory) {
  const std::string cmd =
      "cd '" + s.dir().string() + "' && timeout 120 '" RB_EXE "' > console.out 2>&1";
  std::FILE* p = popen(cmd.c_str(), "w");
  ASSERT_NE(p, nullptr);
  const std::string chunk(1 << 20, '\0');
  for (int i = 0; i < 64; ++i) std::fwrite(chunk.data(), 1, chunk.size(), p);
  const int st = pclose(p);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 1);
  const std::string con = s.read("console.out");
  EXPECT_NE(con.find("\nEND OF CONSOLE INPUT\n"), std::string::npos) << con.substr(0, 500);
  struct rusage ru {};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &ru), 0);
  EXPECT_LT(ru.ru_maxrss, 48 * 1024) << "kilobytes at the peak";
}

}  // namespace
}  // namespace rbtest
