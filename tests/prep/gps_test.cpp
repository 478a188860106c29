// GPS collar exports as they come: rows out of time order, fixes exported more than once,
// null positions, strays far from the animal, fixes minutes apart, animals hundreds of
// kilometres across. Each through the built rangeprep, then the built rangeboot on what it
// wrote, checking what a user reads: the dates and numbers of the tables and the report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "files/csv.hpp"
#include "prep/options.hpp"
#include "support.hpp"

namespace {

namespace fs = std::filesystem;
using rb::test::fileLines;
using rb::test::runExe;
using rb::test::runPrepExe;
using rb::test::Scratch;
using rb::test::slurp;

using Row = std::map<std::string, std::string>;

// A table the program wrote, each row keyed by the header's names.
std::vector<Row> table(const fs::path& p) {
  const std::string text = slurp(p);
  rb::CsvReader csv(text);
  std::vector<std::string> header, f;
  std::vector<Row> rows;
  if (!csv.next(header)) return rows;
  while (csv.next(f)) {
    Row r;
    for (std::size_t k = 0; k < header.size() && k < f.size(); ++k) r[header[k]] = f[k];
    rows.push_back(r);
  }
  return rows;
}

bool hasLine(const std::string& text, const std::string& line) {
  const auto l = rbtest::lines(text);
  return std::find(l.begin(), l.end(), line) != l.end();
}

std::string two(int v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}

// "2026-01-05T12:00:00Z" for day 5 of January, minutes after midnight given.
std::string stamp(int month, int day, int minutes, const std::string& zone = "Z") {
  return "2026-" + two(month) + "-" + two(day) + "T" + two(minutes / 60) + ":" + two(minutes % 60) +
         ":00" + zone;
}

class Gps : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(rb::test::prepExe()) || !fs::exists(rb::test::bootExe()))
      GTEST_SKIP() << "rangeprep and rangeboot are not both built in " << RB_BINARY_DIR;
  }
  // rangeprep on `csv` (written as NAME.csv), writing NAME.dat, NAME.def, NAME-names.csv.
  rb::test::PrepRun prep(const std::string& name, const std::string& csv,
                         std::vector<std::string> opts) {
    s.write(name + ".csv", csv);
    opts.insert(opts.end(), {name + ".csv", name + ".dat", name + ".def"});
    return runPrepExe(s.dir(), opts);
  }
  // rangeboot on what rangeprep wrote, with its defaults and names map: the report, the
  // output file and the two tables as NAME.rpt, NAME.out, NAME-entries.csv, NAME-fits.csv.
  rb::test::PrepRun boot(const std::string& name) {
    return runExe(rb::test::bootExe(), s.dir(),
                  {"--settings", name + ".def", "--names", name + "-names.csv", "--output",
                   name + ".out", "--report", name + ".rpt", "--csv", name + "-entries.csv",
                   "--fits", name + "-fits.csv", "--threads", "2", "--quiet", name + ".dat"});
  }
  Scratch s{"gps"};
};

const std::vector<std::string> kEastNorth = {"--id",   "animal", "--time",  "time",
                                             "--east", "east",   "--north", "north"};
const std::vector<std::string> kLonLat = {"--id",  "animal", "--time", "time",
                                          "--lon", "lon",    "--lat",  "lat"};

// 20 daily fixes of one fisher; two of them at the same place on different days.
struct Daily {
  int day;
  long east, north;
};
std::vector<Daily> fisherFixes() {
  std::vector<Daily> v;
  unsigned long r = 4711;
  auto next = [&r] {
    r = (r * 1103515245UL + 12345UL) % 2147483648UL;
    return static_cast<long>(r % 4000);
  };
  for (int d = 1; d <= 20; ++d) v.push_back({d, 500000 + next(), 5000000 + next()});
  v[11].east = v[4].east;  // back at the den
  v[11].north = v[4].north;
  return v;
}

std::string fisherRow(const Daily& f) {
  return "F1," + stamp(1, f.day, 12 * 60) + "," + std::to_string(f.east) + "," +
         std::to_string(f.north) + "\n";
}

