// The values of one field: ISO 8601 timestamps and decimal numbers.
#include "prep/fields.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using rb::prep::parseDuration;
using rb::prep::parseNumber;
using rb::prep::parseStamp;
using rb::prep::parseTimestamp;
using rb::prep::Stamp;

// The year, month and day come from the digits as written, and neither the clock time nor the
// offset may shift them. So 2021-03-01T24:00 stays 1 March although that moment is midnight at the
// start of 2 March. Second 60, a lower-case t, a space for the T and surrounding blanks are
// accepted too.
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
  // The calendar is checked as well as the shape: 1900 is divisible by 100 but not by 400, so it
  // has no 29 February, while 2000 in the list above has one. A T with no time after it, or an
  // offset of one digit, refuses the whole text rather than falling back to the date.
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
    // No month has the number 7 in these texts, so a parser that stored some parts before failing
    // would show up here; on failure the caller's date must stay untouched.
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
  // The whole text must be one finite number: 12m has a tail, 1,5 a decimal comma, and 1e999 is
  // beyond the range of a double. The words inf and nan are refused although the C library's
  // strtod reads them.
  for (const char* t : {"", "  ", "abc", "1,5", "12m", "inf", "nan", "1e999", "+-1", "--1"}) {
    double v = 99.0;
    EXPECT_FALSE(parseNumber(t, v)) << t;
    EXPECT_EQ(v, 99.0) << t;
  }
}

// Moments in microseconds from 1970-01-01T00:00Z: the written time less its offset. The
// world's clocks run from -12:00 to +14:00; one minute beyond either is not a time.
TEST(Timestamp, MomentsAcrossTheRangeOfOffsets) {
  // The LL suffixes matter, since a day is 86,400,000,000 microseconds, which does not fit in 32
  // bits.
  constexpr long long kDay = 86400LL * 1000000LL, kHour = 3600LL * 1000000LL;
  // 56 years of 365 days are 20440, and the 14 leap days from 1972 to 2024 make 20454.
  constexpr long long k2026 = 20454LL * kDay;  // 2026-01-01T00:00Z
  struct Case {
    const char* text;
    std::array<int, 3> ymd;
    long long at;
  };
  // The date and the moment can fall on different days: midnight on 2 January at +14:00 is 10:00Z
  // on 1 January, hence 10 hours past k2026, while ymd still says the 2nd. Moments before 1970 are
  // negative.
  const std::vector<Case> good = {
      {"1970-01-01", {1970, 1, 1}, 0},
      {"1969-12-31T23:59:59Z", {1969, 12, 31}, -1000000},
      {"2026-01-01T00:00Z", {2026, 1, 1}, k2026},
      {"2026-01-01T14:00+14:00", {2026, 1, 1}, k2026},
      {"2026-01-01T13:00+13:00", {2026, 1, 1}, k2026},
      {"2026-01-02T00:00+14:00", {2026, 1, 2}, k2026 + 10 * kHour},
      {"2026-01-01T00:00+1400", {2026, 1, 1}, k2026 - 14 * kHour},
      {"2026-01-01T00:00+14", {2026, 1, 1}, k2026 - 14 * kHour},
      {"2025-12-31T12:00-12:00", {2025, 12, 31}, k2026},
      {"2026-01-01T05:45+05:45", {2026, 1, 1}, k2026},
      {"2026-01-01T00:00-00:00", {2026, 1, 1}, k2026},
      {"2025-12-31T24:00", {2025, 12, 31}, k2026},
      {"2026-01-01T00:00:00.25Z", {2026, 1, 1}, k2026 + 250000},
      {"2026-01-01T00:00:00.1234567Z", {2026, 1, 1}, k2026 + 123456},  // cut to microseconds
      {"2024-02-29T12:00Z", {2024, 2, 29}, (19782LL) * kDay + 12 * kHour},
  };
  for (const auto& c : good) {
    Stamp st;
    EXPECT_TRUE(parseStamp(c.text, st)) << c.text;
    EXPECT_EQ(st.ymd, c.ymd) << c.text;
    EXPECT_EQ(st.at, c.at) << c.text;
  }
  // Offset minutes stop at 59 even where the hours are in range, and hour 24 is valid only as
  // exactly 24:00.
  for (const char* t :
       {"2026-01-01T00:00+14:01", "2026-01-01T00:00+15:00", "2026-01-01T00:00-12:01",
        "2026-01-01T00:00-13:00", "2026-01-01T00:00+05:60", "2026-01-01T24:00:01"}) {
    Stamp st;
    EXPECT_FALSE(parseStamp(t, st)) << t;
  }
}

TEST(Duration, UnitsLargestFirst) {
  struct Case {
    const char* text;
    long long seconds;
  };
  // The result is the sum of the parts in seconds: 1d1h1min1s is 86400 + 3600 + 60 + 1 = 90061.
  // The longest duration accepted here, 36500 days, is 3,153,600,000 seconds, more than a signed
  // 32-bit integer holds.
  for (const auto& c : std::vector<Case>{{"30min", 1800},
                                         {"4h", 14400},
                                         {"1d", 86400},
                                         {"1h30min", 5400},
                                         {"1d12h", 129600},
                                         {"90s", 90},
                                         {" 2h ", 7200},
                                         {"1d1h1min1s", 90061},
                                         {"36500d", 36500LL * 86400}}) {
    long long v = 0;
    std::string why;
    EXPECT_TRUE(parseDuration(c.text, v, why)) << c.text << ": " << why;
    EXPECT_EQ(v, c.seconds) << c.text;
  }
  // The upper limit applies to the total, whatever the unit: 876025h is 36501 days and 1 hour, so
  // it fails as 36501d does. Zero, repeated units and units out of order are refused too.
  for (const char* t : {"", "30", "30m", "1.5h", "30min4h", "1h1h", "0min", "2w", "h", "-1h",
                        "99999999999d", "36501d", "876025h"}) {
    long long v = 7;
    std::string why;
    EXPECT_FALSE(parseDuration(t, v, why)) << t;
    EXPECT_EQ(v, 7) << t;
    // A refusal must come with a reason, because rangeprep prints one to the user for a bad
    // --every.
    EXPECT_FALSE(why.empty()) << t;
  }
}

}  // namespace
