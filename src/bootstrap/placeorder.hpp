// The locations of a set in the order of their places: by north, then east, then number.
#pragma once

namespace rb {

// order[0..n-1] gets the numbers 0..n-1 of the locations in XY (north, east per location)
// sorted by north, equal norths by east, equal places by number, the values compared as
// doubles compare (+0 and -0 equal). No value may be NaN.
void orderByPlace(const double* XY, int n, int* order);

}  // namespace rb
