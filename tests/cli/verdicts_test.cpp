// The two verdicts on tracking time at their boundaries: "95% SAMPLE SIZE ABOVE THE FIXES"
// holds from just above the number of fixes, "AREA OF ALL FIXES ABOVE THE INDEX'S INTERVAL"
// from just above the interval's upper end (not the index itself); and the command line
// says them alike in its summary lines, its fits table and its report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bootstrap/engine.hpp"
#include "cli/command.hpp"

namespace rbtest {
namespace {

TEST(Verdicts, EachHoldsFromJustAboveItsBoundary) {
  const double inf = std::numeric_limits<double>::infinity();
  rb::FitResult f;
  f.A = 100.0;
  f.HW1 = 4.0;
  struct Case {
    const char* what;
    std::optional<double> n95;
    int fixes;
    std::optional<double> areaAll;
    bool n95Above, areaAbove;
  };
  const Case cases[] = {
      {"n95 at the fixes", 20.0, 20, 90.0, false, false},
      {"n95 just above", std::nextafter(20.0, inf), 20, 90.0, true, false},
      {"n95 just below", std::nextafter(20.0, 0.0), 20, 90.0, false, false},
      {"area at the index", 12.0, 20, 100.0, false, false},
      {"area inside the interval, above the index", 12.0, 20, 102.0, false, false},
      {"area at the interval's upper end", 12.0, 20, 104.0, false, false},
      {"area just above it", 12.0, 20, std::nextafter(104.0, inf), false, true},
      {"no area of all fixes", 12.0, 20, std::nullopt, false, false},
      {"both", 30.0, 20, 105.0, true, true},
      // Without an asymptote there is no sample size at 95%: neither verdict is given.
      {"no asymptote", std::nullopt, 20, 1000.0, false, false},
  };
  for (const Case& c : cases) {
    f.n95 = c.n95;
    const rb::TrackingVerdicts v = rb::trackingVerdicts(f, c.fixes, c.areaAll);
    EXPECT_EQ(v.n95AboveFixes, c.n95Above) << c.what;
    EXPECT_EQ(v.areaAllAboveIndex, c.areaAbove) << c.what;
  }
}

// Locations spread evenly over a square of 20 by 20 (in the file's hectometres), the k-th
// at (k a mod 2001, k b mod 2001) metres from a corner, in the example's columns.
std::string lattice(int id, int n, long a, long b) {
  std::string s;
  for (long k = 0; k < n; ++k) {
    char l[64];
    std::snprintf(l, sizeof l, "%2d %2ld %2ld 26 %7ld %6ld\n", id, 1 + (k / 28) % 12, 1 + k % 28,
                  4499000 + (k * b) % 2001, 499000 + (k * a) % 2001);
    s += l;
  }
  return s;
}

// Three animals with the example's saved defaults: the first's polygon of all fixes lies
// above its index but inside the interval (no verdict), the second's above the interval,
// the third (three far corners about a cluster) would need thousands of fixes.
std::string threeAnimals() {
  std::string s = lattice(1, 60, 101, 211) + lattice(2, 100, 7919, 104729);
  const long corner[3][2] = {{-3000, -3000}, {3000, -3000}, {0, 3000}};
  for (long k = 0; k < 10; ++k) {
    const long e = k < 3 ? corner[k][0] : (k * 37) % 21 - 10;
    const long n = k < 3 ? corner[k][1] : (k * 53) % 21 - 10;
    char l[64];
    std::snprintf(l, sizeof l, " 3  1 %2ld 26 %7ld %6ld\n", 1 + k, 4500000 + n, 500000 + e);
    s += l;
  }
  return s;
}

TEST(Verdicts, TheCommandLineSaysThemAlikeInItsLinesTablesAndReport) {
  Scratch s("verdicts");
  s.copyExample("defaults.def");
  s.write("three.dat", threeAnimals());
  const CmdResult r =
      runArgs(s, "--settings defaults.def --output o.txt --report r.txt --fits f.csv three.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string n95 = "  95% SAMPLE SIZE ABOVE THE FIXES";
  const std::string area = "  AREA OF ALL FIXES ABOVE THE INDEX'S INTERVAL";
  struct Want {
    std::string fitsEnd;  // the two verdicts and the unit, before the file
    std::string lineEnd;  // of the summary line
  };
  const Want want[] = {
      {",converged,false,false,", ""},
      {",converged,false,true,", area},
      {",limit,true,false,", "  NOT CONVERGED" + n95},
  };
  const auto out = lines(r.out);
  const auto fits = lines(s.read("f.csv"));
  ASSERT_EQ(fits.size(), 4u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("ID " + std::to_string(k + 1));
    EXPECT_NE(fits[k + 1].find(want[k].fitsEnd + ",three.dat,"), std::string::npos) << fits[k + 1];
    const std::string id = "  " + std::to_string(k + 1) + "   1/ 1/26 - ";
    const auto line = std::find_if(out.begin(), out.end(),
                                   [&](const std::string& l) { return l.starts_with(id); });
    ASSERT_NE(line, out.end()) << r.out;
    // The line ends at the 95% sample size (column 79 of the line) unless a verdict follows.
    EXPECT_EQ(line->substr(std::min<std::size_t>(line->size(), 79)), want[k].lineEnd) << *line;
  }
  // The report's note, for the second animal only.
  const auto rpt = lines(s.read("r.txt"));
  std::vector<int> notes;
  int animal = 0;
  for (const auto& l : rpt) {
    if (l.find("ANIMAL ID:") != std::string::npos) ++animal;
    if (l == rb::NOTE_NOT_LEVELLED) notes.push_back(animal);
  }
  EXPECT_EQ(notes, std::vector<int>{2}) << s.read("r.txt");
}

}  // namespace
}  // namespace rbtest
