// What rangeprep writes: the fixed-column location file and the saved defaults that
// describe it.
#pragma once

#include <array>
#include <string>

#include "run/types.hpp"

namespace rb::prep {

// begin, end of ID, month, day, year; begin, end, digits of north; of east. Coordinates
// are whole metres read with two implied decimals: the program works in hectometres, so
// its areas come out in hectares.
inline constexpr std::array<int, 14> LOCLAYOUT{1, 4, 6, 7, 9, 10, 12, 13, 15, 22, 2, 24, 30, 2};

// What the coordinate fields hold. The northing has 8 characters so that fixes on the far
// side of the equator still fit: above 10,000,000 m in a southern zone, negative in a
// northern one. The easting has 7: up to 9,999,999 m, down to -999,999 m (west of a zone
// far from the fixes).
inline constexpr long MAXNORTH = 99999999;
inline constexpr long MINNORTH = -9999999;
inline constexpr long MAXEAST = 9999999;
inline constexpr long MINEAST = -999999;
// The animal number field holds 4 digits.
inline constexpr int MAXANIMALS = 9999;

// One record: animal number, month, day, two-digit year, north and east in whole metres.
std::string locationRecord(int id, int month, int day, int year, long north, long east);

// The run settings saved beside the location file: the program's defaults, the given
// seeds, the layout above and the format text the program builds from it.
RUNSET savedDefaults(const std::array<int, 2>& seeds);

}  // namespace rb::prep
