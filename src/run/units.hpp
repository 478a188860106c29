// The units of area the program's files and faces can state, and how each is reached from
// metres: coordinates in metres read with 0, 2 or 3 implied decimals are metres, hectometres
// or kilometres, whose squares are m2, ha and km2.
#pragma once

#include <string_view>

namespace rb {

// The implied decimals that take whole metres to the coordinates of areas in `unit` ("m2"
// 0, "ha" 2, "km2" 3), or -1 for a unit the program does not know.
constexpr int unitDecimals(std::string_view unit) {
  if (unit == "m2") return 0;
  if (unit == "ha") return 2;
  if (unit == "km2") return 3;
  return -1;
}

// The divisor of those decimals: 1, 100 or 1000. Dividing a metre value by it once, in
// double, is the one correctly rounded division the reader makes of a field's digits.
constexpr double unitDivisor(std::string_view unit) {
  const int d = unitDecimals(unit);
  return d == 0 ? 1.0 : d == 2 ? 100.0 : 1000.0;
}

// Coordinates that look like longitude and latitude rather than projected metres: every
// east within +-180 and every north within +-90, each spread over less than this many
// degrees (a range of fixes in metres at such values would be a few metres across at the
// origin of its grid).
inline constexpr double LONLAT_SPREAD = 5.0;

}  // namespace rb
