// Large location sets and the sample-size schedules through the built command: the tables
// against the output file and the report where the fields fit and asterisks where they do
// not, the capacity and the set past it, listed sizes a set cannot draw, the same files on
// one thread and many, and coordinates held to the decimals their fields write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cli/command.hpp"

namespace rbtest {
namespace {

// n fixes of animal 7 in the example's columns (centimetres, two implied decimals), spread
// over a field 5 km by 50 km so that areas of large subsamples pass the 10 columns of a
// printed area.
std::string fixes(int n, unsigned seed) {
  std::mt19937 g(seed);
  std::uniform_int_distribution<int> north(0, 5000000), east(0, 500000);
  std::string out;
  for (int k = 0; k < n; ++k) {
    char b[64];
    std::snprintf(b, sizeof b, " 7 %2d %2d 26 %7d %6d\n", 1 + k % 12, 1 + k % 28,
                  4000000 + north(g), 400000 + east(g));
    out += b;
  }
  return out;
}

// The table's rows as maps from its header's names.
std::vector<std::map<std::string, std::string>> table(const std::string& text) {
  const auto l = lines(text);
  std::vector<std::map<std::string, std::string>> rows;
  if (l.empty()) return rows;
  const auto head = csvFields(l[0]);
  for (std::size_t i = 1; i < l.size(); ++i) {
    const auto f = csvFields(l[i]);
    std::map<std::string, std::string> r;
    for (std::size_t k = 0; k < head.size() && k < f.size(); ++k) r[head[k]] = f[k];
    rows.push_back(r);
  }
  return rows;
}

// A count in 3 columns: itself, or asterisks from 1000 on.
std::string countField(long long v) {
  if (v >= 1000) return "***";
  const std::string t = std::to_string(v);
  return std::string(3 - t.size(), ' ') + t;
}

// An area in F10.2: the value to its printed precision where it fits, otherwise ten
// asterisks, never other digits. A negative value (the low end of an interval) has one
// column fewer for its digits.
void expectArea(const std::string& field, const std::string& value, const std::string& where) {
  ASSERT_EQ(field.size(), 10u) << where;
  const double v = std::strtod(value.c_str(), nullptr);
  if (v >= 9999999.995 || v <= -999999.995) {
    EXPECT_EQ(field, std::string(10, '*')) << where << ": " << value;
    return;
  }
  EXPECT_EQ(field.find('*'), std::string::npos) << where << ": " << value;
  EXPECT_NEAR(std::strtod(field.c_str(), nullptr), v, 0.005 + 1e-12 * std::fabs(v))
      << where << ": " << value;
}

class Large : public ::testing::Test {
 protected:
  Large() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    s.copyExample("defaults.def");
  }
  Scratch s;
};

const char* const kFiles =
    "--output output.txt --report report.txt --csv entries.csv --fits fits.csv";

TEST_F(Large, TwoThousandFixesAtLogSpacedSizes) {
  s.write("big.dat", fixes(2000, 1));
  s.write("few.def", defaultsWith(s, 20));
  const CmdResult r =
      runArgs(s, std::string("--settings few.def --sizes log:12 --quiet ") + kFiles + " big.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto out = lines(s.read("output.txt"));
  const auto entries = table(s.read("entries.csv"));
  // 12 sizes from 3 to 1999, then all 2000 locations
  ASSERT_EQ(out.size(), 13u);
  ASSERT_EQ(entries.size(), out.size());
  EXPECT_EQ(entries.front().at("sample_size"), "3");
  EXPECT_EQ(entries[11].at("sample_size"), "1999");
  EXPECT_EQ(entries.back().at("sample_size"), "2000");
  int overflowing = 0, fitting = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::string where = "row " + std::to_string(i + 1);
    const auto& e = entries[i];
    const std::string& o = out[i];
    ASSERT_EQ(o.size(), 90u) << o;
    EXPECT_EQ(e.at("fixes"), "2000") << where;
    EXPECT_EQ(o.substr(23, 3), "***") << where;  // TOT
    const long long sam = std::stoll(e.at("sample_size"));
    if (i > 0) {
      EXPECT_GT(sam, std::stoll(entries[i - 1].at("sample_size"))) << where;
    }
    EXPECT_EQ(o.substr(27, 3), countField(sam)) << where;  // SAM
    const char* const cols[] = {"estimate", "std_err", "x_low", "x_high", "y_low", "y_high"};
    for (int k = 0; k < 6; ++k) {
      expectArea(o.substr(30 + 10 * static_cast<std::size_t>(k), 10), e.at(cols[k]),
                 where + " " + cols[k]);
      (o[30 + 10 * static_cast<std::size_t>(k)] == '*' ? overflowing : fitting) += 1;
    }
  }
  // Both kinds of field occur, so both rules were checked.
  EXPECT_GT(overflowing, 0);
  EXPECT_GT(fitting, 0);
  // The report's entries hold the output file's fields, in the report's own places.
  const auto rpt = lines(s.read("report.txt"));
  std::size_t row = 0;
  for (std::size_t i = 0; i + 1 < rpt.size() && row < out.size(); ++i) {
    if (rpt[i].size() != 80 || rpt[i].substr(61, 9) != " <= X <= ") continue;
    const std::string& o = out[row++];
    EXPECT_EQ(rpt[i].substr(1, 60), o.substr(0, 60)) << rpt[i];
    EXPECT_EQ(rpt[i].substr(70, 10), o.substr(60, 10)) << rpt[i];
    EXPECT_EQ(rpt[i + 1].substr(51, 10), o.substr(70, 10)) << rpt[i + 1];
    EXPECT_EQ(rpt[i + 1].substr(70, 10), o.substr(80, 10)) << rpt[i + 1];
  }
  EXPECT_EQ(row, out.size());
  const auto fits = table(s.read("fits.csv"));
  ASSERT_EQ(fits.size(), 1u);
  EXPECT_EQ(fits[0].at("fixes"), "2000");
  EXPECT_EQ(fits[0].at("area_all"), entries.back().at("estimate"));
}

TEST_F(Large, ASetAtTheCapacityIsEstimatedAndOneMoreIsRefused) {
  s.write("few.def", defaultsWith(s, 4));
  s.write("full.dat", fixes(100000, 2));
  const CmdResult full =
      runArgs(s, std::string("--settings few.def --sizes 3,10 --quiet ") + kFiles + " full.dat");
  ASSERT_EQ(full.status, 0) << full.err;
  const auto entries = table(s.read("entries.csv"));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[1].at("sample_size"), "10");
  EXPECT_EQ(entries.back().at("sample_size"), "100000");
  for (const auto& e : entries) EXPECT_EQ(e.at("fixes"), "100000");

