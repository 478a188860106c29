// rangeprep: a CSV export of telemetry fixes to a location file and saved defaults.
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "prep/options.hpp"
#include "prep/project.hpp"

namespace rb::prep {

// Why a data row was left out.
enum class Skip {
  NoId,          // the animal column is empty
  NoTime,        // the time column is empty
  BadTime,       // not an ISO 8601 date (and time)
  NoCoord,       // a coordinate column is empty
  BadCoord,      // a coordinate is not a number
  NullPosition,  // exactly 0, 0: what collars write when they got no fix
  Polar,         // beyond 84 N or 80 S, where UTM does not reach
  OutOfRange,    // beyond -180..180 / -90..90 degrees, or too large for the location file
  NotProjected,  // PROJ could not project the point
};
inline constexpr int NSKIP = 9;

// The unit chosen from the largest polygon of all fixes, in square metres. The report's
// coefficient A and its area at the 95% sample size hold values below 100 000, and the
// index may pass the polygon of all fixes, so every polygon is kept below a tenth of that:
// square metres below 1 ha, hectares below 10 000 ha, square kilometres above.
inline constexpr double UNIT_M2_BELOW = 1e4;
inline constexpr double UNIT_HA_BELOW = 1e8;

struct Fix {
  int month = 0, day = 0, year = 0;  // four digits
  long north = 0, east = 0;          // centimetres
};

struct Animal {
  std::string name;
  int usable = 0;       // rows with a time and a position
  int moved = 0;        // rows earlier than a row of the animal above them
  int repeated = 0;     // rows at a time already taken, left out
  int conflicting = 0;  // of these, at another place than the fix kept
  int thinnedOut = 0;   // left out by --every or --thin
  Projection proj;      // when longitude and latitude were projected
  int otherZone = 0;    // fixes written whose own UTM zone is another than proj's
  // Fixes given as UTM (--east, --north) outside its coordinates (eastings 0 to 1 000 000 m,
  // northings 0 to 10 000 000 m), and the export's line of the first.
  int outsideUtm = 0;
  int outsideUtmLine = 0;
  // With times at several UTC offsets: the one offset (minutes east) its dates are written at.
  std::optional<int> datesAt;
  double area = 0.0;       // square metres: the polygon of the fixes written
  std::vector<Fix> fixes;  // in time order
};

// An animal named in the export that has no fix to write.
struct LeftOut {
  std::string name;
  int rows = 0;  // its rows, every one left out
};

struct Conversion {
  std::vector<Animal> animals;  // animal number k is animals[k - 1]
  std::vector<LeftOut> leftOut;
  int rows = 0;  // data rows, blank lines not counted
  int blankLines = 0;
  std::array<int, NSKIP> skipped{};
  std::array<int, NSKIP> firstLine{};  // line of the first row left out for each reason
  bool projected = false;
  std::string unit;         // "m2", "ha" or "km2"
  bool unitChosen = false;  // from the areas, not by --unit
  int fixes() const;
  int thinnedOut() const;
  // Counts a row left out for the reason, keeping the first line of each reason.
  void leaveOut(Skip why, int line);
};

// Converts the whole CSV text (header row first): per animal, its fixes sorted by time,
// one per timestamp, thinned, projected, and the unit chosen from the areas. False with a
// message naming the line for a fault that makes the input unusable: malformed quoting, a
// named column missing or given for two roles, a row with more fields than the header,
// more animals than the file can number, no usable fix, or a projection that cannot be set
// up.
bool convert(std::string_view text, const Options& opt, Conversion& c, std::string& why);

// The location records, all fixes of animal 1 first, then of 2, and so on.
std::vector<std::string> locationRecords(const Conversion& c);
// The names map's text: each animal's number, name, fixes written and the unit.
std::string namesMap(const Conversion& c);

// The summary with the animal numbers, the files written (namesFile: the names map, empty
// when none was written) and the unit of the areas; and the warnings (more fixes than a
// location set holds, numbers the report cannot show, animals below the minimum, fixes from
// other zones).
void writeSummary(std::ostream& out, const Options& opt, const Conversion& c,
                  const std::string& namesFile);
void writeSkips(std::ostream& out, const Conversion& c);  // the rows left out, per reason
void writeWarnings(std::ostream& err, const Conversion& c);

// The whole command: arguments after the command name; returns the exit status (0 done,
// 1 the input or an output failed, 2 a usage error). The outputs are all written before any
// of them takes its name: a failure leaves every file as it was.
int prepMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace rb::prep
