// The command line: what is required, what each option takes, and the refusals.
#include "prep/options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rb::prep::Options;
using rb::prep::parseOptions;

using Args = std::vector<std::string>;

// Gives just the required arguments, so the checks from the seeds onward pin the defaults.
TEST(Options, EastNorthWithDefaults) {
  Options o;
  std::string why;
  ASSERT_TRUE(parseOptions({"--id", "animal", "--time", "t", "--east", "x", "--north", "y",
                            "in.csv", "loc.dat", "def.txt"},
                           o, why))
      << why;
  EXPECT_EQ(o.input, "in.csv");
  EXPECT_EQ(o.locations, "loc.dat");
  EXPECT_EQ(o.defaults, "def.txt");
  EXPECT_EQ(o.idCol, "animal");
  EXPECT_EQ(o.timeCol, "t");
  EXPECT_FALSE(o.lonLat);
  // The column options land in fields shared with the longitude and latitude form; lonLat tells
  // which kind of coordinate xCol and yCol name.
  EXPECT_EQ(o.xCol, "x");
  EXPECT_EQ(o.yCol, "y");
  EXPECT_EQ(o.seeds, (std::array<int, 2>{1, 2}));
  EXPECT_EQ(o.thin, 1);
  // Zero means no interval was given, and thin rests at 1. Giving both options is refused in
  // UsageErrorsSayWhatIsWrong.
  EXPECT_EQ(o.every, 0);
  EXPECT_EQ(o.unit, "");  // chosen from the areas
  EXPECT_FALSE(o.equalArea);
  EXPECT_FALSE(o.force);
}

// File names may stand before, between or after options: in.csv comes first here and the other two
// last, and their order alone decides which is which. --seeds takes two separate arguments, so
// loc.dat is not mistaken for one of its values.
TEST(Options, ValuesInlineOrSeparate) {
  Options o;
  std::string why;
  ASSERT_TRUE(parseOptions({"in.csv", "--id=animal name", "--time", "t", "--north=N", "--east", "E",
                            "--seeds", "17", "32767", "--thin=3", "--force", "loc.dat", "def.txt"},
                           o, why))
      << why;
  // The inline value runs to the end of the argument, so a column name may contain a space.
  EXPECT_EQ(o.idCol, "animal name");
  // --north was given before --east, so the fields follow the option's name and not its position.
  EXPECT_EQ(o.xCol, "E");
  EXPECT_EQ(o.yCol, "N");
  // 32767 is the highest seed accepted; 32768 is refused in the usage error cases.
  EXPECT_EQ(o.seeds, (std::array<int, 2>{17, 32767}));
  EXPECT_EQ(o.thin, 3);
  EXPECT_TRUE(o.force);
  EXPECT_EQ(o.defaults, "def.txt");
}

TEST(Options, ZoneAndHemisphere) {
  if (!rb::prep::haveProj()) GTEST_SKIP() << "built without PROJ: --lon/--lat not available";
  struct Case {
    const char* zone;
    int z;
    char hemi;
  };
  // Zones 1 and 60 are the two ends of the range. A zone without a letter leaves hemisphere at 0
  // instead of picking N, and a lower-case letter is stored as upper case, so 1s gives 1 and 'S'.
  for (const Case c :
       {Case{"31", 31, 0}, Case{"33N", 33, 'N'}, Case{"1s", 1, 'S'}, Case{"60S", 60, 'S'}}) {
    Options o;
    std::string why;
    ASSERT_TRUE(parseOptions({"--id", "a", "--time", "t", "--lon", "x", "--lat", "y", "--utm-zone",
                              c.zone, "i", "l", "d"},
                             o, why))
        << c.zone << ": " << why;
    EXPECT_TRUE(o.lonLat);
    EXPECT_EQ(o.zone, c.z) << c.zone;
    EXPECT_EQ(o.hemisphere, c.hemi) << c.zone;
  }
}

