// Expected records written from the report layouts, and readers of the two result files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace rbtest {

// The result is exactly n characters: longer text is cut and shorter text is filled with blanks,
// so pad("ab", 4) is "ab" and two blanks.
inline std::string pad(const std::string& s, std::size_t n) {
  std::string r = s.substr(0, n);
  r.resize(n, ' ');
  return r;
}

// The first character of each record is carriage control: '1' starts a page, '0' skips a line and
// a blank moves to the next line. The stamps are the marks that mask() puts in, so the report must
// be masked before it is compared.
inline std::vector<std::string> runHeader(const std::string& in, const std::string& out) {
  return {"1ESTIMATE OF HOME RANGE AREA MM-DD-YY  HH:MM:SS  ", "0INPUT FILE:  " + pad(in, 80),
          "0OUTPUT FILE: " + pad(out, 80), ""};
}

// `id2` is the id as printed, two characters wide, such as " 1". Callers move on by four records
// after this block.
inline std::vector<std::string> setTitle(const std::string& in, const std::string& out,
                                         const std::string& id2) {
  return {"1ESTIMATION OF HOME RANGE AREA WITH BOOTSTRAPPING MM-DD-YY  HH:MM:SS  ",
          "0  INPUT FILE:  " + pad(in, 80), "   OUTPUT FILE: " + pad(out, 80),
          "   ANIMAL ID: " + id2};
}

// The second record serves the by-date test as the mark by which table headers are counted, so it
// must not occur elsewhere in the report.
inline std::vector<std::string> tableHeader() {
  return {"0" + std::string(52, ' ') + "         95% CONF. INT.",
          "                       NO. POINTS    HOME RANGE AREA    X=NORMAL, Y=PERCENTILE",
          " ID     FROM - TO       TOT  SAM    ESTIMATE  STD ERR        (SEE NOTE BELOW)", ""};
}

inline std::vector<std::string> intervalNotes() {
  return {"0NOTE:  CONFIDENCE INTERVALS BASED ON ",
          "          X)  NORMAL DISTRIBUTION USING \"CRITICAL VALUE\"",
          "          Y)  PERCENTILE METHOD WHICH EXCLUDES THE LOWER",
          "              2.5% AND UPPER 2.5% OF THE ESTIMATED AREAS",
          "              COMPUTED ABOVE"};
}

// The list of the nine settings as the menu shows it, for the example's saved defaults.
inline std::vector<std::string> exampleSettings(const std::string& minpts = " 10",
                                                const std::string& bydate = "NO") {
  // `minpts` is appended directly after the colon and so must bring its own leading blank, as "
  // 10" does.
  return {"0",
          "0",
          "0",
          "0",
          "0  1) MINIMUM SAMPLE SIZE (NUMBER OF LOCATIONS) FOR INCLUSION:" + minpts,
          "   2) INITIAL SAMPLE SIZE TO DRAW:  3",
          "      INCREMENT OF SAMPLE SIZE BETWEEN DRAWS:   1",
          "   3) NUMBER OF BOOTSTRAP SAMPLES TO BE DRAWN: 1000",
          "   4) ESTIMATE COMPUTED BY DATE: " + bydate,
          "   5) RANDOM NUMBER GENERATOR SEEDS:  1234  5678",
          "   6) INPUT FORMAT: ",
          "      ANIMAL ID NUMBER      COL   1-  2",
          "      MONTH                       4-  5",
          "      DAY                         7-  8",
          "      YEAR                       10- 11",
          "      UTM NORTH COORDINATE       13- 19 (DIGITS AFTER IMPLIED DECIMAL:   2)",
          "      UTM EAST COORDINATE        21- 26 (DIGITS AFTER IMPLIED DECIMAL:   2)",
          "   7) \"CRITICAL VALUE\" FOR COMPUTING CONFIDENCE INTERVAL:    2.0",
          "   8) MAXIMUM NUMBER OF REGRESSION ITERATIONS FOR CONVERGENCE:   100",
          "   9) START REGRESSION WITH USER SPECIFIED VALUES? N"};
}

