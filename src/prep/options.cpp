/*
 * Turns the command's arguments into an Options and supplies the texts and the file name that go
 * with them. parseOptions walks the arguments once, checks each value as it is read and collects
 * the file names. Only after the walk does it look for what is missing and for options that
 * exclude each other, so options may stand before, between or after the files. Both the help text
 * and the parser ask haveProj, so that they agree on whether the projection options exist.
 */
#include "prep/options.hpp"

#include <charconv>
#include <filesystem>
#include <set>
#include <string_view>

#include "prep/fields.hpp"

namespace rb::prep {

bool haveProj() {
#if defined(RB_HAVE_PROJ)
  return true;
#else
  return false;
#endif
}

namespace {

// Succeeds only when the whole text is a number that fits an int: "12x", "4.5", an empty text and
// an overflowing value all fail. std::from_chars takes a minus sign but no plus, so one plus is
// dropped first. v may be overwritten even when this returns false: "12x" leaves 12 in it.
bool toInt(std::string_view s, int& v) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// "33", "33N" or "33S" (hemisphere letters, not latitude bands).
bool toZone(std::string_view s, int& zone, char& hemi) {
  // 0 stands for no letter given, which leaves the hemisphere to each animal: "33" gives zone 33
  // and 0, "33s" gives 33 and 'S'.
  hemi = 0;
  if (!s.empty()) {
    const char c = s.back();
    if (c == 'N' || c == 'n' || c == 'S' || c == 's') {
      hemi = (c == 'N' || c == 'n') ? 'N' : 'S';
      // Without the letter the rest must be a plain number, so "N" alone leaves an empty text,
      // which toInt refuses.
      s.remove_suffix(1);
    }
  }
  return toInt(s, zone) && zone >= 1 && zone <= 60;
}

}  // namespace

#ifndef RB_VERSION
#error "RB_VERSION comes from the build: the project's version in CMakeLists.txt"
#endif

std::string versionText() {
  return std::string("rangeprep ") + RB_VERSION + "\n";
}

std::string namesPath(const std::string& locations) {
  // Only the last extension goes and the directory stays: "out/elk.2.dat" gives
  // "out/elk.2-names.csv".
  const std::filesystem::path p(locations);
  // A name such as ".dat" has no extension, only a stem.
  return (p.parent_path() / (p.stem().string() + "-names.csv")).string();
}

std::string usageText() {
  std::string t =
      "usage: rangeprep [options] INPUT.csv LOCATIONS-FILE DEFAULTS-FILE\n"
      "\n"
      "Converts a CSV export of telemetry fixes (one row per fix, a header row naming the\n"
      "columns) into a fixed-column location file for rangeboot and a saved-defaults file\n"
      "describing it; load the defaults with R in the rangeboot settings menu.\n"
      "\n"
      "  INPUT.csv          the export, comma-separated, UTF-8, LF or CR-LF line ends\n"
      "  LOCATIONS-FILE     the location file to write: one record per fix, the animals\n"
      "                     numbered 1, 2, ... in order of first appearance\n"
      "  DEFAULTS-FILE      the saved-defaults file to write: the run settings and the\n"
      "                     columns of the location file\n"
      "\n"
      "A third file, the names map, is written beside the location file under its name\n"
      "without the extension followed by -names.csv (elk.dat: elk-names.csv): one row per\n"
      "animal with its number, its name as the export gives it, the fixes written\n"
      "and the unit of the areas (header number,name,fixes,unit), for the --names option\n"
      "of rangeplot and rangeboot.\n"
      "\n"
      "COL is a column's name in the header row (letter case aside) or its number,\n"
      "counting from 1.\n"
      "  --id COL           column of the animal name (any text; numbered 1, 2, ...)\n"
      "  --time COL         column of the ISO 8601 timestamp: YYYY-MM-DD, optionally\n"
      "                     Thh:mm[:ss] and Z or an offset from -12:00 to +14:00\n"
      "  --east COL --north COL\n"
      "                     columns of the UTM easting and northing in metres\n";
  if (haveProj()) {
    t += "  --lon COL --lat COL\n"
         "                     columns of longitude and latitude in degrees (WGS 84),\n"
         "                     projected to UTM, each animal into the zone of its median\n"
         "                     position; fixes at exactly 0, 0 and, for UTM, beyond 84 N or\n"
         "                     80 S are left out\n"
         "  --utm-zone Z[N|S]  UTM zone (1-60) and hemisphere to project every animal into\n"
         "  --equal-area       project each animal with a Lambert azimuthal equal-area\n"
         "                     projection centred on its median position, not UTM: true\n"
         "                     areas however far the animal goes\n";
  } else {
    t += "  (--lon/--lat, --utm-zone and --equal-area are not available: built without PROJ)\n";
  }
  t += "  --seeds S1 S2      random number seeds saved in the defaults (1-32767; default 1 2)\n"
       "  --every DURATION   keep a fix of an animal only when at least DURATION has passed\n"
       "                     since its last fix kept: 30min, 4h, 1d, 1h30min (units d, h,\n"
       "                     min, s, largest first)\n"
       "  --thin N           keep every Nth fix of each animal (after sorting by time)\n"
       "  --unit m2|ha|km2   the unit of the areas; by default square metres while every\n"
       "                     animal's polygon of all fixes is below 1 ha, hectares while\n"
       "                     below 10 000 ha, else square kilometres\n"
       "  --day-start H      the hour (-23 to 23) of the export's clock at which a day begins\n"
       "                     for the dates written (default 0, midnight; 12 cuts a nocturnal\n"
       "                     animal's days at noon): the calendar days of rangeboot --days\n"
       "  --force            replace output files that exist, once all new ones are complete\n"
       "  --help             this text\n"
       "  --version          the version of rangeprep\n"
       "\n"
       "Each animal's fixes are sorted by time (a stable sort) and one fix is kept per\n"
       "moment (a date without a time: per day and place); fixes at the same place at\n"
       "different times are all kept.\n"
       "Coordinates are written as whole centimetres (no fix moves by more than 5 mm) and\n"
       "read by rangeboot with 2 implied decimals (metres: areas in square metres), 4\n"
       "(hectometres: hectares) or 5 (kilometres: square kilometres); the unit goes into\n"
       "the defaults file and the names map.\n"
       "An output file that exists is not touched without --force; a FIFO or a device\n"
       "given as an output is written in place, never replaced.\n"
       "\n"
       "See README.md for running rangeboot on these files and reading its results.\n";
  return t;
}

// Returns at the first fault with the reason in why; opt then still holds whatever was read before
// it, so it is complete only after true without help or version.
bool parseOptions(const std::vector<std::string>& args, Options& opt, std::string& why) {
  std::vector<std::string> files;
  // Option names already seen, without their "=value", so that --thin=2 and --thin 5 count as the
  // same option.
  std::set<std::string> given;
  // True once --east or --north was seen, as opt.lonLat is once --lon or --lat was. Both false
  // means no coordinate option yet, which the message about missing coordinate columns tells
  // apart.
  bool en = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string value;
    bool inlineValue = false;
    if (name.rfind("--", 0) == 0) {
      // The first "=" splits, so a value may contain more of them: --id=a=b gives the column a=b.
      const auto eq = name.find('=');
      if (eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
        inlineValue = true;
      }
    } else if (name.size() > 1 && name[0] == '-') {
      why = "unknown option " + name;
      return false;
    } else {
      // A lone "-" and an empty argument count as file names too.
      files.push_back(name);
      continue;
    }
    // The value of an option that takes one: inline after "=", else the next argument.
    auto take = [&](std::string& out) {
      if (inlineValue) {
        out = value;
        // Cleared to mark the value as used; the check at the end of the loop refuses one that is
        // still pending.
        inlineValue = false;
        return true;
      }
      if (i + 1 >= args.size()) {
        why = name + " needs a value";
        return false;
      }
      // Moving i on keeps the loop from reading the value as an argument of its own. It is taken
      // whatever it begins with, so --day-start -5 works.
      out = args[++i];
      return true;
    };
    auto column = [&](std::string& out) {
      if (!take(out)) return false;
      if (out.empty()) {
        why = name + " needs a column name or number";
        return false;
      }
      return true;
    };
    bool ok = true;
    std::string v;
    // A second value would silently replace the first: --thin 2 --thin 5 keeps every 5th.
    if (name != "--" && name != "--help" && name != "--version" && !given.insert(name).second) {
      why = name + " is given twice (each option may be given once)";
      return false;
    }
    if (name == "--") {
      // Everything after "--" is a file name, which allows names that begin with a dash.
      for (++i; i < args.size(); ++i) files.push_back(args[i]);
      break;
    } else if (name == "--help") {
      // Returns before the checks for files and required options, so --help alone is enough.
      // Arguments before it have already been checked; those after it are not read.
      opt.help = true;
      return true;
    } else if (name == "--version") {
      opt.version = true;
      return true;
    } else if (name == "--id") {
      ok = column(opt.idCol);
    } else if (name == "--time") {
      ok = column(opt.timeCol);
    } else if (name == "--east" || name == "--north" || name == "--lon" || name == "--lat") {
      const bool ll = name == "--lon" || name == "--lat";
      if (ll && !haveProj()) {
        why = name + " is not available: rangeprep was built without PROJ";
        return false;
      }
      // Tested before the flags change: the two pairs share xCol and yCol, so --lon after --east
      // would otherwise overwrite the easting's column.
      if ((ll && en) || (!ll && opt.lonLat)) {
        why = "give either --east/--north or --lon/--lat, not both";
        return false;
      }
      en = !ll;
      opt.lonLat = ll;
      // x is the easting or longitude, y the northing or latitude, in whichever order the options
      // come.
      ok = column(name == "--east" || name == "--lon" ? opt.xCol : opt.yCol);
    } else if (name == "--utm-zone") {
      if (!haveProj()) {
        why = "--utm-zone is not available: rangeprep was built without PROJ";
        return false;
      }
      if (!take(v)) return false;
      if (!toZone(v, opt.zone, opt.hemisphere)) {
        why =
            "--utm-zone wants a zone from 1 to 60, optionally followed by N or S, not '" + v + "'";
        return false;
      }
    } else if (name == "--seeds") {
      std::string v2;
      if (inlineValue) {  // --seeds=S1,S2
        const auto comma = value.find(',');
        v = value.substr(0, comma);
        v2 = comma == std::string::npos ? "" : value.substr(comma + 1);
      } else if (i + 2 < args.size()) {
        v = args[++i];
        v2 = args[++i];
      } else {
        why = "--seeds needs two values";
        return false;
      }
      // The program refuses seeds outside this range when it loads the defaults.
      for (int k = 0; k < 2; ++k) {
        // S1 is tested first, so the message quotes the first of the two that fails. The upper
        // limit is also the largest value that savedDefaults can store in its 16-bit seeds.
        const std::string& s = k == 0 ? v : v2;
        if (!toInt(s, opt.seeds[k]) || opt.seeds[k] < 1 || opt.seeds[k] > 32767) {
          why = "--seeds wants two integers from 1 to 32767, not '" + s + "'";
          return false;
        }
      }
    } else if (name == "--equal-area") {
      if (!haveProj()) {
        why = "--equal-area is not available: rangeprep was built without PROJ";
        return false;
      }
      opt.equalArea = true;
    } else if (name == "--every") {
      if (!take(v)) return false;
      if (!parseDuration(v, opt.every, why)) return false;
      // Kept as typed, blanks around it aside, because the summary quotes this text and not the
      // seconds.
      opt.everyText = std::string(trim(v));
    } else if (name == "--unit") {
      if (!take(v)) return false;
      if (v != "m2" && v != "ha" && v != "km2") {
        why = "--unit wants m2, ha or km2, not '" + v + "'";
        return false;
      }
      opt.unit = v;
    } else if (name == "--thin") {
      if (!take(v)) return false;
      if (!toInt(v, opt.thin) || opt.thin < 1) {
        why = "--thin wants a whole number of at least 1, not '" + v + "'";
        return false;
      }
    } else if (name == "--day-start") {
      if (!take(v)) return false;
      if (!toInt(v, opt.dayStart) || opt.dayStart < -23 || opt.dayStart > 23) {
        why = "--day-start wants whole hours from -23 to 23, not '" + v + "'";
        return false;
      }
    } else if (name == "--force") {
      opt.force = true;
    } else {
      why = "unknown option " + name;
      return false;
    }
    if (!ok) return false;
    // take clears this when it uses a value, so a flag such as --force=yes ends up here.
    if (inlineValue) {
      why = name + " takes no value";
      return false;
    }
  }