// Rows shuffled and four fixes exported five times give the file, and so the numbers, of
// the 20 fixes in time order; the report's range and the tables' dates run forwards.
TEST_F(Gps, RowsOutOfOrderAndRepeatedFixesGiveTheCleanData) {
  const auto fixes = fisherFixes();
  std::string clean = "animal,time,east,north\n";
  for (const auto& f : fixes) clean += fisherRow(f);
  std::string messy = "animal,time,east,north\n";
  int moved = 0, latest = 0;
  for (int k = 0; k < 20; ++k) {
    const Daily& f = fixes[static_cast<std::size_t>(k * 7 % 20)];  // 1, 8, 15, 2, 9, ...
    const int copies = f.day % 5 == 0 ? 5 : 1;                     // days 5, 10, 15, 20
    for (int c = 0; c < copies; ++c) {
      messy += fisherRow(f);
      if (f.day < latest) ++moved;
      latest = std::max(latest, f.day);
    }
  }
  ASSERT_EQ(prep("clean", clean, kEastNorth).status, 0);
  const auto r = prep("messy", messy, kEastNorth);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(s / "messy.dat"), slurp(s / "clean.dat"));
  EXPECT_TRUE(hasLine(r.out, "                 " + std::to_string(moved) +
                                 " fixes were out of time order; sorted by time"))
      << r.out;
  EXPECT_TRUE(hasLine(r.out, "                 left out 16 fixes at a time already taken"))
      << r.out;
  EXPECT_TRUE(hasLine(r.out, "       1     20  F1")) << r.out;
  const auto loc = fileLines(s / "messy.dat");
  ASSERT_EQ(loc.size(), 20u);
  EXPECT_EQ(loc[4].substr(16), loc[11].substr(16));  // the same place twice, both kept
  EXPECT_EQ(loc.front().substr(0, 15), "   1  1  1 2026");
  EXPECT_EQ(loc.back().substr(0, 15), "   1  1 20 2026");

  const auto b = boot("messy");
  ASSERT_EQ(b.status, 0) << b.err;
  const auto fits = table(s / "messy-fits.csv");
  ASSERT_EQ(fits.size(), 1u);
  EXPECT_EQ(fits[0].at("name"), "F1");
  EXPECT_EQ(fits[0].at("fixes"), "20");
  EXPECT_EQ(fits[0].at("first_date"), "2026-01-01");
  EXPECT_EQ(fits[0].at("last_date"), "2026-01-20");
  const auto entries = table(s / "messy-entries.csv");
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().at("sample_size"), "20");
  EXPECT_EQ(entries.back().at("first_date"), "2026-01-01");
  const std::string report = slurp(s / "messy.rpt");
  EXPECT_NE(report.find("  1  1/ 1/26 -  1/20/26  20  20"), std::string::npos) << report;
}

// A name a spreadsheet would run as a formula reaches the names map and the tables as
// text, guarded once however many files it passes; numbers of a map that match no animal
// are named when rangeboot has read the whole input.
TEST_F(Gps, FormulaNamesAreTextAndUnknownNumbersAreNamed) {
  std::string csv = "animal,time,east,north\n";
  for (const auto& f : fisherFixes()) {
    std::string row = fisherRow(f);
    csv += "=HYPERLINK(\"x\")" + row.substr(2);
    csv += "@home" + row.substr(2);
  }
  const auto r = prep("f", csv, kEastNorth);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(s / "f-names.csv"),
            "number,name,fixes,unit\n1,\"'=HYPERLINK(\"\"x\"\")\",20,ha\n2,'@home,20,ha\n");
  ASSERT_EQ(boot("f").status, 0);
  const auto fits = table(s / "f-fits.csv");
  ASSERT_EQ(fits.size(), 2u);
  EXPECT_EQ(fits[0].at("name"), "'=HYPERLINK(\"x\")");
  EXPECT_EQ(fits[1].at("name"), "'@home");
  EXPECT_EQ(table(s / "f-entries.csv").back().at("name"), "'@home");

  // A map by hand: its numbers 3 and 5 match no animal; its formula guarded in the tables.
  s.write("hand.csv", "number,name\n1,+A\n3,C\n2,B\n5,E\n");
  const auto b = runExe(rb::test::bootExe(), s.dir(),
                        {"--settings", "f.def", "--names", "hand.csv", "--output", "h.out",
                         "--report", "h.rpt", "--fits", "h-fits.csv", "--threads", "2", "f.dat"});
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_TRUE(
      hasLine(b.err, "rangeboot: warning: hand.csv: numbers 3 and 5 match no animal of the input"))
      << b.err;
  EXPECT_EQ(table(s / "h-fits.csv").front().at("name"), "'+A");
}