// One results-table entry or output-file row, as numbers.
struct Row {
  // Both texts keep their blanks, so ids compare as " 1" and not "1". A record of the wrong width
  // leaves the row at these defaults.
  std::string id, pertxt;
  int npts = 0, samsiz = 0;
  std::array<double, 6> v{};  // estimate, std err, normal lo/hi, percentile lo/hi
};

// A number too wide for its field is printed as asterisks, which strtod would quietly turn into 0,
// so they are reported first. Leading blanks and forms such as ".00" are read as they stand.
inline double num(const std::string& s) {
  EXPECT_EQ(s.find('*'), std::string::npos) << "field overflow: " << s;
  return std::strtod(s.c_str(), nullptr);
}

// A 90-column output-file row.
inline Row parseOutRow(const std::string& l) {
  // The width is 30 characters of labels and counts plus six fields of 10. The expectation does
  // not stop the function, so the return below keeps substr from throwing on a short row.
  EXPECT_EQ(l.size(), 90u) << l;
  Row r;
  if (l.size() < 90) return r;
  EXPECT_EQ(l[2], ' ');
  EXPECT_EQ(l[22], ' ');
  EXPECT_EQ(l[26], ' ');
  r.id = l.substr(0, 2);
  r.pertxt = l.substr(3, 19);
  r.npts = std::atoi(l.substr(23, 3).c_str());
  r.samsiz = std::atoi(l.substr(27, 3).c_str());
  for (int k = 0; k < 6; ++k) r.v[k] = num(l.substr(30 + 10 * k, 10));
  return r;
}

// A results-table entry: its two records.
inline Row parseEntry(const std::string& a, const std::string& b) {
  Row r;
  EXPECT_EQ(a.size(), 80u) << a;
  EXPECT_EQ(b.size(), 80u) << b;
  if (a.size() < 80 || b.size() < 80) return r;
  EXPECT_EQ(a[0], ' ');
  EXPECT_EQ(a.substr(61, 9), " <= X <= ");
  EXPECT_EQ(b.substr(0, 51), std::string(51, ' '));
  EXPECT_EQ(b.substr(61, 9), " <= Y <= ");
  r.id = a.substr(1, 2);
  r.pertxt = a.substr(4, 19);
  r.npts = std::atoi(a.substr(24, 3).c_str());
  r.samsiz = std::atoi(a.substr(28, 3).c_str());
  // The first record holds the estimate, the standard error and the normal limits, the second the
  // percentile limits. Upper limits start at 70, after the nine characters of " <= X <= " at 61.
  r.v[0] = num(a.substr(31, 10));
  r.v[1] = num(a.substr(41, 10));
  r.v[2] = num(a.substr(51, 10));
  r.v[3] = num(a.substr(70, 10));
  r.v[4] = num(b.substr(51, 10));
  r.v[5] = num(b.substr(70, 10));
  return r;
}

// Hull area by the monotone chain, independent of the program's polygon routine.
inline double hullArea(std::vector<std::array<double, 2>> p) {
  // The chain needs its points in order of the first coordinate, then the second. Sorting also
  // brings equal points together, which unique needs to drop them all.
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
  if (p.size() < 3) return 0.0;
  // Positive for a left turn from o through a to b. The loops drop the middle point at zero or
  // less, so points along a straight edge go too.
  auto cross = [](const auto& o, const auto& a, const auto& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  };
  // Each of the two passes adds at most one entry per point, so twice the number of points is
  // enough.
  std::vector<std::array<double, 2>> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The way back starts at the last point but one, since the last already ends the first chain.
  // The bound t keeps that chain from being taken apart.
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  // The chain ends on its starting point, so the sum closes by itself. The unit square gives terms
  // 0, 1, 1, 0, and half their sum is the area 1.
  double a = 0;
  for (std::size_t i = 0; i + 1 < k; ++i) a += h[i][0] * h[i + 1][1] - h[i + 1][0] * h[i][1];
  return std::fabs(a) / 2;
}

}  // namespace rbtest
