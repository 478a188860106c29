// Reading the values of one CSV field: numbers and ISO 8601 timestamps.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/text.hpp"

namespace rb::prep {

// trim (the text without surrounding blanks and tabs) is the program's, console/text.hpp.
using rb::trim;

// A decimal number with optional sign, decimals and exponent, blanks around it allowed.
// Infinities, NaN, decimal commas and trailing text are refused.
bool parseNumber(std::string_view s, double& v);

// The calendar date of an ISO 8601 timestamp: "YYYY-MM-DD", optionally followed by "T" or
// a blank and a time of day "hh:mm[:ss[.fff]]" with an optional "Z" or "+hh[:mm]"/"-hh[:mm]"
// offset. The date is taken as written; an offset does not move it. `ymd` is year, month,
// day; false for anything else, or a date or time that does not exist.
bool parseTimestamp(std::string_view s, std::array<int, 3>& ymd);

// A timestamp as a moment and as a date. `at` counts microseconds (a finer fraction is cut)
// from 1970-01-01T00:00 UTC: the time written less its offset; a time without an offset,
// and a date without a time (its midnight), are taken as UTC. Only the moment is
// compared, so "T10:00+02:00" and "T08:00Z" are one time. Offsets run from -12:00 to
// +14:00, the extremes of the world's clocks; 24:00 is the next day's midnight.
struct Stamp {
  std::array<int, 3> ymd{};  // the date as written
  long long at = 0;
  bool timed = false;  // a time of day was given, not only a date
  bool zoned = false;  // with Z or an offset from UTC
  int offsetMin = 0;   // that offset, east of UTC positive
  // Seconds from 1970-01-01T00:00 of the date and time as written, the offset not applied:
  // the clock of the export, whose calendar days the location file writes.
  long long local = 0;
};
bool parseStamp(std::string_view s, Stamp& st);

// The date (year, month, day) of the instant `at` (microseconds since 1970-01-01 UTC, as
// Stamp::at) on a clock offsetMin minutes east of UTC.
std::array<int, 3> dateAt(long long at, int offsetMin);

// The date a fix is written with when a day begins `dayStart` hours after midnight of the
// export's clock (--day-start; -23 to 23): the date of its local time less those hours. A
// stamp without a time of day keeps its date. Year, month, day.
std::array<int, 3> fixDate(const Stamp& st, int dayStart);
// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
long long civilDay(int year, int month, int day);

// A duration for --every: whole numbers with the units d, h, min and s, largest first,
// each at most once ("1d", "4h", "1h30min", "90s"). In seconds; false with a reason for
// anything else (a bare number, "m", a fraction, zero).
bool parseDuration(std::string_view s, long long& seconds, std::string& why);

}  // namespace rb::prep