// A (0, 0) first fix, the null position of a collar, and fixes beyond 84 N are left out
// and counted; an animal with nothing else is named as left out, and the others are
// written in the zone of their own fixes.
TEST_F(Gps, NullAndPolarPositionsAreLeftOutAndCounted) {
  if (!rb::prep::haveProj()) GTEST_SKIP() << "built without PROJ";
  std::string csv = "animal,time,lon,lat\n";
  csv += "Marten," + stamp(3, 1, 0) + ",0,0\n";  // line 2
  csv += "Ghost," + stamp(3, 1, 0) + ",0.0,0.0\n";
  csv += "Ghost," + stamp(3, 2, 0) + ",10,86.5\n";  // line 4
  for (int k = 0; k < 40; ++k)
    csv += "Marten," + stamp(3, 1 + k / 4, 360 * (k % 4)) + "," +
           std::to_string(-77.2 + 0.003 * (k % 7)) + "," + std::to_string(45.0 + 0.002 * (k % 5)) +
           "\n";
  const auto r = prep("m", csv, kLonLat);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string want :
       {"  left out 2 rows with a position at exactly 0, 0, a collar's mark for no fix (first on "
        "line 2)",
        "  left out 1 row with a latitude beyond 84 N or 80 S, outside UTM (first on line 4)",
        "       1     40  Marten", "                 UTM zone 18N (EPSG:32618)",
        "left out animal Ghost: no usable fix among its 2 rows",
        "wrote 40 fixes of 1 animal to m.dat"})
    EXPECT_TRUE(hasLine(r.out, want)) << want << "\n" << r.out;
  EXPECT_EQ(slurp(s / "m-names.csv"), "number,name,fixes,unit\n1,Marten,40,ha\n");

  const auto b = boot("m");
  ASSERT_EQ(b.status, 0) << b.err;
  const auto fits = table(s / "m-fits.csv");
  ASSERT_EQ(fits.size(), 1u);
  EXPECT_EQ(fits[0].at("name"), "Marten");
  EXPECT_EQ(fits[0].at("fixes"), "40");
  EXPECT_EQ(fits[0].at("first_date"), "2026-03-01");
  EXPECT_EQ(fits[0].at("last_date"), "2026-03-10");
}

// A stray fix 20 degrees away, first in the file, belongs to an animal of its own: the
// real animal goes into its own zone and is written exactly as when it is alone. Two
// animals in two zones are each in their own.
TEST_F(Gps, EachAnimalIsProjectedIntoItsOwnZone) {
  if (!rb::prep::haveProj()) GTEST_SKIP() << "built without PROJ";
  std::string real;
  for (int k = 0; k < 30; ++k)
    real += "Real," + stamp(4, 1 + k, 600) + "," + std::to_string(-77.3 + 0.004 * (k % 6)) + "," +
            std::to_string(45.1 + 0.003 * (k % 5)) + "\n";
  std::string lynx;
  for (int k = 0; k < 12; ++k)
    lynx += "Lynx," + stamp(4, 1 + k, 600) + "," + std::to_string(10.1 + 0.01 * (k % 4)) + "," +
            std::to_string(61.0 + 0.01 * (k % 3)) + "\n";
  const std::string head = "animal,time,lon,lat\n";
  ASSERT_EQ(prep("alone", head + real, kLonLat).status, 0);
  const auto r =
      prep("all", head + "Stray," + stamp(3, 31, 600) + ",-97.3,45.2\n" + real + lynx, kLonLat);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(hasLine(r.out, "       2     30  Real")) << r.out;
  const auto lines = rbtest::lines(r.out);
  const auto at = std::find(lines.begin(), lines.end(), "       2     30  Real");
  ASSERT_NE(at, lines.end());
  // Each animal's projection, then its days.
  EXPECT_EQ(*(at - 2), "                 UTM zone 14N (EPSG:32614)");
  EXPECT_EQ(*(at + 1), "                 UTM zone 18N (EPSG:32618)");
  EXPECT_TRUE((at + 2)->ends_with(" calendar days tracked")) << *(at + 2);
  EXPECT_EQ(*(at + 4), "                 UTM zone 32N (EPSG:32632)");
  EXPECT_EQ(r.err.find("outside UTM zone"), std::string::npos) << r.err;

  const auto alone = fileLines(s / "alone.dat"), all = fileLines(s / "all.dat");
  ASSERT_EQ(all.size(), 1u + 30u + 12u);
  for (std::size_t k = 0; k < 30; ++k) {
    EXPECT_EQ(alone[k].substr(0, 4), "   1");
    EXPECT_EQ(all[1 + k].substr(0, 4), "   2");
    EXPECT_EQ(all[1 + k].substr(4), alone[k].substr(4)) << k;
  }
  const auto b = boot("all");
  ASSERT_EQ(b.status, 0) << b.err;
  const auto fits = table(s / "all-fits.csv");
  ASSERT_EQ(fits.size(), 3u);
  EXPECT_EQ(fits[1].at("name"), "Real");
  EXPECT_EQ(fits[2].at("name"), "Lynx");
  EXPECT_EQ(fits[2].at("fixes"), "12");
}

