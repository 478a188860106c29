// The values of one field: ISO 8601 timestamps and decimal numbers.
#include "prep/fields.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using rb::prep::parseNumber;
using rb::prep::parseTimestamp;

TEST(Timestamp, DateIsTakenAsWritten) {
  struct Case {
    const char* text;
    std::array<int, 3> ymd;
  };
  const std::vector<Case> good = {
      {"2023-05-01", {2023, 5, 1}},
      {"2023-05-01T10:00:00Z", {2023, 5, 1}},
      {"2023-05-01 23:59", {2023, 5, 1}},
      {"  1999-12-31T23:59:59.250  ", {1999, 12, 31}},
      // The offset says where the clock was; the date stays the one written.
      {"2024-02-29T23:30:00+02:00", {2024, 2, 29}},
      {"2024-02-29T00:30-0500", {2024, 2, 29}},
      {"2000-02-29t12:00:60", {2000, 2, 29}},
      {"2021-03-01T24:00", {2021, 3, 1}},
  };
  for (const auto& c : good) {
    std::array<int, 3> ymd{};
    EXPECT_TRUE(parseTimestamp(c.text, ymd)) << c.text;
    EXPECT_EQ(ymd, c.ymd) << c.text;
  }
  const std::vector<const char*> bad = {
      "",
      "2023-5-1",
      "05/01/2023",
      "2023-13-01",
      "2023-00-10",
      "2023-02-29",
      "1900-02-29",
      "2023-04-31",
      "2023-05-01T",
      "2023-05-01T25:00",
      "2023-05-01T10:60",
      "2023-05-01T10:00:00X",
      "2023-05-01x",
      "2023-05-01T10:00+1",
      "20230501",
  };
  for (const char* t : bad) {
    std::array<int, 3> ymd{7, 7, 7};
    EXPECT_FALSE(parseTimestamp(t, ymd)) << t;
    EXPECT_EQ(ymd, (std::array<int, 3>{7, 7, 7})) << t;
  }
}

TEST(Number, DecimalNumbersOnly) {
  struct Case {
    const char* text;
    double v;
  };
  const std::vector<Case> good = {{"451234", 451234.0}, {" 451234.5 ", 451234.5},
                                  {"-105.25", -105.25}, {"+3", 3.0},
                                  {"4.5e5", 450000.0},  {".5", 0.5}};
  for (const auto& c : good) {
    double v = 0.0;
    EXPECT_TRUE(parseNumber(c.text, v)) << c.text;
    EXPECT_EQ(v, c.v) << c.text;  // exact: each is a correctly rounded decimal
  }
  for (const char* t : {"", "  ", "abc", "1,5", "12m", "inf", "nan", "1e999", "+-1", "--1"}) {
    double v = 99.0;
    EXPECT_FALSE(parseNumber(t, v)) << t;
    EXPECT_EQ(v, 99.0) << t;
  }
}

}  // namespace