// Messages are compared whole, so a change of wording in parseOptions has to be made here too.
TEST(Options, UsageErrorsSayWhatIsWrong) {
  const Args base = {"--id", "a", "--time", "t"};
  struct Case {
    Args extra;
    std::string why;
  };
  // Where a command line has more than one fault, the expected text also fixes which is reported
  // first: "--seeds 5" at the end names no files either, but the missing second seed is what gets
  // reported. An option with an empty inline value, as in --unit=, is judged as an empty value and
  // not as one that lacks a value.
  const std::vector<Case> cases = {
      {{"--east", "x", "--north", "y", "i", "l"},
       "name the input file, the location file and the defaults file"},
      {{"--east", "x", "--north", "y", "i", "l", "d", "e"}, "too many file names: e"},
      {{"i", "l", "d"}, "name the coordinate columns: --east and --north, or --lon and --lat"},
      {{"--east", "x", "i", "l", "d"}, "--east and --north go together"},
      {{"--east", "x", "--north", "y", "--bogus", "i", "l", "d"}, "unknown option --bogus"},
      {{"--east", "x", "--north", "y", "-x", "i", "l", "d"}, "unknown option -x"},
      {{"--east", "x", "--north", "y", "i", "l", "d", "--thin"}, "--thin needs a value"},
      {{"--east", "x", "--north", "y", "--thin", "0", "i", "l", "d"},
       "--thin wants a whole number of at least 1, not '0'"},
      {{"--east", "x", "--north", "y", "--thin", "2x", "i", "l", "d"},
       "--thin wants a whole number of at least 1, not '2x'"},
      {{"--east", "x", "--north", "y", "--seeds", "0", "5", "i", "l", "d"},
       "--seeds wants two integers from 1 to 32767, not '0'"},
      {{"--east", "x", "--north", "y", "--seeds", "5", "32768", "i", "l", "d"},
       "--seeds wants two integers from 1 to 32767, not '32768'"},
      {{"--east", "x", "--north", "y", "--seeds", "5"}, "--seeds needs two values"},
      {{"--east", "", "--north", "y", "i", "l", "d"}, "--east needs a column name or number"},
      {{"--east", "x", "--north", "y", "--force=yes", "i", "l", "d"}, "--force takes no value"},
      {{"--east", "x", "--north", "y", "--unit", "acres", "i", "l", "d"},
       "--unit wants m2, ha or km2, not 'acres'"},
      {{"--east", "x", "--north", "y", "--unit=", "i", "l", "d"},
       "--unit wants m2, ha or km2, not ''"},
      {{"--east", "x", "--north", "y", "--every", "4", "i", "l", "d"},
       "--every needs a unit after each number (d, h, min or s), not '4'"},
      {{"--east", "x", "--north", "y", "--every=4h", "--thin", "2", "i", "l", "d"},
       "give either --every or --thin, not both"},
  };
  for (const auto& c : cases) {
    Args a = base;
    a.insert(a.end(), c.extra.begin(), c.extra.end());
    Options o;
    std::string why;
    EXPECT_FALSE(parseOptions(a, o, why)) << c.why;
    EXPECT_EQ(why, c.why);
  }
  // The base arguments are left out here, so both --id and --time are missing and --id is the one
  // reported. Fresh objects keep text from the loop out of the check.
  Options o;
  std::string why;
  EXPECT_FALSE(parseOptions({"--east", "x", "--north", "y", "i", "l", "d"}, o, why));
  EXPECT_EQ(why, "--id is required");
}

// Runs in both kinds of build, unlike ZoneAndHemisphere, which skips without PROJ.
TEST(Options, LonLatNeedsProjAndExcludesEastNorth) {
  const Args base = {"--id", "a", "--time", "t"};
  struct Case {
    Args extra;
    std::string withProj, withoutProj;
  };
  // Without PROJ the message names the first option on the command line that needs it: --lat in
  // the first case, since --east does not, and --lon in the third, ahead of the bad zone 61. With
  // PROJ the same arguments reach the checks on ranges and combinations.
  const std::vector<Case> cases = {
      {{"--east", "x", "--lat", "y", "i", "l", "d"},
       "give either --east/--north or --lon/--lat, not both",
       "--lat is not available: rangeprep was built without PROJ"},
      {{"--lon", "x", "i", "l", "d"},
       "--lon and --lat go together",
       "--lon is not available: rangeprep was built without PROJ"},
      {{"--lon", "x", "--lat", "y", "--utm-zone", "61", "i", "l", "d"},
       "--utm-zone wants a zone from 1 to 60, optionally followed by N or S, not '61'",
       "--lon is not available: rangeprep was built without PROJ"},
      {{"--east", "x", "--north", "y", "--utm-zone", "31", "i", "l", "d"},
       "--utm-zone applies only to --lon/--lat",
       "--utm-zone is not available: rangeprep was built without PROJ"},
      {{"--east", "x", "--north", "y", "--equal-area", "i", "l", "d"},
       "--equal-area applies only to --lon/--lat",
       "--equal-area is not available: rangeprep was built without PROJ"},
      {{"--lon", "x", "--lat", "y", "--utm-zone", "31", "--equal-area", "i", "l", "d"},
       "give either --utm-zone or --equal-area, not both",
       "--lon is not available: rangeprep was built without PROJ"},
  };
  for (const auto& c : cases) {
    Args a = base;
    a.insert(a.end(), c.extra.begin(), c.extra.end());
    Options o;
    std::string why;
    EXPECT_FALSE(parseOptions(a, o, why));
    EXPECT_EQ(why, rb::prep::haveProj() ? c.withProj : c.withoutProj);
  }
}

TEST(Options, HelpNeedsNothingElse) {
  Options o;
  std::string why;
  ASSERT_TRUE(parseOptions({"--help"}, o, why));
  EXPECT_TRUE(o.help);
  Options v;
  // --version succeeds although --time, the coordinates and the files are absent, and the unknown
  // option after it raises no error.
  ASSERT_TRUE(parseOptions({"--id", "x", "--version", "--bogus"}, v, why));
  EXPECT_TRUE(v.version);
  EXPECT_FALSE(v.help);
  const std::string t = rb::prep::usageText();
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(t.rfind("usage: rangeprep [options] INPUT.csv LOCATIONS-FILE DEFAULTS-FILE\n", 0), 0u);
  // Compares two truth values: the note must be absent when PROJ is built in and present when it
  // is not.
  EXPECT_EQ(t.find("built without PROJ") == std::string::npos, rb::prep::haveProj());
}

// The names map takes the location file's name without its extension.
TEST(Options, NamesMapBesideTheLocationFile) {
  // Only the last extension goes, so x.tar.gz keeps .tar; the directory stays, dot included, and a
  // name that merely starts with a dot, such as .dat, is kept whole.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"elk.dat", "elk-names.csv"},
      {"loc", "loc-names.csv"},
      {"study.v2/elk.dat", "study.v2/elk-names.csv"},
      {"/data/x.tar.gz", "/data/x.tar-names.csv"},
      {".dat", ".dat-names.csv"},
  };
  for (const auto& [loc, map] : cases) EXPECT_EQ(rb::prep::namesPath(loc), map) << loc;
}

}  // namespace