// The area of the cap north of a latitude on the WGS 84 ellipsoid, from the authalic
// formula: a^2 pi (q(90) - q(lat)).
double capArea(double lat) {
  const double a = 6378137.0, f = 1.0 / 298.257223563, e2 = f * (2.0 - f), e = std::sqrt(e2);
  const double pi = std::acos(-1.0);
  auto q = [&](double deg) {
    const double s = std::sin(deg * pi / 180.0);
    return (1.0 - e2) *
           (s / (1.0 - e2 * s * s) - std::log((1.0 - e * s) / (1.0 + e * s)) / (2.0 * e));
  };
  return a * a * pi * (q(90.0) - q(lat));
}

// 120 fixes round the parallel of 88.5 N: with the equal-area projection the polygon of
// all fixes has the area of the cap, less what a regular 120-gon leaves of its circle. In
// square kilometres, the cap being 87 000 of them.
TEST_F(Gps, EqualAreaGivesTheAreaOfAPolarCap) {
  if (!rb::prep::haveProj()) GTEST_SKIP() << "built without PROJ";
  std::string csv = "animal,time,lon,lat\n";
  const int n = 120;
  for (int k = 0; k < n; ++k) {
    char row[96];
    std::snprintf(row, sizeof row, "Bear,%s,%d,88.5\n", stamp(7, 1 + k / 24, 60 * (k % 24)).c_str(),
                  -180 + 3 * k);
    csv += row;
  }
  auto opts = kLonLat;
  opts.push_back("--equal-area");
  const auto r = prep("cap", csv, opts);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(hasLine(r.out, "                 equal-area centred on 88.50000 N 178.50000 E"))
      << r.out;
  const double pi = std::acos(-1.0);
  const double want = capArea(88.5) / 1e6 * n / (2.0 * pi) * std::sin(2.0 * pi / n);
  const auto b = boot("cap");
  ASSERT_EQ(b.status, 0) << b.err;
  const auto fits = table(s / "cap-fits.csv");
  ASSERT_EQ(fits.size(), 1u);
  EXPECT_NEAR(std::stod(fits[0].at("area_all")) / want - 1.0, 0.0, 2e-5)
      << fits[0].at("area_all") << " km2, want " << want;
  // In UTM these fixes are beyond its reach.
  const auto utm = prep("caputm", csv, kLonLat);
  EXPECT_EQ(utm.status, 1);
  EXPECT_NE(utm.err.find("  left out 120 rows with a latitude beyond 84 N or 80 S, outside UTM"),
            std::string::npos)
      << utm.err;
}

