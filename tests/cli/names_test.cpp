// The names map on the command line: names from an export shown without driving the
// terminal, and a map of another location file refused rather than naming the wrong animals.
#include <gtest/gtest.h>

#include <string>

#include "cli/command.hpp"

namespace rbtest {
namespace {

const std::string kRun =
    "--settings defaults.def --names m.csv --output out.txt --report rpt.txt --csv e.csv "
    "locations.dat";

// The example's three animals have 72, 48 and 36 fixes.
void example(const Scratch& s) {
  s.copyExample("locations.dat");
  s.copyExample("defaults.def");
}

bool holdsControl(const std::string& t) {
  for (char c : t)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) return true;
  return false;
}

TEST(NamesOnTheConsole, ControlCharactersOfNamesAreShownEscaped) {
  Scratch s("names_ctl");
  example(s);
  s.write("m.csv", std::string("number,name,fixes,unit\n1,\"\x1B]0;owned\x07\",72,\n") +
                       "2,\"Bo\rX\",48,\n3,Cy\x7F\xC2\x9B"
                       "2J,36,\n");
  const CmdResult r = runArgs(s, kRun);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(holdsControl(r.out)) << r.out;
  EXPECT_FALSE(holdsControl(r.err)) << r.err;
  EXPECT_NE(r.out.find("  \\x1B]0;owned\\x07 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Bo\\rX "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Cy\\x7F\\x9B2J "), std::string::npos) << r.out;
  // The table keeps the name as the map gives it: a file, not a terminal.
  EXPECT_NE(s.read("e.csv").find("\x1B]0;owned\x07"), std::string::npos);
}

TEST(NamesOfAnotherRun, AMapThatContradictsTheDataIsRefused) {
  struct Case {
    const char* what;
    std::string map;
    std::string defaultsTail;  // appended to the example's defaults
    int status;
    std::string err;  // a part of the message
  } cases[] = {
      {"another export's fixes", "number,name,fixes,unit\n1,WOLF,30,ha\n2,B,48,ha\n3,C,36,ha\n", "",
       1, "THE NAMES MAP DOES NOT FIT THE LOCATION FILE: m.csv names number 1 (WOLF) with"},
      {"a later animal's fixes", "number,name,fixes,unit\n1,A,72,ha\n2,B,48,ha\n3,C,37,ha\n", "", 1,
       "m.csv names number 3 (C) with 37"},
      {"another unit", "number,name,fixes,unit\n1,A,72,km2\n2,B,48,km2\n3,C,36,km2\n", "UNIT ha\n",
       2,
       "rangeboot: m.csv gives number 1 the unit 'km2', but the run's areas are in ha: the map "
       "is of another location file"},
      {"a NUL in a name", std::string("number,name\n1,A") + '\0' + "B\n", "", 2,
       "rangeboot: m.csv: line 2: the name of number 1 holds a NUL byte"},
      {"the last row cut in its unit", "number,name,fixes,unit\n1,A,72,ha\n2,B,48,ha\n3,C,36,h", "",
       2, "rangeboot: m.csv: line 4: the map ends inside this row (no line end, the unit 'h')"},
      {"the last row cut before its unit", "number,name,fixes,unit\n1,A,72,ha\n2,B,48,ha\n3,C,3",
       "", 2,
       "rangeboot: m.csv: line 4: the map ends inside this row (no line end, 3 of 4 fields)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s("names_other");
    example(s);
    s.write("m.csv", c.map);
    if (!c.defaultsTail.empty()) s.write("defaults.def", s.read("defaults.def") + c.defaultsTail);
    const CmdResult r = runArgs(s, kRun);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // No row names an animal wrongly: the table holds at most the sets before the fault.
    if (fs::exists(s / "e.csv")) {
      EXPECT_EQ(s.read("e.csv").find("WOLF"), std::string::npos);
    }
  }
  // The map of this very run is taken.
  Scratch s("names_same");
  example(s);
  s.write("m.csv", "number,name,fixes,unit\n1,A,72,ha\n2,B,48,ha\n3,C,36,ha\n");
  s.write("defaults.def", s.read("defaults.def") + "UNIT ha\n");
  const CmdResult r = runArgs(s, kRun);
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace rbtest
