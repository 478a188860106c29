// Whole conversions: the location file and the saved defaults rangeprep writes, read back
// as the program reads them.
#include <gtest/gtest.h>

#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/term.hpp"
#include "files/files.hpp"
#include "input/fmttxt.hpp"
#include "input/rdlocs.hpp"
#include "prep/locfile.hpp"
#include "run/types.hpp"
#include "settings/defaults.hpp"
#include "support.hpp"

namespace {

using rb::test::decodeWithDefaults;
using rb::test::fileLines;
using rb::test::runPrep;
using rb::test::Scratch;

// Each element is one argument as the command receives it, so the header names with a space or
// parentheses need no shell quoting. They match the header of kBears, whose quotes belong to the
// CSV and not to the names.
const std::vector<std::string> kEastNorth = {"--id",   "Animal ID",   "--time",  "Timestamp",
                                             "--east", "Easting (m)", "--north", "Northing"};

// Quoted names with commas and doubled quotes, a quoted note holding a line end, CR-LF
// line ends, a row short of its last field, a blank line, and rows to leave out.
const std::string kBears =
    "\"Animal ID\",Timestamp,\"Easting (m)\",Northing,Note\r\n"                    // 1
    "\"Bear, M1\",2021-07-04T06:00:00Z,451234.4,5123456.6,\r\n"                    // 2
    "Bear F2,2021-07-04 07:30,\"451300\",\"5123500.5\",\"collar\r\nswapped\"\r\n"  // 3-4
    "\"Bear, M1\",2021-07-05,,5123000,\r\n"                                        // 5
    "\"Bear, M1\",2021-07-06T01:00:00+02:00,\"452,000\",5123000,\r\n"              // 6
    "\"Bear, M1\",2021-07-07,452000.49,5124000.5,\r\n"                             // 7
    "Bear F2,07/08/2021,451400,5123600,\r\n"                                       // 8
    "\"Bear \"\"Big\"\" F3\",\"2021-07-09\",\"3999.6\",\"-12.5\"\r\n"              // 9
    "\r\n"                                                                         // 10
    "Bear F2,2022-01-02,451500,5123700,\"x\"\r\n";                                 // 11

TEST(Convert, EastNorthFixesGroupedByAnimalInCentimetres) {
  Scratch s("en");
  s.write("in.csv", kBears);
  std::vector<std::string> opts = kEastNorth;
  // Fixed seeds, because the expected report below quotes them.
  opts.insert(opts.end(), {"--seeds", "7", "11"});
  const auto r = runPrep(s, opts);
  ASSERT_EQ(r.status, 0) << r.err;

  // Every fix of animal 1, then of 2, then of 3, each in file order, to the centimetre.
  EXPECT_EQ(fileLines(s / "loc.dat"), (std::vector<std::string>{
                                          "   1  7  4 2021   512345660    45123440",
                                          "   1  7  7 2021   512400050    45200049",
                                          "   2  7  4 2021   512350050    45130000",
                                          "   2  1  2 2022   512370000    45150000",
                                          "   3  7  9 2021       -1250      399960",
                                      }));

  // The messages repeat the path as it was given, here the full path in the scratch folder.
  const std::string in = (s / "in.csv").string();
  // Calendar days run from first to last fix, both ends counted: Bear F2 from 2021-07-04 to
  // 2022-01-02 is 28 days of July, 153 from August to December and 2 of January, 183 in all. The
  // left-out rows are listed by reason, not by line, and each reason names only its first line.
  EXPECT_EQ(r.out, "rangeprep: " + in +
                       ": 8 data rows\n"
                       "  left out 1 row with a time that is not an ISO 8601 date (first on "
                       "line 8)\n"
                       "  left out 1 row with an empty coordinate (first on line 5)\n"
                       "  left out 1 row with a coordinate that is not a number (first on line "
                       "6)\n"
                       "animal numbers, in order of first appearance:\n"
                       "  number  fixes  animal\n"
                       "       1      2  Bear, M1\n"
                       "                 2 days with fixes of 4 calendar days tracked\n"
                       "       2      2  Bear F2\n"
                       "                 2 days with fixes of 183 calendar days tracked\n"
                       "       3      1  Bear \"Big\" F3\n"
                       "                 1 day with fixes of 1 calendar day tracked\n"
                       "wrote 5 fixes of 3 animals to " +
                       (s / "loc.dat").string() +
                       "\n"
                       "wrote the animal numbers and names to " +
                       (s / "loc-names.csv").string() +
                       "\n"
                       "wrote the saved defaults (seeds 7 11) to " +
                       (s / "def.txt").string() +
                       "; load them with R in the rangeboot settings menu\n"
                       "areas are in square metres (coordinates in centimetres with 2 implied "
                       "decimals), since every animal's polygon of all fixes is below 1 ha\n");
  // The map beside the location file: the names as the export gives them, the fixes written.
  EXPECT_EQ(rb::test::slurp(s / "loc-names.csv"),
            "number,name,fixes,unit\n"
            "1,\"Bear, M1\",2,m2\n"
            "2,Bear F2,2,m2\n"
            "3,\"Bear \"\"Big\"\" F3\",1,m2\n");
}

// Reads the records back by the columns and implied decimals saved in the defaults file. It
// therefore fails if the two files disagree, even when each looks right alone.
TEST(Convert, LocationFileDecodesWithTheLayoutOfItsDefaults) {
  Scratch s("decode");
  s.write("in.csv", kBears);
  ASSERT_EQ(runPrep(s, kEastNorth).status, 0);

  const auto got = decodeWithDefaults(s / "loc.dat", s / "def.txt");
  // Fields stand in the order of the record: the date as month, day, year, then northing before
  // easting. Swapping the two coordinates here would still compile.
  struct Want {
    int id;
    std::array<int, 3> date;
    double north, east;
  };
  const std::vector<Want> want = {{1, {7, 4, 2021}, 5123456.6, 451234.4},
                                  {1, {7, 7, 2021}, 5124000.5, 452000.49},
                                  {2, {7, 4, 2021}, 5123500.5, 451300},
                                  {2, {1, 2, 2022}, 5123700, 451500},
                                  {3, {7, 9, 2021}, -12.5, 3999.6}};
  // Must stop the test on a mismatch, since the loop below indexes got up to the size of want.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(got[k].id, want[k].id) << k;
    EXPECT_EQ(got[k].date, want[k].date) << k;
    // Centimetres with two implied decimals (the ranges are below 1 ha): the program holds
    // metres, each the double nearest the value written.
    EXPECT_EQ(got[k].xy[0], want[k].north) << k;
    // Exact comparison on purpose: 45123440 with two implied decimals must give the same double as
    // the literal 451234.4, so a tolerance would hide a rounding step in between.
    EXPECT_EQ(got[k].xy[1], want[k].east) << k;
  }
}