// UTM on its central meridian shrinks lengths by 0.9996, areas by its square; the
// equal-area projection keeps them. A box of 0.1 by 0.1 degrees on 9 E.
TEST_F(Gps, UtmShrinksTheBoxThatEqualAreaKeeps) {
  if (!rb::prep::haveProj()) GTEST_SKIP() << "built without PROJ";
  std::string csv = "animal,time,lon,lat\n";
  int hour = 0;
  auto add = [&](double lon, double lat) {
    char row[96];
    std::snprintf(row, sizeof row, "Box,%s,%.4f,%.4f\n",
                  stamp(5, 1 + hour / 24, 60 * (hour % 24)).c_str(), lon, lat);
    csv += row;
    ++hour;
  };
  for (int k = 0; k < 20; ++k) {
    const double t = 0.005 * k;
    add(8.95 + t, 45.0);
    add(9.05, 45.0 + t);
    add(9.05 - t, 45.1);
    add(8.95, 45.1 - t);
  }
  auto opts = kLonLat;
  opts.push_back("--equal-area");
  ASSERT_EQ(prep("ea", csv, opts).status, 0);
  const auto r = prep("utm", csv, kLonLat);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(hasLine(r.out, "                 UTM zone 32N (EPSG:32632)")) << r.out;
  std::map<std::string, double> got;
  for (const std::string name : {"ea", "utm"}) {
    const auto b = boot(name);
    ASSERT_EQ(b.status, 0) << b.err;
    const auto fits = table(s / (name + "-fits.csv"));
    ASSERT_EQ(fits.size(), 1u);
    got[name] = std::stod(fits[0].at("area_all"));
  }
  EXPECT_NEAR(got["utm"] / got["ea"], 0.9996 * 0.9996, 1e-4) << got["utm"] << " " << got["ea"];
}

// An animal 2 000 km across: its polygon of all fixes, some 62 000 square kilometres, is
// 6 200 000 ha, which the report's fields do not hold; the areas are then in square
// kilometres and every number reaches the report and the tables whole. 24 fixes round an
// ellipse of half-axes 1 000 and 20 km.
TEST_F(Gps, AnAnimalOf2000KilometresIsInSquareKilometres) {
  std::string csv = "animal,time,east,north\n";
  const double pi = std::acos(-1.0);
  const int n = 24;
  std::vector<std::pair<long, long>> at;
  for (int k = 0; k < n; ++k) {
    const double t = 2.0 * pi * k / n;
    at.emplace_back(std::lround(1100000 + 1000000 * std::cos(t)),
                    std::lround(1200000 + 20000 * std::sin(t)));
    csv += "Albatross," + stamp(6, 1 + k, 0) + "," + std::to_string(at.back().first) + "," +
           std::to_string(at.back().second) + "\n";
  }
  // The 24-gon's area from its whole metres, in square kilometres.
  double twice = 0.0;
  for (int k = 0; k < n; ++k) {
    const auto& p = at[static_cast<std::size_t>(k)];
    const auto& q = at[static_cast<std::size_t>((k + 1) % n)];
    twice += static_cast<double>(p.first) * static_cast<double>(q.second) -
             static_cast<double>(q.first) * static_cast<double>(p.second);
  }
  const double want = twice / 2.0 / 1e6;
  const auto r = prep("big", csv, kEastNorth);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(hasLine(r.out,
                      "areas are in square kilometres (coordinates in centimetres with 5 implied "
                      "decimals), since an animal's polygon of all fixes reaches 10 000 ha"))
      << r.out;
  EXPECT_EQ(slurp(s / "big-names.csv"), "number,name,fixes,unit\n1,Albatross,24,km2\n");
  const auto def = fileLines(s / "big.def");
  ASSERT_GE(def.size(), 12u);
  EXPECT_EQ(def[5].substr(0, 49), "(T 1,I4,T 6,I2,T 9,I2,T12,I4,T17,F11.5,T29,F11.5)");
  EXPECT_EQ(def[10], " 17 27  5");
  EXPECT_EQ(def[11], " 29 39  5");

  const auto b = boot("big");
  ASSERT_EQ(b.status, 0) << b.err;
  const auto fits = table(s / "big-fits.csv");
  ASSERT_EQ(fits.size(), 1u);
  EXPECT_NEAR(std::stod(fits[0].at("area_all")) / want - 1.0, 0.0, 1e-5) << fits[0].at("area_all");
  EXPECT_EQ(fits[0].at("status"), "converged");
  const std::string report = slurp(s / "big.rpt");
  EXPECT_EQ(report.find('*'), std::string::npos) << report;

  // Hectares on request: said to be too large.
  const auto ha =
      runPrepExe(s.dir(), {"--id", "animal", "--time", "time", "--east", "east", "--north", "north",
                           "--unit", "ha", "big.csv", "ha.dat", "ha.def"});
  ASSERT_EQ(ha.status, 0) << ha.err;
  EXPECT_TRUE(std::regex_search(
      ha.err, std::regex("rangeprep: warning: animal 1 \\(Albatross\\): its polygon of all fixes "
                         "is 62[0-9]{5} ha, too large for the report, which shows the index's "
                         "coefficient A and the area at its 95% sample size as asterisks from "
                         "100000 up; use --unit km2\n")))
      << ha.err;
  EXPECT_EQ(slurp(s / "ha.dat"), slurp(s / "big.dat"));  // the same metres, other decimals
}