  // The three names are told apart by position only. With too many, the message names the fourth,
  // the first one in excess.
  if (files.size() != 3) {
    why = files.size() < 3 ? "name the input file, the location file and the defaults file"
                           : "too many file names: " + files[3];
    return false;
  }
  opt.input = files[0];
  opt.locations = files[1];
  opt.defaults = files[2];
  // Empty means not given, since column refuses an empty value.
  if (opt.idCol.empty() || opt.timeCol.empty()) {
    why = opt.idCol.empty() ? "--id is required" : "--time is required";
    return false;
  }
  // The flags choose the message: --lon alone has set lonLat but left yCol empty, so its partner
  // is asked for; with neither flag set, both pairs are offered.
  if (opt.xCol.empty() || opt.yCol.empty()) {
    why = opt.lonLat ? "--lon and --lat go together"
          : en       ? "--east and --north go together"
                     : "name the coordinate columns: --east and --north, or --lon and --lat";
    return false;
  }
  // toZone accepts no zone below 1, so 0 can only mean that --utm-zone was not given.
  if (opt.zone != 0 && !opt.lonLat) {
    why = "--utm-zone applies only to --lon/--lat";
    return false;
  }
  if (opt.equalArea && !opt.lonLat) {
    why = "--equal-area applies only to --lon/--lat";
    return false;
  }
  if (opt.equalArea && opt.zone != 0) {
    why = "give either --utm-zone or --equal-area, not both";
    return false;
  }
  // --thin 1 beside --every passes, since it leaves nothing out.
  if (opt.every != 0 && opt.thin > 1) {
    why = "give either --every or --thin, not both";
    return false;
  }
  return true;
}

}  // namespace rb::prep
