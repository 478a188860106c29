// Faulty location files run through the whole program: every fault is named with its line,
// field and text on the console and in the report, and nothing is read silently wrong.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/expect.hpp"
#include "e2e/harness.hpp"

namespace rbtest {
namespace {

const std::string kAnswers = "locations.dat\noutput.txt\nN\nreport.txt\nR\ndefaults.def\n\nN\n";
// The same with the estimate by date, periods of two months.
const std::string kByDate =
    "locations.dat\noutput.txt\nN\nreport.txt\nR\ndefaults.def\n4\nY\n"
    "1\n1\n2\n2\n3\n3\n4\n4\n5\n5\n6\n6\n\nN\n";

class BadInput : public ::testing::Test {
 protected:
  BadInput() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    s.copyExample("locations.dat");
    s.copyExample("defaults.def");
    example = lines(s.read("locations.dat"));
  }
  void expectAbnormal(const RunResult& r) {
    EXPECT_EQ(r.status, 1) << r.console;
    const auto con = lines(r.console);
    ASSERT_GE(con.size(), 2u) << r.console;
    EXPECT_EQ(con.back(), "Stop - Program terminated.");
    EXPECT_EQ(con[con.size() - 2], "ABNORMAL TERMINATION.") << r.console;
  }
  Scratch s;
  std::vector<std::string> example;
};

TEST_F(BadInput, EachFaultIsNamedByLineFieldAndText) {
  struct Case {
    const char* what;
    std::string data;
    std::string answers;
    std::vector<std::string> message;  // console lines, as the report holds them behind a blank
  };
  auto with = [&](std::size_t line, const std::string& text) {
    auto v = example;
    v[line - 1] = text;
    return joinLines(v);
  };
  const std::string l40 = example[39].substr(0, 23) + "x" + example[39].substr(24);
  const std::string all = joinLines(example);
  const std::string l20 = example[19].substr(0, 3) + "13" + example[19].substr(5);
  const std::string big = example[9].substr(0, 12) + "1.0E39 " + example[9].substr(19);
  const std::vector<Case> cases = {
      {"a letter in an east field",
       with(40, l40),
       kAnswers,
       {"INVALID CHARACTERS ENCOUNTERED IN DATA",
        "LINE 40 OF THE INPUT FILE, FIELD EAST (COLUMNS 21-26):", l40}},
      {"a cut-off last record",
       all.substr(0, all.size() - 8),
       kAnswers,
       {"INCOMPLETE LAST LINE IN DATA: IT HAS NO LINE END AND STOPS AT COLUMN 19, BEFORE",
        " COLUMN 26 WHERE ITS FIELDS END",
        "LINE 156 OF THE INPUT FILE:", example[155].substr(0, 19)}},
      {"a value beyond the range of a coordinate",
       with(10, big),
       kAnswers,
       {"NUMBER TOO LARGE FOR ITS FIELD IN DATA",
        "LINE 10 OF THE INPUT FILE, FIELD NORTH (COLUMNS 13-19):", big}},
      {"month 13 with the estimate by date",
       with(20, l20),
       kByDate,
       {"MONTH 13 HAS NO PERIOD", "LINE 20 OF THE INPUT FILE, FIELD MONTH (COLUMNS 4-5):", l20}},
      {"a byte-order mark",
       "\xEF\xBB\xBF" + all,
       kAnswers,
       {"THE INPUT FILE BEGINS WITH A BYTE-ORDER MARK: SAVE IT AS PLAIN TEXT",
        "LINE 1 OF THE INPUT FILE:", "???" + example[0]}},
      {"a NUL byte after the fields",
       with(10, example[9] + std::string(1, '\0')),
       kAnswers,
       {"INVALID CHARACTERS ENCOUNTERED IN DATA",
        "LINE 10 OF THE INPUT FILE, A NUL BYTE AT COLUMN 27:", example[9] + "?"}},
      {"a line past 64 KiB",
       with(5, example[4] + std::string(70000, 'x')),
       kAnswers,
       {"INVALID DATA: A LINE LONGER THAN 65536 CHARACTERS",
        "LINE 5 OF THE INPUT FILE:", example[4] + std::string(54, 'x')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.write("locations.dat", c.data);
    std::filesystem::remove(s / "output.txt");
    std::filesystem::remove(s / "report.txt");
    RunResult r = s.run(c.answers);
    expectAbnormal(r);
    EXPECT_TRUE(hasLines(r.console, c.message)) << r.console;
    // the report holds the same reason before its closing record
    std::vector<std::string> inReport;
    for (const auto& m : c.message) inReport.push_back(" " + m);
    EXPECT_TRUE(hasLines(s.read("report.txt"), inReport)) << s.read("report.txt");
  }
}

TEST_F(BadInput, TooManyFixesNameTheAnimalTheLineAndTheRemedy) {
  std::vector<std::string> v;
  // One location more than a set holds (rb::MAXPTS, 100 000): refused while the set is read,
  // before anything is drawn.
  for (long long k = 0; k < 100001; ++k) {
    char b[64];
    std::snprintf(b, sizeof b, " 7  1  1 26 %7d %6d", static_cast<int>(4512000 + (k * 7919) % 1500),
                  static_cast<int>(512000 + (k * 104729) % 1700));
    v.push_back(b);
  }
  s.write("locations.dat", joinLines(v));
  RunResult r = s.run(kAnswers);
  expectAbnormal(r);
  EXPECT_TRUE(hasLines(
      r.console, {"EXCEEDING CURRENT MAXIMUM NUMBER OF POINTS:     100000",
                  "ANIMAL ID 7 HAS MORE LOCATIONS IN A ROW THAN ONE SET HOLDS;",
                  "THE FIRST TOO MANY IS LINE 100001 OF THE INPUT FILE:", v[100000],
                  "REDUCE THE SET WITH rangeprep --thin, OR SPLIT IT BY DATE (MENU ITEM 4)."}))
      << r.console;
}

TEST_F(BadInput, BlankLinesChangeNothing) {
  RunResult a = s.run(kAnswers);
  ASSERT_EQ(a.status, 0) << a.console;
  const std::string rpt = mask(s.read("report.txt")), out = s.read("output.txt");
  // a blank line inside animal 1, one of blanks between animals, and blank last lines
  auto v = example;
  v.insert(v.begin() + 36, "");
  v.insert(v.begin() + 73, "          ");
  v.push_back("");
  v.push_back("   ");
  s.write("locations.dat", joinLines(v));
  std::filesystem::remove(s / "output.txt");
  std::filesystem::remove(s / "report.txt");
  RunResult b = s.run(kAnswers);
  ASSERT_EQ(b.status, 0) << b.console;
  EXPECT_EQ(b.console.find("IGNORING ID"), std::string::npos) << b.console;
  EXPECT_EQ(mask(s.read("report.txt")), rpt);
  EXPECT_EQ(s.read("output.txt"), out);
}

// Anything but a regular file is refused by the input dialogue without reading from it or
// waiting for it; ABORT then ends the program.
TEST_F(BadInput, OnlyRegularFilesAreInputFiles) {
  ASSERT_EQ(mkfifo((s / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(s / "fifo", s / "tofifo");
  std::filesystem::create_symlink("/dev/zero", s / "zero");
  std::filesystem::create_directory(s / "folder");
  for (const char* name : {"fifo", "tofifo", "zero", "folder"}) {
    SCOPED_TRACE(name);
    RunResult r = s.run(std::string(name) + "\nABORT\n");
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_TRUE(hasLines(
        r.console,
        {pad(name, 80), "  THE ABOVE FILE DOES NOT EXIST OR IS NOT A SEQUENTIAL ASCII FILE.",
         "  PLEASE ENTER ANOTHER INPUT FILE NAME (OR \"ABORT\" TO STOP)"}))
        << r.console;
  }
  // the same at the saved-defaults dialogue, which goes on with a usable file
  RunResult r = s.run("locations.dat\noutput.txt\nN\nreport.txt\nR\nfifo\ndefaults.def\n\nN\n");
  EXPECT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(
      hasLines(r.console, {"PREVIOUSLY SAVED DEFAULTS FILE NAME? fifo", "", pad("fifo", 80),
                           "  THE ABOVE FILE DOES NOT EXIST OR IS NOT A SEQUENTIAL ASCII FILE."}))
      << r.console;
}

// A huge file of NUL bytes without a line end fails at its first line, not after reading it.
TEST_F(BadInput, AHugeSparseFileOfNulBytesFailsAtOnce) {
  const int fd = ::open((s / "locations.dat").c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 2LL << 30), 0);
  ::close(fd);
  RunResult r = s.run(kAnswers);
  expectAbnormal(r);
  EXPECT_TRUE(hasLines(r.console,
                       {"INVALID CHARACTERS ENCOUNTERED IN DATA",
                        "LINE 1 OF THE INPUT FILE, FIELD ID (COLUMNS 1-2):", std::string(80, '?')}))
      << r.console;
}

}  // namespace
}  // namespace rbtest