// Fixes every 15 minutes for 12 days (and every 30 for 11), kept one a day: the first fix
// of each day, per animal, whatever the other animal does.
TEST_F(Gps, EveryDayKeepsOneFixADayPerAnimal) {
  std::string csv = "animal,time,east,north\n";
  for (int k = 0; k < 12 * 96; ++k) {
    const int m = 7 + 15 * k;  // 00:07, 00:22, ...
    csv += "Fisher A," + stamp(1, 1 + m / 1440, m % 1440) + "," + std::to_string(600000 + k % 97) +
           "," + std::to_string(4400000 + k % 89) + "\n";
    if (k < 11 * 48) {
      const int n = 300 + 30 * k;
      csv += "Fisher B," + stamp(2, 1 + n / 1440, n % 1440) + "," +
             std::to_string(610000 + k % 53) + "," + std::to_string(4410000 + k % 61) + "\n";
    }
  }
  auto opts = kEastNorth;
  opts.insert(opts.end(), {"--every", "1d"});
  const auto r = prep("day", csv, opts);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string want :
       {"  kept a fix of each animal only when at least 1d had passed since its last fix kept, "
        "left out 1657",
        "       1     12  Fisher A", "                 kept 12 of 1152 fixes",
        "       2     11  Fisher B", "                 kept 11 of 528 fixes"})
    EXPECT_TRUE(hasLine(r.out, want)) << want << "\n" << r.out;
  const auto loc = fileLines(s / "day.dat");
  ASSERT_EQ(loc.size(), 23u);
  for (int d = 1; d <= 12; ++d)
    EXPECT_EQ(loc[static_cast<std::size_t>(d - 1)].substr(0, 15),
              "   1  1 " + std::string(d < 10 ? " " : "") + std::to_string(d) + " 2026");

  // The same duration however it is written.
  for (const std::string every : {"24h", "1440min", "86400s", "0d24h"}) {
    const auto o =
        runPrepExe(s.dir(), {"--id", "animal", "--time", "time", "--east", "east", "--north",
                             "north", "--every", every, "day.csv", every + ".dat", every + ".def"});
    ASSERT_EQ(o.status, 0) << every << o.err;
    EXPECT_EQ(slurp(s / (every + ".dat")), slurp(s / "day.dat")) << every;
  }

  const auto b = boot("day");
  ASSERT_EQ(b.status, 0) << b.err;
  const auto fits = table(s / "day-fits.csv");
  ASSERT_EQ(fits.size(), 2u);
  EXPECT_EQ(fits[0].at("fixes"), "12");
  EXPECT_EQ(fits[0].at("first_date"), "2026-01-01");
  EXPECT_EQ(fits[0].at("last_date"), "2026-01-12");
  EXPECT_EQ(fits[1].at("fixes"), "11");
  EXPECT_EQ(fits[1].at("first_date"), "2026-02-01");
  EXPECT_EQ(fits[1].at("last_date"), "2026-02-11");
}

