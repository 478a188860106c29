// Locations on one line: their polygons have areas of rounding alone, and no curve is fitted
// through them; a thin set that is not on a line is fitted as ever.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/command.hpp"

namespace rbtest {
namespace {

TEST(Collinear, LocationsOnOneLineGetTheNoteNotAFit) {
  Scratch s("collinear");
  s.copyExample("defaults.def");
  // Animal 1: 30 fixes on one line, metres apart; animal 2 the same with every other fix
  // one metre off the line, a thin polygon of about 0.4 ha.
  std::string locs;
  for (int a = 1; a <= 2; ++a)
    for (int k = 0; k < 30; ++k) {
      char line[64];
      const int off = a == 2 && k % 2 == 1 ? 100 : 0;
      std::snprintf(line, sizeof line, "%2d  6 %2d 26 %7d %6d\n", a, 1 + k % 28,
                    4500000 + 137 * k + off, 500000 + 291 * k);
      locs += line;
    }
  s.write("locations.dat", locs);
  const CmdResult r = runArgs(s,
                              "--settings defaults.def --output o.txt --report r.txt --fits "
                              "f.csv --quiet locations.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string fits = s.read("f.csv");
  const auto row2 = fits.find("\n2,");
  ASSERT_NE(row2, std::string::npos) << fits;
  EXPECT_NE(fits.substr(0, row2).find(",\"skipped: ALL LOCATIONS LIE ON ONE LINE: THEIR AREAS "
                                      "ARE ROUNDING, THE CURVE IS NOT FITTED\","),
            std::string::npos)
      << fits;
  EXPECT_NE(fits.substr(row2).find(",converged,"), std::string::npos) << fits;
  EXPECT_NE(
      s.read("r.txt").find(
          "0ALL LOCATIONS LIE ON ONE LINE: THEIR AREAS ARE ROUNDING, THE CURVE IS NOT FITTED"),
      std::string::npos);
}

}  // namespace
}  // namespace rbtest
