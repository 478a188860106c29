// The names map: which animal, as its tracking data named it, each location-set number
// stands for. A CSV file with a header row; rangeprep writes the columns number, name,
// fixes and unit, and the readers need only number and name.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace rb {

struct NamedSet {
  int number = 0;
  std::string name;
  int fixes = 0;
  std::string unit;  // of the areas: "ha", "km2", or empty when unknown
};

// The map's text: the header `number,name,fixes,unit`, then one row per set in the order
// given, each name as csvField writes it. LF ends.
std::string namesText(const std::vector<NamedSet>& sets);

// One field as a CSV file holds it: a text holding a comma, a quote or a line end is
// quoted (quotes doubled). A text that a spreadsheet would take for a formula (beginning
// with =, +, -, @, a tab or a CR) is written with a leading apostrophe, so that it shows
// as text; so is one that begins with an apostrophe followed by one of these or by a
// second apostrophe, so that readNames can undo exactly what was added.
std::string csvField(const std::string& text);

// The text as it was before csvField guarded it against spreadsheets.
std::string unguarded(const std::string& field);

// Reads a map: a header naming `number` and `name` (in any order, letter case ignored,
// other columns ignored), then a row per set. Line ends LF or CR-LF, a leading byte order
// mark is passed over, blank lines are skipped. False with a one-line reason naming the file
// and line: a missing column, a number that is not a whole number from 1 up, a number given
// twice, a row without the two fields or with more fields than the header names, malformed
// quoting, or a file that cannot be read or
// is not a regular file. `names` is filled only on success, each name as it was before
// csvField guarded it. A map may have a `unit` column (maps written before it have none):
// `unit`, when given, gets its value, the same on every row that gives one, or empty;
// rows that give two different units are refused.
bool readNames(const std::string& path, std::map<int, std::string>& names, std::string& why,
               std::string* unit = nullptr);

// The same with every set's fixes (0 where the map has no `fixes` column or leaves it
// empty) and unit (the map's where its row leaves it empty). Refused besides: fixes that
// are not a whole number from 1 up, a name holding a NUL byte, and a last row without a
// line end that looks cut (fewer fields than the header, or, where the unit is the last
// column, a unit that is not the map's nor one the program writes).
bool readNames(const std::string& path, std::map<int, NamedSet>& sets, std::string& why);

// Whether the map can be of the run, told set by set. A set whose fixes are not the map's
// is of another location file, unless the run splits animals by date, when the sets of an
// animal together may hold no more than the map's fixes. `check` returns the reason to
// refuse the map, or empty; `warning` (once) says that the fixes were checked only as
// totals because the run splits animals by date.
class NamesCheck {
 public:
  NamesCheck(std::string path, const std::map<int, NamedSet>& sets, bool byDate)
      : path_(std::move(path)), sets_(sets), byDate_(byDate) {}
  std::string check(int number, int fixes);
  std::string warning();

 private:
  std::string path_;
  const std::map<int, NamedSet>& sets_;
  bool byDate_;
  std::map<int, int> seen_;  // fixes of the sets of each number so far
  bool split_ = false, told_ = false;
};

// The unit of the map against the unit the run states: empty when they agree or either is
// not known, else the reason to refuse the map.
std::string unitMismatch(const std::string& path, const std::map<int, NamedSet>& sets,
                         const std::string& runUnit);

// The warning for the numbers of a map that match no set of the input (`seen`: the
// numbers the input has), such as "elk-names.csv: numbers 4 and 7 match no animal of the
// input"; empty when every number matches. At most ten numbers are listed.
std::string unmatchedNames(const std::string& path, const std::map<int, std::string>& names,
                           const std::set<int>& seen);

}  // namespace rb