// Durations that cannot be meant are refused with the reason; so is one column for two
// roles, by name or by number.
TEST_F(Gps, BadDurationsAndColumnsForTwoRolesAreRefused) {
  s.write("in.csv", "animal,time,east,north\nA," + stamp(1, 1, 0) + ",1,2\n");
  struct Case {
    std::vector<std::string> opts;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--every", "30"}, 2, "--every needs a unit after each number (d, h, min or s), not '30'"},
      {{"--every", "30m"},
       2,
       "--every: 'm' could be minutes or months; write min for minutes, not '30m'"},
      {{"--every", "1.5h"},
       2,
       "--every takes whole numbers: write 1h30min rather than 1.5h, not '1.5h'"},
      {{"--every", "30min4h"},
       2,
       "--every: give the units largest first, each once (1d12h, 1h30min), not '30min4h'"},
      {{"--every", "0h"}, 2, "--every wants a duration above zero, not '0h'"},
      {{"--every", "2w"}, 2, "--every: unknown unit 'w'; use d, h, min or s"},
      {{"--every", "1d", "--thin", "3"}, 2, "give either --every or --thin, not both"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> a = kEastNorth;
    a.insert(a.end(), c.opts.begin(), c.opts.end());
    a.insert(a.end(), {"in.csv", "o.dat", "o.def"});
    const auto r = runPrepExe(s.dir(), a);
    EXPECT_EQ(r.status, c.status) << c.opts[1];
    EXPECT_EQ(r.err, "rangeprep: " + c.err + "\ntry 'rangeprep --help'\n");
  }
  const std::vector<std::pair<std::vector<std::string>, std::string>> roles = {
      {{"--id", "animal", "--time", "time", "--east", "east", "--north", "east"},
       "--east and --north both name column 3 ('east')"},
      {{"--id", "animal", "--time", "time", "--east", "3", "--north", "EAST"},
       "--east and --north both name column 3 ('east')"},
      {{"--id", "animal", "--time", "1", "--east", "east", "--north", "north"},
       "--id and --time both name column 1 ('animal')"},
      {{"--id", "north", "--time", "time", "--east", "east", "--north", "4"},
       "--id and --north both name column 4 ('north')"},
  };
  for (const auto& [opts, why] : roles) {
    std::vector<std::string> a = opts;
    a.insert(a.end(), {"in.csv", "o.dat", "o.def"});
    const auto r = runPrepExe(s.dir(), a);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "rangeprep: in.csv: line 1: " + why + "; give each role a column of its own\n");
  }
  EXPECT_FALSE(fs::exists(s / "o.dat"));
}

// Times with offsets are compared as moments: the same moment written in two time zones is
// one fix, and the order is that of the moments; the dates are all written at the offset of
// the first fix (+13:00 here), so that they run in the same order.
TEST_F(Gps, OffsetsUpToFourteenHoursAreOneClock) {
  std::string csv = "animal,time,east,north\n";
  csv += "K,2026-01-02T00:30:00+14:00,500100,5000100\n";  // 2026-01-01T10:30Z
  csv += "K,2026-01-01T10:30:00Z,500900,5000900\n";       // the same moment: left out
  csv += "K,2026-01-01T23:00:00+13:00,500200,5000300\n";  // 10:00Z, earlier: moved
  csv += "K,2026-01-01T00:00:00-12:00,500400,5000200\n";  // 12:00Z
  const auto r = prep("tz", csv, kEastNorth);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fileLines(s / "tz.dat"), (std::vector<std::string>{
                                         "   1  1  1 2026   500030000    50020000",
                                         "   1  1  1 2026   500010000    50010000",
                                         "   1  1  2 2026   500020000    50040000",
                                     }));
  EXPECT_NE(r.err.find("every date is written at +13:00, the offset of its first fix"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(hasLine(r.out,
                      "                 left out 1 fix at a time already taken (at another place "
                      "than the fix kept)"))
      << r.out;
  EXPECT_TRUE(hasLine(r.out, "                 1 fix was out of time order; sorted by time"))
      << r.out;
  // One minute beyond the world's clocks: not a time.
  const auto far =
      prep("far", "animal,time,east,north\nK,2026-01-01T00:00+14:01,1,2\n", kEastNorth);
  EXPECT_EQ(far.status, 1);
  EXPECT_NE(far.err.find("a time that is not an ISO 8601 date (first on line 2)"),
            std::string::npos)
      << far.err;
}

}  // namespace
