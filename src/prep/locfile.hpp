// What rangeprep writes: the fixed-column location file and the saved defaults that
// describe it.
#pragma once

#include <array>
#include <string>

#include "run/types.hpp"

namespace rb::prep {

// begin, end of ID, month, day, year; begin, end, digits of north; of east. The year has
// four digits, so that the tables write ISO dates. Coordinates are whole metres read with
// two implied decimals (the program works in hectometres, so its areas come out in
// hectares) or three (kilometres: square kilometres).
inline constexpr std::array<int, 14> LOCLAYOUT{1, 4, 6, 7, 9, 10, 12, 15, 17, 25, 2, 27, 35, 2};

// The layout for areas in "ha" or "km2": the implied decimals of both coordinates.
std::array<int, 14> layoutFor(const std::string& unit);

// What the coordinate fields hold: 9 characters each, the widest field the format text can
// describe. Enough for a northing beyond the equator in either hemisphere and for an
// equal-area projection's metres on either side of its centre, however far an animal goes.
inline constexpr long MAXNORTH = 999999999;
inline constexpr long MINNORTH = -99999999;
inline constexpr long MAXEAST = 999999999;
inline constexpr long MINEAST = -99999999;
// The animal number field holds 4 digits.
inline constexpr int MAXANIMALS = 9999;

// One record: animal number, month, day, four-digit year, north and east in whole metres.
std::string locationRecord(int id, int month, int day, int year, long north, long east);

// The run settings saved beside the location file: the program's defaults, the given
// seeds, the layout for the unit ("ha" or "km2"), the format text the program builds from
// it, and the unit itself.
RUNSET savedDefaults(const std::array<int, 2>& seeds, const std::string& unit = "ha");

}  // namespace rb::prep