// Checks the defaults file in three ways: as literal records, by rebuilding the format text from
// the column records, and by loading the file with the program's own reader.
TEST(Convert, DefaultsFileHoldsTheProgramDefaultsAndTheLayout) {
  Scratch s("def");
  s.write("in.csv", kBears);
  std::vector<std::string> opts = kEastNorth;
  opts.insert(opts.end(), {"--seeds", "7", "11"});
  ASSERT_EQ(runPrep(s, opts).status, 0);

  auto d = fileLines(s / "def.txt");
  // The unit, where the defaults writer records it, follows the last setting.
  if (d.size() == 16u) {
    // Taken off the copy in memory so that one list of 15 records serves with or without it; the
    // file on disk, which LODDEF reads below, keeps the record.
    EXPECT_EQ(d.back(), "UNIT m2");
    d.pop_back();
  }
  const std::string fmt =
      "(T 1,I4,T 6,I2,T 9,I2,T12,I4,T17,F11.2,T29,F11.2)" + std::string(11, ' ');
  // The six records after the format text give each field's first and last column, and for
  // coordinates also the implied decimals. " 17 27  2" is columns 17 to 27, so 11 wide with 2
  // decimals, which is the F11.2 at T17.
  EXPECT_EQ(d, (std::vector<std::string>{" 10", "  3  1", " 1000", "N", "     7    11", fmt,
                                         "  1  4", "  6  7", "  9 10", " 12 15", " 17 27  2",
                                         " 29 39  2", "   2.0", "  100", "N"}));

  // The format text is the one the program builds from the column records of the file.
  ASSERT_EQ(d.size(), 15u);
  // Fourteen numbers: four pairs of first and last column (number, month, day, year) at 0 to 7,
  // then two triples for northing and easting at 8 to 13.
  std::array<int, 14> layout{};
  // Records 6 to 9 hold the pairs, in fields three characters wide. Record 7, "  6  7", fills
  // layout[2] and layout[3].
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(rb::convertInt(std::string_view(d[6 + k]).substr(0, 3), layout[2 * k]));
    ASSERT_TRUE(rb::convertInt(std::string_view(d[6 + k]).substr(3, 3), layout[2 * k + 1]));
  }
  // Records 10 and 11 hold the triples. For k = 1 and j = 2 this reads characters 6 to 8 of record
  // 11 into layout[13], the implied decimals of the easting.
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 3; ++j)
      ASSERT_TRUE(
          rb::convertInt(std::string_view(d[10 + k]).substr(3 * j, 3), layout[8 + 3 * k + j]));
  EXPECT_EQ(rb::buildFmttxt(layout), d[5]);

  // And the program loads it as it stands.
  rb::LineFile f;
  // A fresh read from disk, not the lines in d, so that the loader sees the file just as the
  // command left it.
  ASSERT_TRUE(f.open((s / "def.txt").string()));
  rb::RUNSET rs;
  rb::LoadFault fault;
  ASSERT_TRUE(rb::LODDEF(f, rs, fault)) << fault.record;
  // The loaded layout must equal the one parsed by hand above, which ties the loader's reading of
  // the column records to this test's.
  EXPECT_EQ(rs.LAYOUT, layout);
  EXPECT_EQ(rs.FMTTXT, fmt);
  EXPECT_EQ(rs.SEED1, 7);
  EXPECT_EQ(rs.SEED2, 11);
  EXPECT_EQ(rs.MINPTS, 10);
  EXPECT_EQ(rs.NBOOT, 1000);
  EXPECT_FALSE(rs.BYDATE);
  EXPECT_FALSE(rs.USERST);
}