  // New files: a replaced report would keep the earlier run's content, since this run never
  // reaches a set to write.
  for (const char* f : {"output.txt", "report.txt", "entries.csv", "fits.csv"})
    std::filesystem::remove(s / f);
  s.write("over.dat", fixes(100001, 2));
  const CmdResult over =
      runArgs(s, std::string("--settings few.def --sizes 3,10 --quiet ") + kFiles + " over.dat");
  EXPECT_EQ(over.status, 1);
  const auto err = lines(over.err);
  const std::string last = lines(s.read("over.dat")).back();
  for (const std::string& want :
       {std::string("EXCEEDING CURRENT MAXIMUM NUMBER OF POINTS:     100000"),
        std::string("ANIMAL ID 7 HAS MORE LOCATIONS IN A ROW THAN ONE SET HOLDS;"),
        std::string("THE FIRST TOO MANY IS LINE 100001 OF THE INPUT FILE:"), last}) {
    EXPECT_NE(std::find(err.begin(), err.end(), want), err.end()) << want << "\n" << over.err;
    EXPECT_NE(s.read("report.txt").find(want), std::string::npos) << want;
  }
}

TEST_F(Large, ListedSizesASetCannotDrawAreLeftOutWithOneWarning) {
  s.copyExample("locations.dat");  // sets of 72, 48 and 36 fixes
  s.write("few.def", defaultsWith(s, 30));
  const CmdResult r = runArgs(
      s, std::string("--settings few.def --sizes 60,3,40,10 --quiet ") + kFiles + " locations.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "rangeboot: warning: --sizes: 1 of the sizes listed is not from 3 to 47 and left out "
            "for ID 2 (48 locations); every set leaves out those outside 3 to its locations - 1\n");
  std::map<std::string, std::vector<std::string>> sizes;
  for (const auto& e : table(s.read("entries.csv")))
    sizes[e.at("id")].push_back(e.at("sample_size"));
  EXPECT_EQ(sizes["1"], (std::vector<std::string>{"3", "10", "40", "60", "72"}));
  EXPECT_EQ(sizes["2"], (std::vector<std::string>{"3", "10", "40", "48"}));
  EXPECT_EQ(sizes["3"], (std::vector<std::string>{"3", "10", "36"}));
}

