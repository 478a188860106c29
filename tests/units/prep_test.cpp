// A small range through rangeprep and rangeboot as a user runs them: millimetre
// coordinates at UTM size keep their area to the centimetre, in the unit rangeprep chooses
// (square metres below 1 ha) or the one asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command.hpp"

namespace rbtest {
namespace {

const std::string kPrep = RB_BINARY_DIR "/rangeprep";

struct Mm {
  long long east, north;  // millimetres
};

// 40 fixes on a circle of 11.3 m (about 400 m2) round (512 345.678 E, 4 512 345.678 N),
// each to the millimetre.
std::vector<Mm> smallRange() {
  std::vector<Mm> v;
  const double pi = std::acos(-1.0);
  for (int k = 0; k < 40; ++k) {
    const double t = 2.0 * pi * k / 40.0;
    v.push_back({512345678 + std::llround(11300.0 * std::cos(t)),
                 4512345678 + std::llround(11300.0 * std::sin(t))});
  }
  return v;
}

// Twice the area of the polygon of the points in their order (they are convex and in
// counter-clockwise order), exactly, in square millimetres.
long long twiceArea(const std::vector<Mm>& p) {
  long long s = 0;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const Mm& a = p[k];
    const Mm& b = p[(k + 1) % p.size()];
    // Relative to the first point, so that the products stay within 64 bits.
    s += (a.east - p[0].east) * (b.north - p[0].north) -
         (b.east - p[0].east) * (a.north - p[0].north);
  }
  return s;
}

std::string metres(long long mm) {
  char b[32];
  std::snprintf(b, sizeof b, "%lld.%03lld", mm / 1000, mm % 1000);
  return b;
}

double areaAll(const std::string& fits) {
  const auto l = lines(fits);
  if (l.size() != 2) return -1;
  // id,name,first_date,last_date,fixes,area_all,...
  std::size_t at = 0;
  for (int k = 0; k < 5; ++k) at = l[1].find(',', at) + 1;
  return std::strtod(l[1].c_str() + at, nullptr);
}

class SmallRange : public ::testing::Test {
 protected:
  SmallRange() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  Scratch s;
};

TEST_F(SmallRange, MillimetreFixesKeepTheirAreaThroughRangeprep) {
  if (!std::filesystem::exists(kPrep)) GTEST_SKIP() << "rangeprep is not built at " << kPrep;
  const auto fixes = smallRange();
  std::string csv = "animal,time,e,n\n";
  for (std::size_t k = 0; k < fixes.size(); ++k) {
    const int day = static_cast<int>(k);
    char t[32];
    std::snprintf(t, sizeof t, "2024-%02d-%02dT06:00Z", day < 28 ? 3 : 4,
                  day < 28 ? day + 1 : day - 27);
    csv += "Vole," + std::string(t) + "," + metres(fixes[k].east) + "," + metres(fixes[k].north) +
           "\n";
  }
  s.write("fixes.csv", csv);
  const double exact = static_cast<double>(twiceArea(fixes)) / 2.0 / 1e6;  // m2
  ASSERT_GT(exact, 395.0);
  ASSERT_LT(exact, 405.0);
  struct Case {
    const char* option;
    double perUnit;  // square metres in the unit
    const char* said;
  };
  const Case cases[] = {
      {"", 1.0,
       "areas are in square metres (coordinates in centimetres with 2 implied decimals), since "
       "every animal's polygon of all fixes is below 1 ha"},
      {"--unit m2", 1.0,
       "areas are in square metres (coordinates in centimetres with 2 implied decimals), as "
       "--unit asks"},
      {"--unit ha", 1e4,
       "areas are in hectares (coordinates in centimetres with 4 implied decimals), as --unit "
       "asks"}};
  for (const auto& c : cases) {
    const std::string prep = "cd '" + s.dir().string() + "' && '" + kPrep +
                             "' --force --id animal --time time --east e --north n " + c.option +
                             " fixes.csv vole.dat vole.def > prep.out 2>&1";
    ASSERT_EQ(std::system(prep.c_str()), 0) << s.read("prep.out");
    const auto said = lines(s.read("prep.out"));
    EXPECT_NE(std::find(said.begin(), said.end(), c.said), said.end()) << c.option << "\n"
                                                                       << s.read("prep.out");
    const CmdResult r = runArgs(s,
                                "--settings vole.def --seeds 3 4 --quiet --replace "
                                "--output vole.out --report vole.rpt --fits vole.fits.csv "
                                "vole.dat");
    ASSERT_EQ(r.status, 0) << r.err;
    const double got = areaAll(s.read("vole.fits.csv")) * c.perUnit;
    EXPECT_LT(std::fabs(got / exact - 1.0), 5e-4) << c.option << ": " << got << " m2 of " << exact;
    // The report shows the index, its area and coefficients without asterisks.
    EXPECT_EQ(s.read("vole.rpt").find("**"), std::string::npos) << c.option;
  }
}

// 60 fixes spread evenly over a disc of 19.5 km: the polygon keeps growing with every fix,
// and the index passes it. Their polygon is 99 974 ha, which hectares would hold, but the
// index's coefficient A (about 104 000 ha) would print as asterisks there. In the unit
// rangeprep chooses, the report shows every index, area and coefficient, and says which
// unit they are in.
TEST_F(SmallRange, ALargeRangeFitsTheReportInTheUnitChosen) {
  if (!std::filesystem::exists(kPrep)) GTEST_SKIP() << "rangeprep is not built at " << kPrep;
  std::string csv = "animal,time,e,n\n";
  unsigned long long x = 88172645463325252ull;  // xorshift64: the same fixes everywhere
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return static_cast<double>(x >> 11) / 9007199254740992.0;
  };
  for (int k = 0; k < 60;) {
    const double u = 2.0 * next() - 1.0, v = 2.0 * next() - 1.0;
    if (u * u + v * v > 1.0) continue;
    char row[96];
    std::snprintf(row, sizeof row, "Lynx,2024-%02d-%02dT06:00Z,%.3f,%.3f\n", 1 + k / 28, 1 + k % 28,
                  500000.0 + 19500.0 * u, 5000000.0 + 19500.0 * v);
    csv += row;
    ++k;
  }
  s.write("lynx.csv", csv);
  const std::string prep = "cd '" + s.dir().string() + "' && '" + kPrep +
                           "' --id animal --time time --east e --north n lynx.csv lynx.dat "
                           "lynx.def > prep.out 2>&1";
  ASSERT_EQ(std::system(prep.c_str()), 0) << s.read("prep.out");
  const CmdResult r = runArgs(s,
                              "--settings lynx.def --seeds 3 4 --quiet --output lynx.out "
                              "--report lynx.rpt lynx.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string report = s.read("lynx.rpt");
  EXPECT_EQ(report.find('*'), std::string::npos) << report;
  const auto l = lines(report);
  EXPECT_NE(std::find(l.begin(), l.end(),
                      "0AREAS ARE IN SQUARE KILOMETRES (UNIT km2 OF THE SAVED DEFAULTS)."),
            l.end());
}

}  // namespace
}  // namespace rbtest
