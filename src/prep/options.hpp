// The command line of rangeprep.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace rb::prep {

// Whether the command can project longitude and latitude (built with PROJ).
bool haveProj();

struct Options {
  std::string input, locations, defaults;
  std::string idCol, timeCol;
  bool lonLat = false;
  std::string xCol, yCol;  // east and north, or longitude and latitude
  int zone = 0;            // 0: each animal's zone, that of its median position
  char hemisphere = 0;     // 'N', 'S', or 0: each animal's, by its median latitude
  bool equalArea = false;  // Lambert azimuthal equal-area centred on each animal, not UTM
  std::array<int, 2> seeds{1, 2};
  int thin = 1;           // keep every Nth fix
  long long every = 0;    // seconds; 0: no thinning by time
  std::string everyText;  // as given, for the summary
  std::string unit;       // "ha", "km2", or empty: chosen from the areas
  int dayStart = 0;       // --day-start: hours after midnight at which a day begins
  bool force = false;
  bool help = false;
  bool version = false;
};

// Reads the arguments after the command name. False with a one-line reason for a usage
// error; `help` or `version` set when --help or --version was asked (nothing else is then
// required).
bool parseOptions(const std::vector<std::string>& args, Options& opt, std::string& why);

std::string usageText();
// "rangeprep 0.11.0": the project's version, which the build gives.
std::string versionText();

// The names map written beside a location file: its name without the extension, then
// "-names.csv" ("elk.dat" -> "elk-names.csv").
std::string namesPath(const std::string& locations);

}  // namespace rb::prep