// The unit decides the implied decimals of both coordinates, and travels in the settings.
TEST(Convert, SavedDefaultsForEachUnit) {
  // The digits turn centimetres into a length whose square is the unit: 2 give metres, 4
  // hectometres (a square of 100 m is 1 ha), 5 kilometres. For example 45123440 reads as 451234.40
  // m, 4512.3440 hm or 451.23440 km.
  struct Case {
    std::string unit;
    int digits;
  };
  for (const auto& c : std::vector<Case>{{"m2", 2}, {"ha", 4}, {"km2", 5}}) {
    const rb::RUNSET rs = rb::prep::savedDefaults({3, 4}, c.unit);
    EXPECT_EQ(rs.UNIT, c.unit);
    // Entries 10 and 13 are the last of the two coordinate triples. Both must change together, or
    // northing and easting would be read at different scales.
    EXPECT_EQ(rs.LAYOUT[10], c.digits) << c.unit;
    EXPECT_EQ(rs.LAYOUT[13], c.digits) << c.unit;
    EXPECT_EQ(rs.FMTTXT, rb::buildFmttxt(rs.LAYOUT));
    EXPECT_EQ(rs.SEED1, 3);
    EXPECT_EQ(rs.SEED2, 4);
  }
}

// The reader groups consecutive records; interleaved rows must come out as one set per
// animal, each in file order.
TEST(Convert, InterleavedAnimalsFormOneLocationSetEach) {
  // The rows come as A, B, A, C, B, A. Written in that order they would reach the reader as six
  // sets of one fix; grouped, they must give three sets of 3, 2 and 1.
  Scratch s("group");
  s.write("in.csv",
          "id,t,e,n\n"
          "A,2020-03-05,100,1000\n"
          "B,2020-03-05,200,2000\n"
          "A,2020-03-06,101,1001\n"
          "C,2020-03-06,300,3000\n"
          "B,2020-04-12,201,2001\n"
          "A,2020-04-12,102,1002\n");
  ASSERT_EQ(runPrep(s, {"--id", "id", "--time", "t", "--east", "e", "--north", "n"}).status, 0);

  const auto d = fileLines(s / "def.txt");
  // Guards d[5], the format text that RDLOCS is given below.
  ASSERT_GE(d.size(), 6u);
  rb::LineFile in;
  ASSERT_TRUE(in.open((s / "loc.dat").string()));
  // The console gets an empty input and a captured output, so the test cannot wait for a keyboard,
  // and what the reader said can be shown if it gives up.
  std::istringstream cin;
  std::ostringstream cout;
  rb::Console con(cin, cout, true);
  // One set serves all the calls, because its end flag carries over from one call to the check
  // before the next.
  rb::LOCSET set;
  struct Want {
    int id, npts;
    std::vector<float> east;
    std::string pertxt;
  };
  // Metres: these ranges are below 1 ha.
  const std::vector<Want> want = {{1, 3, {100, 101, 102}, " 3/ 5/20 -  4/12/20"},
                                  {2, 2, {200, 201}, " 3/ 5/20 -  4/12/20"},
                                  {3, 1, {300}, " 3/ 6/20 -  3/ 6/20"}};
  try {
    for (const auto& w : want) {
      // The flag must still be down before each expected animal; if it were up, the file would
      // have ended with animals missing.
      ASSERT_FALSE(set.ENDFLG);
      rb::RDLOCS(con, in, d[5], rb::MAXPTS, {}, false, set);
      EXPECT_EQ(set.ID, w.id);
      // Must stop the test on a mismatch, since the loop below reads NPTS pairs from XY. The pairs
      // are northing then easting, so 2 * k + 1 is the easting.
      ASSERT_EQ(set.NPTS, w.npts);
      for (int k = 0; k < w.npts; ++k) EXPECT_FLOAT_EQ(set.XY[2 * k + 1], w.east[k]);
      EXPECT_EQ(set.PERTXT, w.pertxt);
    }
  } catch (const rb::Termination&) {
    // The reader ends a run by throwing; caught here, it becomes a test failure that shows the
    // console text.
    FAIL() << cout.str();
  }
  // After the third set nothing may be left, so no animal was split into a further set.
  EXPECT_TRUE(set.ENDFLG);
}

