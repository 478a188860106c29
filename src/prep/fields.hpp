// Reading the values of one CSV field: numbers and ISO 8601 timestamps.
#pragma once

#include <array>
#include <string_view>

namespace rb::prep {

// The text without surrounding blanks and tabs.
std::string_view trim(std::string_view s);

// A decimal number with optional sign, decimals and exponent, blanks around it allowed.
// Infinities, NaN, decimal commas and trailing text are refused.
bool parseNumber(std::string_view s, double& v);

// The calendar date of an ISO 8601 timestamp: "YYYY-MM-DD", optionally followed by "T" or
// a blank and a time of day "hh:mm[:ss[.fff]]" with an optional "Z" or "+hh[:mm]"/"-hh[:mm]"
// offset. The date is taken as written; an offset does not move it. `ymd` is year, month,
// day; false for anything else, or a date or time that does not exist.
bool parseTimestamp(std::string_view s, std::array<int, 3>& ymd);

}  // namespace rb::prep
