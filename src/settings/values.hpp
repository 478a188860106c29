// What makes a setting usable and savable: the rules shared by the menu, which refuses
// other values, and the saved-defaults loader, which refuses files that hold them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace rb {

struct Format;

// Columns of the critical value in the list and in the saved-defaults file (its limits are
// in run/limits.hpp).
inline constexpr int CRIT_WIDTH = 6;

// The critical value in its 6 columns, in the first form that reads back to exactly the
// same value: fixed point with 1 decimal ("   2.0"), else with the decimals it needs
// ("  1.96", "  .001"), else in exponent form with one digit (".1E-05" for 0.000001).
// False (and `text` in F6.1) when no such form exists.
bool critText(double crit, std::string& text);
std::string critText(double crit);

// Why the two start values cannot start the curve fit, or an empty text when they can: the
// rule broken, and for a curve that is flat somewhere, at which sample size and what to
// change. Lines of the reason are separated by "\n".
std::string startFault(double a, double b);

// True when a begin and end column (and the digits after the implied decimal point, for a
// coordinate) can be columns of a record: within its first 132 columns, in order, with
// no more digits than the field is wide.
bool columnsUsable(int begin, int end, int digits = 0);
// True when field k of the parsed format text reads exactly those columns (and digits).
bool columnsMatch(const Format& fmt, int k, int begin, int end, int digits);

}  // namespace rb
