// Longitude and latitude projected into one UTM zone for the whole file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prep/options.hpp"
#include "support.hpp"

namespace {

using rb::test::decodeWithDefaults;
using rb::test::fileLines;
using rb::test::runPrep;
using rb::test::Scratch;

const std::vector<std::string> kLonLat = {"--id",  "name",      "--time", "when",
                                          "--lon", "Longitude", "--lat",  "Latitude"};

#define NEED_PROJ() \
  if (!rb::prep::haveProj()) GTEST_SKIP() << "built without PROJ: --lon/--lat not available"

// Expected values: 3 E, 0 N is the origin of zone 31 (500000 E, 0 N; 10,000,000 N in the
// southern hemisphere); 0 E, 0 N is the published 166021.443 E, and 6 E, 0 N lies as far
// west of zone 32's meridian (9 E); 3 E, 45 S lies 0.9996 times the WGS 84 meridian arc to
// 45 degrees (4984944.378 m) south of the equator, so 5017049.6 N in a southern zone.
// Each animal goes into the zone of its median position: Fox 1 (3 E; 0 and 45 S) into 31S,
// Fox 2 (6, 9 and 99 E; 0, 45 and 0 N) into 32N.
TEST(LonLat, EachAnimalGoesIntoTheZoneOfItsMedianPosition) {
  NEED_PROJ();
  Scratch s("ll");
  s.write("in.csv",
          "\"name\",\"when\",\"Longitude\",\"Latitude\"\r\n"    // 1
          "\"Fox 1\",\"2022-10-01T00:00:00Z\",\"3\",\"0\"\r\n"  // 2
          "Fox 1,2022-10-02T00:00:00Z,0,0\r\n"                  // 3: no fix
          "\"Fox 2\",2022-10-02,6.0,0.0\r\n"                    // 4
          "Fox 2,2022-10-03,,0\r\n"                             // 5: missing
          "Fox 2,2022-10-04,200,0\r\n"                          // 6: no such longitude
          "Fox 1,2022-10-05,3,-45\r\n"                          // 7: south of the equator
          "Fox 2,2022-10-06,9,45\r\n"                           // 8
          "Fox 2,2022-10-07,99,0\r\n");                         // 9: 90 degrees off
  const auto r = runPrep(s, kLonLat);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fileLines(s / "loc.dat"), (std::vector<std::string>{
                                          "   1 10  1 2022  1000000000    50000000",
                                          "   1 10  5 2022   501704960    50000000",
                                          "   2 10  2 2022           0    16602144",
                                          "   2 10  6 2022   498295040    50000000",
                                      }));
  EXPECT_NE(r.out.find("\n       1      2  Fox 1\n"
                       "                 UTM zone 31S (EPSG:32731)\n"
                       "                 2 days with fixes of 5 calendar days tracked\n"
                       "       2      2  Fox 2\n"
                       "                 UTM zone 32N (EPSG:32632)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n  left out 1 row with an empty coordinate (first on line 5)\n"
                       "  left out 1 row with a position at exactly 0, 0, a collar's mark for "
                       "no fix (first on line 3)\n"
                       "  left out 1 row with a coordinate out of range (first on line 6)\n"
                       "  left out 1 row with a point that PROJ could not project (first on line "
                       "9)\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.err.find("outside UTM zone"), std::string::npos) << r.err;

  const auto got = decodeWithDefaults(s / "loc.dat", s / "def.txt");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[2].id, 2);
  EXPECT_EQ(got[2].date, (std::array<int, 3>{10, 2, 2022}));
  // To the centimetre, read as metres (the polygons are below 1 ha).
  EXPECT_EQ(got[2].xy[1], 166021.44);
  EXPECT_EQ(got[1].xy[0], 5017049.6);
  EXPECT_EQ(got[3].xy[0], 4982950.4);
}

// 9 E, 45 N on the central meridian of zone 32: 0.9996 times the WGS 84 meridian arc
// (4984944.378 m) is 4982950.400 m; 45 S in zone 31: 10,000,000 m less the same.
TEST(LonLat, GivenZoneAndHemisphere) {
  NEED_PROJ();
  struct Case {
    const char* zone;  // nullptr: the zone of the animal's median position
    std::string rows;
    std::vector<std::string> want;
    std::string projected;
  };
  const std::vector<Case> cases = {
      {"32",
       "a,2020-01-01,6,0\na,2020-01-02,9,45\n",
       {"   1  1  1 2020           0    16602144", "   1  1  2 2020   498295040    50000000"},
       "UTM zone 32N (EPSG:32632)"},
      {nullptr,
       "a,2020-01-01,3,-45\na,2020-01-02,3,0.001\n",
       {"   1  1  1 2020   501704960    50000000", "   1  1  2 2020  1000011053    50000000"},
       "UTM zone 31S (EPSG:32731)"},
      {"31N",
       "a,2020-01-01,3,-45\n",
       {"   1  1  1 2020  -498295040    50000000"},
       "UTM zone 31N (EPSG:32631)"},
  };
  for (const auto& c : cases) {
    Scratch s("zone");
    s.write("in.csv", "name,when,Longitude,Latitude\n" + c.rows);
    std::vector<std::string> opts = kLonLat;
    if (c.zone != nullptr) opts.insert(opts.end(), {"--utm-zone", c.zone});
    const auto r = runPrep(s, opts);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fileLines(s / "loc.dat"), c.want) << c.rows;
    EXPECT_NE(r.out.find(c.projected), std::string::npos) << r.out;
  }
}

}  // namespace
