// Exports cut short while being written or copied: the last line without a line end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"

namespace {

namespace fs = std::filesystem;
using rb::test::runPrepExe;
using rb::test::Scratch;

// Ten fixes of one animal, UTM metres, each line ended; `last` follows without a line end.
std::string exportWith(const std::string& last) {
  std::string t = "animal,time,east,north\n";
  for (int k = 0; k < 10; ++k)
    t += "BEAR,2023-06-" + std::string(k < 9 ? "0" : "") + std::to_string(k + 1) + "T08:00:00Z," +
         std::to_string(600100 + 37 * k * k % 900) + ".25," + std::to_string(4400200 + 53 * k) +
         ".75\n";
  return t + last;
}

TEST(CutExport, ALastLineWithoutItsLineEndIsReadOnlyWhenWhole) {
  NEED_PREP_EXE();
  struct Case {
    const char* last;
    bool refused;
  } cases[] = {
      {"BEAR,2023-06-11T08:00:00Z,600500.25,4400700.75", false},  // whole, only no line end
      {"BEAR,2023-06-11T08:00:00Z,600500.25,44", true},           // the north cut in its digits
      {"BEAR,2023-06-11T08:00:00Z,600500.25,4400700.", true},     // cut at the point
      {"BEAR,2023-06-11T08:00:00Z,600500.25", true},              // a field short
      {"BEAR,2023-06-11T08:00:00Z,600500.25,", true},             // the last field empty
  };
  for (const Case& c : cases) {
    Scratch s("cut");
    s.write("in.csv", exportWith(c.last));
    const auto r = runPrepExe(s.dir(), {"--id", "animal", "--time", "time", "--east", "east",
                                        "--north", "north", "in.csv", "loc.dat", "def.txt"});
    SCOPED_TRACE(c.last);
    if (!c.refused) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(rb::test::fileLines(s / "loc.dat").size(), 11u);
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("in.csv: line 12: the file ends inside this line"), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(s / "loc.dat"));
    EXPECT_FALSE(fs::exists(s / "def.txt"));
  }
}

}  // namespace

namespace {

// Text a spreadsheet saves in another encoding than UTF-8 is refused with the reason, before
// a name the names map could not hold is written.
TEST(ExportEncoding, Utf16AndLegacyCodePagesAreRefusedByName) {
  NEED_PREP_EXE();
  auto utf16 = [](const std::string& ascii) {
    std::string t = "\xFF\xFE";
    for (char ch : ascii) t += std::string(1, ch) + '\0';
    return t;
  };
  const std::string rows = "a,time,east,north\nB,2023-06-01T08:00:00Z,600100,4400200\n";
  struct Case {
    std::string text, err;
  } cases[] = {
      {utf16(rows), "in.csv: line 1: the file is UTF-16 text (it holds NUL bytes)"},
      {utf16(rows).substr(2), "in.csv: line 1: the file is UTF-16 text (it holds NUL bytes)"},
      {"a,time,east,north\nRen\xE9,2023-06-01T08:00:00Z,600100,4400200\n",
       "in.csv: line 2: the animal's name 'Ren\\xE9' is not UTF-8 text"},
      {std::string("a,time,east,north\nB") + '\0' + "X,2023-06-01T08:00:00Z,600100,4400200\n",
       "in.csv: line 2: the animal's name holds a NUL byte"},
  };
  for (const Case& c : cases) {
    Scratch s("enc");
    s.write("in.csv", c.text);
    const auto r = runPrepExe(s.dir(), {"--id", "a", "--time", "time", "--east", "east", "--north",
                                        "north", "in.csv", "loc.dat", "def.txt"});
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(s / "loc-names.csv")) << c.err;
    // The message itself is plain text.
    EXPECT_EQ(r.err.find('\0'), std::string::npos) << c.err;
  }
}

}  // namespace

namespace {

// A line far longer than any row (a binary file, a dump without line ends) is refused at
// the bound, not read whole into memory.
TEST(LongLine, ALineBeyondTheBoundIsRefusedWithItsNumber) {
  NEED_PREP_EXE();
  Scratch s("longline");
  std::string t = "a,time,east,north\nB,2023-06-01T08:00:00Z,600100,4400200\nB,";
  t += std::string(70000, '7');
  s.write("in.csv", t + "\n");
  const auto r = runPrepExe(s.dir(), {"--id", "a", "--time", "time", "--east", "east", "--north",
                                      "north", "in.csv", "loc.dat", "def.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "rangeprep: in.csv: line 3 is longer than 65536 characters: not a CSV export\n");
  EXPECT_FALSE(fs::exists(s / "loc.dat"));
}

}  // namespace
