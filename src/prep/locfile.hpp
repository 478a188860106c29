// What rangeprep writes: the fixed-column location file and the saved defaults that
// describe it.
#pragma once

#include <array>
#include <string>

#include "run/types.hpp"

namespace rb::prep {

// begin, end of ID, month, day, year; begin, end, digits of north; of east. The year has
// four digits, so that the tables write ISO dates. Coordinates are whole centimetres, so
// that rounding moves no fix by more than 5 mm, read with two more implied decimals than
// metres need for the unit (run/units.hpp): 2 (the program works in metres, its areas in
// square metres), 4 (hectometres: hectares) or 5 (kilometres: square kilometres).
inline constexpr std::array<int, 14> LOCLAYOUT{1, 4, 6, 7, 9, 10, 12, 15, 17, 27, 4, 29, 39, 4};
// The location files of earlier versions held whole metres with 2 or 3 implied decimals;
// the program reads them as before (their layout is in their saved defaults).

// The layout for areas in "m2", "ha" or "km2": the implied decimals of both coordinates.
std::array<int, 14> layoutFor(const std::string& unit);

// What the coordinate fields hold, in centimetres: 11 characters each, wider than the
// dialogue's fields (at most 9) but described by the format text as any other. Enough for
// a northing beyond the equator in either hemisphere and for an equal-area projection's
// metres on either side of its centre, however far an animal goes.
inline constexpr long MAXNORTH = 99999999999;
inline constexpr long MINNORTH = -9999999999;
inline constexpr long MAXEAST = 99999999999;
inline constexpr long MINEAST = -9999999999;
// The animal number field holds 4 digits.
inline constexpr int MAXANIMALS = 9999;

// One record: animal number, month, day, four-digit year, north and east in centimetres.
std::string locationRecord(int id, int month, int day, int year, long north, long east);

// The run settings saved beside the location file: the program's defaults, the given
// seeds, the layout for the unit ("m2", "ha" or "km2"), the format text the program builds from
// it, and the unit itself.
RUNSET savedDefaults(const std::array<int, 2>& seeds, const std::string& unit = "ha");

}  // namespace rb::prep
