// The names map: which animal, as its tracking data named it, each location-set number
// stands for. A CSV file with a header row; rangeprep writes the columns number, name and
// fixes, and the readers need only number and name.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace rb {

struct NamedSet {
  int number = 0;
  std::string name;
  int fixes = 0;
};

// The map's text: the header `number,name,fixes`, then one row per set in the order
// given; a name holding a comma, a quote or a line end is quoted (quotes doubled). LF ends.
std::string namesText(const std::vector<NamedSet>& sets);

// One field as a CSV file holds it.
std::string csvField(const std::string& text);

// Reads a map: a header naming `number` and `name` (in any order, letter case ignored,
// other columns ignored), then a row per set. Line ends LF or CR-LF, a leading byte order
// mark is passed over, blank lines are skipped. False with a one-line reason naming the file
// and line: a missing column, a number that is not a whole number from 1 up, a number given
// twice, a row without the two fields, malformed quoting, or a file that cannot be read or
// is not a regular file. `names` is filled only on success.
bool readNames(const std::string& path, std::map<int, std::string>& names, std::string& why);

}  // namespace rb
