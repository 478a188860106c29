// rangeprep at the boundaries of its choices: a fix exactly the --every duration after the
// last one kept is kept, one a microsecond earlier is not, and the duration runs from the
// last fix kept; an animal across 180 degrees gets the zone where most of its fixes are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "prep/prep.hpp"
#include "prep/support.hpp"

namespace {

using rb::test::decodeWithDefaults;
using rb::test::runPrepExe;
using rb::test::Scratch;

// The k-th fix lies at east 600000 + 100 k metres: which fixes were kept, from the file
// (written for hectares, so its coordinates are hectometres).
std::vector<int> keptFixes(const Scratch& s) {
  std::vector<int> kept;
  for (const auto& l : decodeWithDefaults(s / "loc.dat", s / "def.txt"))
    kept.push_back(static_cast<int>(std::lround((l.xy[1] * 100 - 600000) / 100)));
  return kept;
}

TEST(PrepBoundaries, EveryKeepsAFixExactlyTheDurationAfterTheLastKept) {
  struct Case {
    const char* what;
    std::vector<std::string> times;  // on 2026-03-01, UTC, unless a whole stamp
    const char* every;
    std::vector<int> kept;
  };
  const std::vector<std::string> hourly = {"08:00:00", "09:00:00", "10:00:00",
                                           "11:00:00", "12:00:00", "13:00:00"};
  const Case cases[] = {
      {"hourly fixes, every hour", hourly, "1h", {0, 1, 2, 3, 4, 5}},
      {"the same written in minutes", hourly, "60min", {0, 1, 2, 3, 4, 5}},
      {"hourly fixes, a minute more", hourly, "61min", {0, 2, 4}},
      {"a second short of the hour",
       {"08:00:00", "08:59:59", "09:00:00", "10:00:00"},
       "1h",
       {0, 2, 3}},
      {"a microsecond short", {"08:00:00.5", "09:00:00.499999", "09:00:00.5"}, "1h", {0, 2}},
      {"from the last fix kept, not the last seen",
       {"08:00:00", "08:40:00", "09:20:00", "10:00:00", "10:20:00"},
       "1h",
       {0, 2, 4}},
      {"across midnight, in other zones",
       {"23:30:00", "2026-03-02T01:29:59+01:00", "2026-03-02T00:30:00Z",
        "2026-03-01T21:30:00-04:00"},
       "1h",
       {0, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s("every");
    std::string csv = "animal,time,east,north\n";
    for (std::size_t k = 0; k < c.times.size(); ++k) {
      const std::string& t = c.times[k];
      const bool whole = t.find('T') != std::string::npos;
      csv += "Elk," + (whole ? t : "2026-03-01T" + t + "Z") + "," +
             std::to_string(600000 + 100 * k) + "," + std::to_string(4400000 + 37 * k) + "\n";
    }
    s.write("in.csv", csv);
    const auto r = runPrepExe(
        s.dir(), {"--id", "animal", "--time", "time", "--east", "east", "--north", "north",
                  "--every", c.every, "--unit", "ha", "in.csv", "loc.dat", "def.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(keptFixes(s), c.kept);
    const std::string left = "left out " + std::to_string(c.times.size() - c.kept.size()) + "\n";
    EXPECT_NE(r.out.find("had passed since its last fix kept, " + left), std::string::npos)
        << r.out;
  }
}

// Longitudes on both sides of 180 degrees: the median is taken on the circle, so the
// zone is that of the side that holds most fixes (zone 1 runs from 180 W to 174 W, zone 2
// on to 168 W, zone 60 from 174 E to 180).
TEST(PrepBoundaries, AnAnimalAcrossTheAntimeridianGetsTheZoneOfMostOfItsFixes) {
  if (!rb::prep::haveProj()) GTEST_SKIP() << "built without PROJ: --lon/--lat not available";
  struct Case {
    const char* what;
    std::vector<double> lons;
    const char* zone;
  };
  const Case cases[] = {
      {"most east of the line, at west longitudes",
       {179.9, 179.8, -179.9, -179.8, -179.7},
       "1N (EPSG:32601)"},
      {"most in zone 2", {179.5, 179.9, -173.0, -172.5, -172.0}, "2N (EPSG:32602)"},
      {"most just short of 180 E", {179.7, 179.8, 179.9, -179.9, -179.8}, "60N (EPSG:32660)"},
      // Exactly half the globe apart is not across: the plain median, 88 E (shifted, 90 E
      // would give zone 46).
      {"a spread of exactly 180 degrees", {-90.0, -1.0, 89.0, 90.0, 88.0}, "45N (EPSG:32645)"},
      {"not across: the greatest spread", {-89.9, 89.9, 0.5, 1.0, 1.5}, "31N (EPSG:32631)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s("antimeridian");
    std::string csv = "id,t,lon,lat\n";
    for (std::size_t k = 0; k < c.lons.size(); ++k)
      csv += "A,2023-01-0" + std::to_string(k + 1) + "," + std::to_string(c.lons[k]) + "," +
             std::to_string(65.0 + 0.01 * static_cast<double>(k * k % 5)) + "\n";
    s.write("in.csv", csv);
    const auto r = runPrepExe(s.dir(), {"--id", "id", "--time", "t", "--lon", "lon", "--lat", "lat",
                                        "in.csv", "loc.dat", "def.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = rbtest::lines(r.out);
    EXPECT_NE(std::find(out.begin(), out.end(), std::string(17, ' ') + "UTM zone " + c.zone),
              out.end())
        << r.out;
  }
}

// Fixes given as UTM (--east, --north) outside its coordinates are written as given, and
// said, with the first one's line: an easting of -5 m or a northing of 99 999 999 m is
// another column, unit or system. The edges of the range are UTM's own.
TEST(PrepBoundaries, FixesOutsideUtmCoordinatesAreSaidWithTheirLine) {
  struct Case {
    const char* east;
    const char* north;
    bool said;
  };
  const Case cases[] = {
      {"-5", "4400000", true},   {"500000", "99999999", true}, {"1000000.01", "4400000", true},
      {"500000", "-0.01", true}, {"0", "4400000", false},      {"1000000", "10000000", false},
      {"500000", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.east) + " " + c.north);
    Scratch s("utm");
    std::string csv = "animal,time,east,north\n";
    for (int k = 0; k < 4; ++k)
      csv += "Elk,2026-03-0" + std::to_string(k + 1) + "T08:00:00Z," +
             std::to_string(600000 + 100 * k) + "," + std::to_string(4400000 + 37 * k) + "\n";
    csv += std::string("Elk,2026-03-05T08:00:00Z,") + c.east + "," + c.north + "\n";
    s.write("in.csv", csv);
    const auto r = runPrepExe(s.dir(), {"--id", "animal", "--time", "time", "--east", "east",
                                        "--north", "north", "in.csv", "loc.dat", "def.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string said =
        "rangeprep: warning: animal 1 (Elk): 1 fix lies outside UTM coordinates (eastings 0 to "
        "1000000 m, northings 0 to 10000000 m), the first at line 6; check that --east and "
        "--north name UTM columns in metres\n";
    EXPECT_EQ(r.err.find(said) != std::string::npos, c.said) << r.err;
    EXPECT_EQ(decodeWithDefaults(s / "loc.dat", s / "def.txt").size(), 5u);
  }
}

}  // namespace
