/*
 * Turns the text of a CSV field or option into numbers, moments and durations, and converts
 * between calendar dates and day counts. The timestamp readers move one shared position through
 * the text: stamp takes the date, checks that it exists, then hands the position to timeOfDay,
 * which must use up the rest. Arithmetic starts after these checks, since the month indexes a
 * table. Results are stored once the whole text has been accepted, so a refused value leaves the
 * caller's number, stamp or duration as it was.
 */
#include "prep/fields.hpp"

#include <charconv>
#include <cmath>

namespace rb::prep {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Exactly n digits at s[pos...]; advances pos.
bool digits(std::string_view s, std::size_t& pos, int n, int& v) {
  // The length is checked first, so a short text is refused without reading past its end. After a
  // failure pos may already have moved and v may hold part of a number, so callers give up rather
  // than try another form.
  if (pos + static_cast<std::size_t>(n) > s.size()) return false;
  v = 0;
  for (int k = 0; k < n; ++k) {
    const char c = s[pos++];
    if (!isDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

// A mismatch leaves pos where it was, which lets callers try alternatives in turn, such as 'T',
// 't' and a blank.
bool take(std::string_view s, std::size_t& pos, char c) {
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// The month must be 1 to 12, as it indexes the table. February has 29 days in 2000 but 28 in 1900.
int daysIn(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

struct Clock {
  int h = 0, m = 0, sec = 0;
  long micros = 0;     // the fraction of the second, cut to microseconds
  int offsetMin = 0;   // east of UTC positive
  bool zoned = false;  // Z or an offset was written
};

// "hh:mm[:ss[.fff]]" and an optional offset, to the end of the text.
bool timeOfDay(std::string_view s, std::size_t pos, Clock& c) {
  if (!digits(s, pos, 2, c.h) || !take(s, pos, ':') || !digits(s, pos, 2, c.m)) return false;
  if (take(s, pos, ':')) {
    if (!digits(s, pos, 2, c.sec)) return false;
    if (take(s, pos, '.') || take(s, pos, ',')) {
      const std::size_t from = pos;
      // The first digit is worth 100000 microseconds, so ".25" gives 200000 + 50000 = 250000. From
      // the seventh digit on the scale is 0: the digits are still read but add nothing.
      long scale = 100000;
      for (; pos < s.size() && isDigit(s[pos]); ++pos, scale /= 10)
        c.micros += scale * (s[pos] - '0');
      if (pos == from) return false;
    }
  }
  // 24:00 is the end of the day it belongs to; 60 seconds is a leap second.
  const bool valid = (c.h < 24 && c.m < 60 && c.sec <= 60) ||
                     (c.h == 24 && c.m == 0 && c.sec == 0 && c.micros == 0);
  if (!valid) return false;
  if (pos == s.size()) return true;
  if (take(s, pos, 'Z') || take(s, pos, 'z')) {
    c.zoned = true;
    return pos == s.size();
  }
  const bool east = take(s, pos, '+');
  if (!east && !take(s, pos, '-')) return false;
  int oh = 0, om = 0;
  if (!digits(s, pos, 2, oh)) return false;
  // The minutes and their colon are optional, so "+02", "+0200" and "+02:00" are equal; "+02:"
  // fails for want of digits.
  if (pos < s.size()) {
    take(s, pos, ':');
    if (!digits(s, pos, 2, om)) return false;
  }
  if (pos != s.size() || om >= 60) return false;
  // The world's clocks run from 12 hours behind UTC (Baker Island) to 14 ahead (Line Islands).
  const int minutes = oh * 60 + om;
  if (minutes > (east ? 14 * 60 : 12 * 60)) return false;
  c.offsetMin = east ? minutes : -minutes;
  c.zoned = true;
  return true;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long daysFromCivil(int y, int m, int d) {
  // The year is counted from March, which puts the leap day at its end, so the month lengths
  // before it follow one formula. 1970-01-01 becomes year 1969, day 306: era 4, yoe 369, doe
  // 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool stamp(std::string_view s, Stamp& st) {
  s = trim(s);
  std::size_t pos = 0;
  int y = 0, m = 0, d = 0;
  if (!digits(s, pos, 4, y) || !take(s, pos, '-') || !digits(s, pos, 2, m) || !take(s, pos, '-') ||
      !digits(s, pos, 2, d))
    return false;
  if (m < 1 || m > 12 || d < 1 || d > daysIn(y, m)) return false;
  Clock c;
  const bool timed = pos < s.size();
  if (timed) {
    if (!take(s, pos, 'T') && !take(s, pos, 't') && !take(s, pos, ' ')) return false;
    if (!timeOfDay(s, pos, c)) return false;
  }
  // Seconds of 60 and an hour of 24 simply carry over here: 23:59:60 and 24:00 both give the next
  // day's midnight, while ymd keeps the date as written.
  const long long seconds =
      daysFromCivil(y, m, d) * 86400LL + c.h * 3600LL + c.m * 60LL + c.sec - c.offsetMin * 60LL;
  st.ymd = {y, m, d};
  st.at = seconds * 1000000LL + c.micros;
  st.timed = timed;
  st.local = seconds + c.offsetMin * 60LL;
  st.zoned = c.zoned;
  st.offsetMin = c.offsetMin;
  return true;
}

// The date of a count of days from 1970-01-01 (the inverse of daysFromCivil).
std::array<int, 3> civilFromDays(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // The corrections take out the leap days before dividing by 365, so the last day of a leap year
  // does not spill into the next. For z = 0 on entry, doe is 135080 and (135080 - 92 + 3 - 0) /
  // 365 gives 369.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, so 10 and 11 are January and February of the next calendar year.
  const long long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

}  // namespace

long long civilDay(int year, int month, int day) {
  return daysFromCivil(year, month, day);
}

std::array<int, 3> fixDate(const Stamp& st, int dayStart) {
  // With a day start of 12, a fix at 08:00 on 2 May moves back to 20:00 on 1 May and is dated 1
  // May.
  if (!st.timed || dayStart == 0) return st.ymd;
  const long long t = st.local - dayStart * 3600LL;
  // Division truncates toward zero, so times before 1970 are rounded down by hand: t = -1 gives
  // day -1, not day 0.
  return civilFromDays(t >= 0 ? t / 86400 : -((-t + 86399) / 86400));
}

bool parseNumber(std::string_view s, double& v) {
  s = trim(s);
  if (!s.empty() && s[0] == '+') {
    // from_chars accepts no leading plus, so it is removed; without the next test "+-5" would then
    // read as -5.
    s.remove_prefix(1);
    if (!s.empty() && s[0] == '-') return false;
  }
  if (s.empty()) return false;
  // from_chars would take "inf" and "nan"; only digits, a point and an exponent belong here.
  for (char c : s)
    if (!isDigit(c) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') return false;
  double d = 0.0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  // Reading must reach the end: "1.2.3" stops at the second point and is refused, as is "1e999",
  // which is out of range.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(d)) return false;
  v = d;
  return true;
}

bool parseTimestamp(std::string_view s, std::array<int, 3>& ymd) {
  Stamp st;
  if (!stamp(s, st)) return false;
  ymd = st.ymd;
  return true;
}

bool parseStamp(std::string_view s, Stamp& st) {
  return stamp(s, st);
}

std::array<int, 3> dateAt(long long at, int offsetMin) {
  // Days since 1970-01-01 at that offset, rounded down; then the civil date (the inverse of
  // daysFromCivil).
  const long long micros = at + offsetMin * 60LL * 1000000LL;
  long long z = micros / 86400000000LL;
  // One microsecond before 1970 divides to 0 with a negative remainder; the step down makes it
  // 1969-12-31.
  if (micros % 86400000000LL < 0) --z;
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
  return {y, m, d};
}

bool parseDuration(std::string_view s, long long& seconds, std::string& why) {
  const std::string text(s);
  s = trim(s);
  static constexpr struct {
    const char* unit;
    long long seconds;
  } kUnits[] = {{"d", 86400}, {"h", 3600}, {"min", 60}, {"s", 1}};
  long long total = 0;
  std::size_t next = 0;  // the first unit still allowed: largest first, each once
  std::size_t pos = 0;
  if (s.empty()) {
    why = "--every needs a duration such as 30min, 4h, 1d or 1h30min";
    return false;
  }
  while (pos < s.size()) {
    const std::size_t from = pos;
    long long n = 0;
    // Digits past the bound only make the number larger: it is too large, not unitless.
    for (; pos < s.size() && isDigit(s[pos]); ++pos)
      n = n < 1000000000LL ? n * 10 + (s[pos] - '0') : n;
    if (pos == from) {
      why =
          "--every wants whole numbers with units d, h, min or s (30min, 4h, 1d, 1h30min), "
          "not '" +
          text + "'";
      return false;
    }
    if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
      why = "--every takes whole numbers: write 1h30min rather than 1.5h, not '" + text + "'";
      return false;
    }
    const std::size_t u = pos;
    while (pos < s.size() && !isDigit(s[pos])) ++pos;
    const std::string_view unit = s.substr(u, pos - u);
    // The search starts after the last unit used, which enforces the order: in "1h30min" h sets
    // next to 2 and min is found there, but a following d or h is not.
    std::size_t k = next;
    while (k < 4 && unit != kUnits[k].unit) ++k;
    if (k == 4) {
      // A second search over the whole table tells a known unit in the wrong place from an unknown
      // one.
      std::size_t any = 0;
      while (any < 4 && unit != kUnits[any].unit) ++any;
      if (unit.empty())
        why = "--every needs a unit after each number (d, h, min or s), not '" + text + "'";
      else if (unit == "m")
        why = "--every: 'm' could be minutes or months; write min for minutes, not '" + text + "'";
      else if (any < 4)
        why =
            "--every: give the units largest first, each once (1d12h, 1h30min), not '" + text + "'";
      else
        why = "--every: unknown unit '" + std::string(unit) + "'; use d, h, min or s";
      return false;
    }
    // The sum cannot overflow before the check below: n stays under 10^10, and the earlier total
    // is within the bound.
    total += n * kUnits[k].seconds;
    // A hundred years: beyond any tracking period, and far from overflowing microseconds.
    if (n >= 1000000000LL || total > 36500LL * 86400LL) {
      why = "--every: '" + text + "' is longer than any tracking period";
      return false;
    }
    next = k + 1;
  }
  if (total == 0) {
    why = "--every wants a duration above zero, not '" + text + "'";
    return false;
  }
  seconds = total;
  return true;
}

}  // namespace rb::prep