TEST_F(Large, OneThreadAndManyWriteTheSameFilesForBigSetsAndEverySchedule) {
  s.write("big.dat", fixes(1500, 3) + fixes(700, 4));
  s.write("few.def", defaultsWith(s, 40, 5, 97));
  for (const std::string sizes : {"", "--sizes log:9 ", "--sizes 3,4,5,200,699,1200,1499 "}) {
    SCOPED_TRACE(sizes);
    std::map<int, std::vector<std::string>> files;
    for (int threads : {1, 4}) {
      const CmdResult r =
          runArgs(s, "--settings few.def --replace --quiet --threads " + std::to_string(threads) +
                         " " + sizes + kFiles + " big.dat");
      ASSERT_EQ(r.status, 0) << r.err;
      for (const char* f : {"output.txt", "entries.csv", "fits.csv"})
        files[threads].push_back(s.read(f));
      files[threads].push_back(mask(s.read("report.txt")));
    }
    EXPECT_FALSE(files[1][0].empty());
    for (std::size_t k = 0; k < files[1].size(); ++k) EXPECT_EQ(files[1][k], files[4][k]) << k;
  }
}

// 40 fixes within 15 m of (4 512 345.3 N, 511 234.7 E), in metres with one implied decimal.
// The exact area of their polygon is 669.56 m^2; read in single precision it came out as
// 668.29.
TEST_F(Large, SmallRangesKeepTheirWrittenDecimals) {
  const int offsets[40][2] = {
      {-144, -33}, {1, -88},   {46, 63},    {-24, -146}, {-78, 11}, {-28, 145}, {-52, -5},
      {123, 82},   {146, 23},  {-120, 87},  {61, 60},    {-70, 46}, {-76, 40},  {23, -146},
      {1, 66},     {82, -123}, {35, 144},   {-26, 7},    {-22, 43}, {126, -78}, {-83, -123},
      {58, -48},   {-18, -62}, {-126, -77}, {37, -76},   {80, 125}, {-145, 30}, {41, 8},
      {7, -83},    {-86, 120}, {-69, -43},  {144, -35},  {-7, 49},  {-39, -77}, {-74, 48},
      {42, -66},   {-86, 29},  {47, 49},    {74, -54},   {-64, 38}};
  std::string data;
  for (int k = 0; k < 40; ++k) {
    char b[64];
    std::snprintf(b, sizeof b, " 5  6 %2d 26 %8d %7d\n", 1 + k % 28, 45123453 + offsets[k][0],
                  5112347 + offsets[k][1]);
    data += b;
  }
  s.write("mammal.dat", data);
  auto d = lines(defaultsWith(s, 10));
  d[5] = "(T 1,I2,T 4,I2,T 7,I2,T10,I2,T13,F8.1,T22,F7.1)";
  d[5].resize(60, ' ');
  d[10] = " 13 20  1";
  d[11] = " 22 28  1";
  s.write("metres.def", joinLines(d));
  const CmdResult r =
      runArgs(s, std::string("--settings metres.def --quiet ") + kFiles + " mammal.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto out = lines(s.read("output.txt"));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().substr(27, 13), " 40    669.56");
  const auto fits = table(s.read("fits.csv"));
  ASSERT_EQ(fits.size(), 1u);
  EXPECT_NEAR(std::strtod(fits[0].at("area_all").c_str(), nullptr), 669.56, 1e-9);
}

}  // namespace
}  // namespace rbtest

namespace rbtest {
namespace {

// --draw streams draws the sets of up to 500 fixes by per-sample streams too: other files
// for such a set than without it, the same ones on one thread and many, and no change to
// a larger set, which is drawn so anyway; --draw urand is the default spelt out.
TEST_F(Large, DrawStreamsChangesOnlyTheSmallSetsAndKeepsEveryThreadCountAlike) {
  s.write("small.dat", fixes(300, 5));
  s.write("big.dat", fixes(900, 6));
  s.write("few.def", defaultsWith(s, 30, 3, 37));
  std::map<std::string, std::string> out;
  for (const char* file : {"small.dat", "big.dat"}) {
    for (const char* draw : {"", "--draw urand ", "--draw streams "}) {
      for (const char* threads : {"1", "4"}) {
        const std::string key = std::string(file) + " " + draw + threads;
        const CmdResult r = runArgs(s, std::string("--settings few.def --seeds 11 22 --replace "
                                                   "--quiet --threads ") +
                                           threads + " " + draw + kFiles + " " + file);
        ASSERT_EQ(r.status, 0) << key << ": " << r.err;
        out[key] = s.read("output.txt") + s.read("entries.csv");
      }
    }
  }
  EXPECT_NE(out["small.dat 1"], out["small.dat --draw streams 1"]);
  EXPECT_EQ(out["small.dat 1"], out["small.dat --draw urand 1"]);
  EXPECT_EQ(out["big.dat 1"], out["big.dat --draw streams 1"]);
  for (const char* file : {"small.dat ", "big.dat "})
    for (const char* draw : {"", "--draw urand ", "--draw streams "})
      EXPECT_EQ(out[std::string(file) + draw + "1"], out[std::string(file) + draw + "4"])
          << file << draw;
}

}  // namespace
}  // namespace rbtest