// The count runs separately for each animal. A keeps fixes 1, 4 and 7 of 7, B keeps 1 and 4 of 4,
// so 4 + 2 = 6 are left out. Rows of A and B alternate at first, so one count over the whole file
// would keep others, such as B's second fix.
TEST(Convert, ThinKeepsEveryNthFixOfEachAnimal) {
  Scratch s("thin");
  std::string csv = "id,t,e,n\n";
  for (int k = 1; k <= 7; ++k) {
    csv += "A,2020-01-" + std::string(k < 10 ? "0" : "") + std::to_string(k) + "," +
           std::to_string(1000 + k) + ",5000\n";
    if (k <= 4)
      csv += "B,2020-01-01T0" + std::to_string(k) + ":00," + std::to_string(2000 + k) + ",6000\n";
  }
  s.write("in.csv", csv);
  const auto r =
      runPrep(s, {"--id", "id", "--time", "t", "--east", "e", "--north", "n", "--thin", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fileLines(s / "loc.dat"), (std::vector<std::string>{
                                          "   1  1  1 2020      500000      100100",
                                          "   1  1  4 2020      500000      100400",
                                          "   1  1  7 2020      500000      100700",
                                          "   2  1  1 2020      600000      200100",
                                          "   2  1  1 2020      600000      200400",
                                      }));
  EXPECT_NE(r.out.find("\n  kept every 3rd fix of each animal, left out 6\n"), std::string::npos)
      << r.out;
}

// One fix per moment, the first in the file: a repeat at the same place is an export's
// copy, one at another place a conflict, counted apart. A date without a time names a
// day, on which fixes at different places are all kept.
TEST(Convert, OneFixPerMomentAndDatesAloneKeepTheirPlaces) {
  // Seven rows give four records. The three rows of 2020-01-01 come after later times and count as
  // out of order, including the copy that is then dropped; rows at an equal time do not count. The
  // three left out are the conflict at 10:00Z, its copy, and the copy of the day's first place.
  Scratch s("repeat");
  s.write("in.csv",
          "id,t,e,n\n"
          "A,2020-01-02T10:00Z,100,1000\n"
          "A,2020-01-02T12:00+02:00,105,1005\n"  // 10:00Z again, elsewhere: a conflict
          "A,2020-01-02T10:00Z,100,1000\n"       // a copy
          "A,2020-01-01,300,3000\n"              // earlier: moved
          "A,2020-01-01,301,3001\n"              // the same day, elsewhere: kept
          "A,2020-01-01,300,3000\n"              // the same day and place: a copy
          "A,2020-01-03T08:00Z,100,1000\n");     // the same place later: kept
  const auto r = runPrep(s, {"--id", "id", "--time", "t", "--east", "e", "--north", "n"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fileLines(s / "loc.dat"), (std::vector<std::string>{
                                          "   1  1  1 2020      300000       30000",
                                          "   1  1  1 2020      300100       30100",
                                          "   1  1  2 2020      100000       10000",
                                          "   1  1  3 2020      100000       10000",
                                      }));
  EXPECT_NE(r.out.find("\n       1      4  A\n"
                       "                 3 fixes were out of time order; sorted by time\n"
                       "                 left out 3 fixes at a time already taken (1 of them at "
                       "another place than the fix kept)\n"),
            std::string::npos)
      << r.out;
}

// Square metres while every animal's polygon of all fixes is below 1 ha, hectares below
// 10 000 ha (10^8 square metres), square kilometres from there; --unit overrides each way.
TEST(Convert, TheUnitFollowsTheLargestPolygon) {
  // An empty unit means that --unit is not given and the command chooses.
  struct Case {
    const char* height;  // of a rectangle 100 km wide, metres
    std::string unit, want;
  };
  const std::string m2 =
      "areas are in square metres (coordinates in centimetres with 2 implied decimals)";
  const std::string ha =
      "areas are in hectares (coordinates in centimetres with 4 implied decimals)";
  const std::string km2 =
      "areas are in square kilometres (coordinates in centimetres with 5 implied decimals)";
  const std::string asked = ", as --unit asks";
  // Width 100 000 m times the height gives the area: 0.09 m is 9 000 square metres, under 1 ha;
  // 0.2 m is 2 ha; 999 m is 9 990 ha; 1000 m is exactly 10 000 ha and already counts as square
  // kilometres. The last three rows ask for a unit other than the one the size would give.
  const std::vector<Case> cases = {
      {"0.09", "", m2 + ", since every animal's polygon of all fixes is below 1 ha"},
      {"0.2", "", ha},
      {"999", "", ha},
      {"1000", "", km2 + ", since an animal's polygon of all fixes reaches 10 000 ha"},
      {"1000", "ha", ha + asked},
      {"100", "km2", km2 + asked},
      {"999", "m2", m2 + asked}};
  for (const auto& c : cases) {
    Scratch s("unit");
    const std::string e0 = "100000", e1 = "200000", n0 = "5000000";
    // "0.09" above 5000000 is 5000000.09: written as text, so that it is exact.
    const std::string top = c.height[0] == '0' ? "5000000" + std::string(c.height + 1)
                                               : std::to_string(5000000 + std::stol(c.height));
    // The animal "small" has two fixes and so a polygon without area. It shows that the largest
    // polygon decides, and that one unit holds for every animal in the file.
    s.write("in.csv",
            "id,t,e,n\nsmall,2020-01-01,1,1\nsmall,2020-01-02,2,5\n"
            "big,2020-01-01," +
                e0 + "," + n0 + "\nbig,2020-01-02," + e1 + "," + n0 + "\nbig,2020-01-03," + e1 +
                "," + top + "\nbig,2020-01-04," + e0 + "," + top + "\n");
    std::vector<std::string> opts = {"--id", "id", "--time", "t", "--east", "e", "--north", "n"};
    if (!c.unit.empty()) opts.insert(opts.end(), {"--unit", c.unit});
    const auto r = runPrep(s, opts);
    ASSERT_EQ(r.status, 0) << r.err;
    // The line ends on both sides make this a match of the whole line, so plain hectares must come
    // without any reason after them.
    EXPECT_NE(r.out.find("\n" + c.want + "\n"), std::string::npos) << c.height << " " << r.out;
    // The unit code is read off the expected sentence, whose beginning differs for each unit, and
    // so the names map is held to the same unit as the report.
    const std::string u = c.want.starts_with(m2) ? "m2" : c.want.starts_with(ha) ? "ha" : "km2";
    EXPECT_EQ(rb::test::slurp(s / "loc-names.csv"),
              "number,name,fixes,unit\n1,small,2," + u + "\n2,big,4," + u + "\n");
  }
}

TEST(Convert, ColumnNamesMatchAsWrittenElseRegardlessOfCase) {
  Scratch s("case");
  // The header " ID " also has blanks around it, which must not keep "id" from matching. Taking
  // EAST for east would write 100 as the easting instead of 200.
  s.write("in.csv", " ID ,Time,EAST,east,North\nx,2020-01-01,1,2,3\n");
  // "east" names the fourth column exactly; "id" and "north" only differ in case.
  const auto r = runPrep(s, {"--id", "id", "--time", "time", "--east", "east", "--north", "north"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fileLines(s / "loc.dat"),
            std::vector<std::string>{"   1  1  1 2020         300         200"});
}

// A column is named by its header or counted from 1; a header that is itself a number is
// found by its name first.
TEST(Convert, ColumnsByNumberCountFromOneAfterTheNames) {
  Scratch s("colnum");
  s.write("in.csv", "2,t,e,n\nx,2020-01-01,1,7\n");
  struct Case {
    std::vector<std::string> opts;
    int status;
    std::string loc, err;
  };
  // In the second case --id 2 is the column named "2", while 3 and 4 match no name and count as
  // positions: easting 1 and northing 7 become 100 and 700. In the last case 0 is no position,
  // since counting starts at 1, so it is reported as an unknown name.
  const std::vector<Case> cases = {
      // --time 2 is the column named "2", the first, which --id 1 names too.
      {{"--id", "1", "--time", "2", "--east", "3", "--north", "4"},
       1,
       "",
       "line 1: --id and --time both name column 1 ('2'); give each role a column of its own"},
      {{"--id", "2", "--time", "t", "--east", "3", "--north", "4"},
       0,
       "   1  1  1 2020         700         100",
       ""},
      {{"--id", "2", "--time", "t", "--east", "e", "--north", "5"},
       1,
       "",
       "line 1: there is no column 5 (--north); the header has 4 columns"},
      {{"--id", "0", "--time", "t", "--east", "e", "--north", "n"},
       1,
       "",
       "line 1: no column is named '0' (--id); the columns are '2', 't', 'e', 'n'"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> opts = c.opts;
    // The cases share one folder and the second writes its outputs there; without --force the
    // later ones could be refused for existing files instead of for their columns.
    opts.push_back("--force");
    const auto r = runPrep(s, opts);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_EQ(fileLines(s / "loc.dat"), std::vector<std::string>{c.loc});
    } else if (!c.err.empty()) {
      EXPECT_EQ(r.err, "rangeprep: " + (s / "in.csv").string() + ": " + c.err + "\n");
    }
  }
}

// A fix past the program's capacity (rb::MAXPTS) would end its run; the command says so
// beforehand.
TEST(Convert, WarnsAboutWhatTheProgramCannotHoldOrShow) {
  // Warnings do not stop the conversion: the status is 0 and every fix is written, even those
  // beyond what the program can hold. The whole of stderr is compared, so the order of the
  // warnings and the absence of others are checked too.
  Scratch s("warn");
  std::string csv = "id,t,e,n\n";
  // A fix a minute, each at a time of its own: twice the set capacity and one more.
  const int big = 2 * rb::MAXPTS + 1;
  for (int k = 0; k < big; ++k) {
    char t[32];
    // Times one minute apart, because fixes at the same moment would be dropped as repeats and the
    // count would fall short of the capacity. They are formatted in UTC, so the machine's time
    // zone plays no part.
    const std::time_t at = 1577836800 + 60 * static_cast<std::time_t>(k);  // from 2020-01-01
    std::tm tm{};
    gmtime_r(&at, &tm);
    std::strftime(t, sizeof t, "%Y-%m-%dT%H:%M", &tm);
    csv += "big," + std::string(t) + "," + std::to_string(k) + ",1\n";
  }
  // With "big" as animal 1, the name a2 gets number 2 and so on up to a100 with number 100, the
  // first one too wide for two digits. Sharing one day and place does no harm, as repeats are
  // judged within an animal.
  for (int k = 2; k <= 100; ++k) csv += "a" + std::to_string(k) + ",2020-01-01,5,5\n";
  s.write("in.csv", csv);
  const auto r = runPrep(s, {"--id", "id", "--time", "t", "--east", "e", "--north", "n"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The suggested --thin 3 follows from the count of twice the capacity plus one: every 2nd fix
  // would still leave one more than the capacity, every 3rd fits.
  std::string want =
      "rangeprep: warning: animal 1 (big) has " + std::to_string(big) + " fixes, more than the " +
      std::to_string(rb::MAXPTS) +
      " rangeboot holds in one location set (the run stops there); use --every (such as --every "
      "1d) or --thin 3, or the estimate by date (settings item 4) with periods of at most " +
      std::to_string(rb::MAXPTS) + " fixes\n";
  for (int k = 2; k <= 100; ++k)
    want += "rangeprep: warning: animal " + std::to_string(k) + " (a" + std::to_string(k) +
            ") has 1 fix, fewer than the minimum of 10; rangeboot will skip it\n";
  want +=
      "rangeprep: warning: animal 100 has a number above 99, which the rangeboot report shows as "
      "asterisks (**)\n";
  EXPECT_EQ(r.err, want);
  const auto lines = fileLines(s / "loc.dat");
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(big) + 99u);
  // The number field of the location file is four wide, so 100 is written in full here; only the
  // report has too little room for it.
  EXPECT_EQ(lines.back(), " 100  1  1 2020         500         500");
}

TEST(Convert, UnusableInputNamesTheLineAndWritesNothing) {
  struct Case {
    const char* name;
    std::string csv;
    std::string err;  // after "rangeprep: <input>: "
  };
  const std::vector<Case> cases = {
      {"empty file", "", "the file is empty; its first line must name the columns\n"},
      {"header alone", "id,t,e,n\r\n\r\n", "no data rows below the header\n"},
      {"empty header", "\nA,2020-01-01,1,2\n",
       "line 1 is empty; the first line must name the columns\n"},
      {"missing column", "id,t,e,north\n",
       "line 1: no column is named 'n' (--north); the columns are 'id', 't', 'e', 'north'\n"},
      {"duplicate column", "id,t,e,n,n\n", "line 1: 2 columns are named 'n' (--north)\n"},
      {"extra field", "id,t,e,n\nA,2020-01-01,1,2\nB,2020-01-01,1,2,3\n",
       "line 3: 5 fields, but the header names 4 columns\n"},
      {"unclosed quote", "id,t,e,n\nA,2020-01-01,1,2\n\"B,2020-01-01,1,2\n",
       "a quoted field opened on line 3 is never closed\n"},
      {"nothing usable", "id,t,e,n\nA,,1,2\nB,2020-01-01,1,x\nC,2020-01-01,1,\n",
       "no usable fix: every data row was left out\n"
       "  left out 1 row with an empty time (first on line 2)\n"
       "  left out 1 row with an empty coordinate (first on line 4)\n"
       "  left out 1 row with a coordinate that is not a number (first on line 3)\n"},
      {"too large for the file", "id,t,e,n\nA,2020-01-01,1000000000,1\n",
       "no usable fix: every data row was left out\n"
       "  left out 1 row with a coordinate out of range (first on line 2)\n"},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so that the checks for absent outputs cannot be upset by an
    // earlier case.
    Scratch s("bad");
    s.write("in.csv", c.csv);
    const auto r = runPrep(s, {"--id", "id", "--time", "t", "--east", "e", "--north", "n"});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, "rangeprep: " + (s / "in.csv").string() + ": " + c.err) << c.name;
    // On failure even the counts of left-out rows go to stderr; stdout stays empty.
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_FALSE(rb::test::fs::exists(s / "loc.dat")) << c.name;
    EXPECT_FALSE(rb::test::fs::exists(s / "def.txt")) << c.name;
  }
}

// Only the defaults file exists at first. The location file must not appear either, so the refusal
// has to come before anything is written.
TEST(Convert, ExistingOutputsAreReplacedOnlyWithForce) {
  Scratch s("force");
  s.write("in.csv", "id,t,e,n\nA,2020-01-01,1,2\n");
  s.write("def.txt", "keep me\n");
  const std::vector<std::string> opts = {"--id",   "id", "--time",  "t",
                                         "--east", "e",  "--north", "n"};
  auto r = runPrep(s, opts);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "rangeprep: " + (s / "def.txt").string() + " exists; give --force to replace it\n");
  EXPECT_EQ(rb::test::slurp(s / "def.txt"), "keep me\n");
  EXPECT_FALSE(rb::test::fs::exists(s / "loc.dat"));

  std::vector<std::string> forced = opts;
  forced.push_back("--force");
  r = runPrep(s, forced);
  EXPECT_EQ(r.status, 0) << r.err;
  // At least 15 rather than exactly, since a UNIT record may follow the last setting.
  EXPECT_GE(fileLines(s / "def.txt").size(), 15u);
  EXPECT_EQ(fileLines(s / "loc.dat"),
            std::vector<std::string>{"   1  1  1 2020         200         100"});
}

// Status 1 stands for a file that cannot be used, status 2 for a command line that is wrong in
// itself.
TEST(Convert, CommandLineFaults) {
  Scratch s("cli");
  s.write("in.csv", "id,t,e,n\nA,2020-01-01,1,2\n");
  const std::vector<std::string> opts = {"--id",   "id", "--time",  "t",
                                         "--east", "e",  "--north", "n"};

  auto r = runPrep(s, opts, "missing.csv");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "rangeprep: cannot read " + (s / "missing.csv").string() +
                       ": No such file or directory\n");

  // Neither output exists yet, so the clash has to be found from the paths alone.
  r = runPrep(s, opts, "in.csv", "same.txt", "same.txt");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "rangeprep: the input, the location file and the defaults file must be three "
            "different files\n");
  // The input named as the location file is refused in the same way, before the defaults file is
  // made.
  r = runPrep(s, opts, "in.csv", "in.csv", "def.txt");
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(rb::test::fs::exists(s / "def.txt"));

  // Three column options are missing; the message names only --time, and points to the help.
  r = runPrep(s, {"--id", "id"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "rangeprep: --time is required\ntry 'rangeprep --help'\n");
}

}  // namespace
