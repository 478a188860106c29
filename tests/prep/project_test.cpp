// UTM zones and the projection of longitude and latitude.
#include "prep/project.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "prep/options.hpp"

namespace {

using rb::prep::Projector;
using rb::prep::UtmZone;
using rb::prep::zoneOf;

TEST(Zone, SixDegreeBandsWithTheNorwayAndSvalbardExceptions) {
  struct Case {
    double lon, lat;
    int zone;
    bool south;
  };
  const std::vector<Case> cases = {
      {-180.0, 10.0, 1, false},
      {-177.0, -10.0, 1, true},
      {-174.0, 0.0, 2, false},
      {0.0, 0.0, 31, false},
      {2.999, 45.0, 31, false},
      {5.999, -0.001, 31, true},
      {6.0, 45.0, 32, false},
      {179.99, 0.0, 60, false},
      {180.0, 0.0, 60, false},
      {-105.0, 40.0, 13, false},
      // Southern Norway: zone 32 reaches west to 3 E between 56 N and 64 N.
      {4.0, 60.0, 32, false},
      {4.0, 64.0, 31, false},
      {2.0, 60.0, 31, false},
      // Svalbard, 72 N to 84 N: zones 31, 33, 35 and 37 only.
      {8.9, 78.0, 31, false},
      {9.0, 78.0, 33, false},
      {20.9, 78.0, 33, false},
      {21.0, 78.0, 35, false},
      {33.0, 78.0, 37, false},
      {42.0, 78.0, 38, false},
  };
  for (const auto& c : cases) {
    const UtmZone z = zoneOf(c.lon, c.lat);
    EXPECT_EQ(z.zone, c.zone) << c.lon << " " << c.lat;
    EXPECT_EQ(z.south, c.south) << c.lon << " " << c.lat;
  }
}

// The edges of the two exceptions, each side: a bound that is part of a band is written
// as that bound, the other side as the nearest value below it.
TEST(Zone, EdgesOfTheNorwayAndSvalbardExceptions) {
  struct Case {
    double lon, lat;
    int zone;
  };
  const std::vector<Case> cases = {
      // Southern Norway: 56 <= lat < 64 and 3 <= lon < 12 is zone 32.
      {3.0, 56.0, 32},
      {3.0, 60.0, 32},
      {3.0, 63.999999, 32},
      {11.999999, 60.0, 32},
      {2.999999, 60.0, 31},
      {3.0, 55.999999, 31},
      {3.0, 64.0, 31},
      {12.0, 60.0, 33},
      {11.999999, 64.0, 32},  // the ordinary band 6-12 E
      // Svalbard: 72 <= lat < 84 and 0 <= lon < 42.
      {0.0, 72.0, 31},
      {-0.000001, 72.0, 30},
      {8.999999, 72.0, 31},
      {9.0, 83.999999, 33},
      {20.999999, 72.0, 33},
      {32.999999, 72.0, 35},
      {41.999999, 72.0, 37},
      {8.0, 71.999999, 32},
      {10.0, 84.0, 32},
      {4.0, 71.999999, 31},  // the Norway rule ends at 64 N
  };
  for (const auto& c : cases) EXPECT_EQ(zoneOf(c.lon, c.lat).zone, c.zone) << c.lon << " " << c.lat;
}

TEST(Zone, EpsgCodes) {
  EXPECT_EQ((UtmZone{31, false}).epsg(), "EPSG:32631");
  EXPECT_EQ((UtmZone{5, true}).epsg(), "EPSG:32705");
  EXPECT_EQ((UtmZone{60, true}).epsg(), "EPSG:32760");
  EXPECT_EQ((UtmZone{5, true}).name(), "5S");
}

// Reference values: on the central meridian at the equator the grid gives the false easting
// and northing exactly; 0 E, 0 N in zone 31 is the widely published 166021.443 E; at 45 N on
// the central meridian the northing is 0.9996 times the WGS 84 meridian arc of 4984944.378 m;
// south of the equator 10,000,000 m less the same; and a point as far east of the central
// meridian as 0 E lies west of it mirrors that easting about 500,000.
TEST(Projection, PublishedUtmValuesToTheMetre) {
  if (!rb::prep::haveProj()) GTEST_SKIP() << "built without PROJ: nothing to project with";
  struct Case {
    UtmZone zone;
    double lon, lat;
    double east, north;
  };
  const std::vector<Case> cases = {
      {{31, false}, 3.0, 0.0, 500000.0, 0.0},
      {{31, false}, 0.0, 0.0, 166021.443, 0.0},
      {{31, false}, 6.0, 0.0, 833978.557, 0.0},
      {{32, false}, 9.0, 45.0, 500000.0, 4982950.400},
      {{31, true}, 3.0, -45.0, 500000.0, 5017049.600},
  };
  for (const auto& c : cases) {
    Projector p;
    std::string why;
    ASSERT_TRUE(p.open(c.zone, why)) << why;
    double e = 0.0, n = 0.0;
    ASSERT_TRUE(p.forward(c.lon, c.lat, e, n));
    // Within a millimetre; the location file keeps whole metres.
    EXPECT_NEAR(e, c.east, 1e-3) << c.zone.epsg() << " " << c.lon << " " << c.lat;
    EXPECT_NEAR(n, c.north, 1e-3) << c.zone.epsg() << " " << c.lon << " " << c.lat;
  }
}

TEST(Projection, WithoutProjItSaysSo) {
  if (rb::prep::haveProj()) GTEST_SKIP() << "built with PROJ";
  Projector p;
  std::string why;
  EXPECT_FALSE(p.open(UtmZone{31, false}, why));
  EXPECT_EQ(why, "rangeprep was built without PROJ and cannot project longitude and latitude");
}

}  // namespace
