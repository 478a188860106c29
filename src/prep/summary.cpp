/*
 * Puts a finished Conversion into words: the summary of what was read, left out and written, and
 * the warnings about what rangeboot or its report cannot take as it is. Nothing here changes the
 * conversion. Animal numbers are not stored but counted along the animals vector, so the numbers
 * in both texts hold only while its order is kept. Animal names pass through shown before they are
 * printed.
 */
#include <algorithm>
#include <cstdio>
#include <set>

#include "prep/fields.hpp"
#include "prep/prep.hpp"
#include "run/types.hpp"
#include "run/units.hpp"

namespace rb::prep {

namespace {

// Indexed by the value of Skip, so the texts must stay in its order; a reason added there needs a
// text here and a larger NSKIP.
constexpr std::array<const char*, NSKIP> kWhy{
    "an empty animal ID",
    "an empty time",
    "a time that is not an ISO 8601 date",
    "an empty coordinate",
    "a coordinate that is not a number",
    "a position at exactly 0, 0, a collar's mark for no fix",
    "a latitude beyond 84 N or 80 S, outside UTM",
    "a coordinate out of range",
    "a point that PROJ could not project",
};

// The text as printed: line ends and other control characters made visible.
std::string shown(const std::string& s) {
  // Works byte by byte and leaves bytes from 0x80 up alone, so UTF-8 names print unchanged.
  std::string t;
  for (char ch : s) {
    // As a plain char, which may be signed, such a byte could be negative and pass for a control
    // character.
    const auto u = static_cast<unsigned char>(ch);
    if (ch == '\n')
      t += "\\n";
    else if (ch == '\r')
      t += "\\r";
    else if (ch == '\t')
      t += "\\t";
    else if (u < 0x20 || u == 0x7f)
      t += '?';
    else
      t += ch;
  }
  return t;
}

std::string rightAligned(long v, std::size_t w) {
  std::string s = std::to_string(v);
  return s.size() < w ? std::string(w - s.size(), ' ') + s : s;
}

const char* ordinal(int n) {
  // Goes first because the last digit misleads here: 12 and 112 take "th", while 22 takes "nd".
  if (n % 100 >= 11 && n % 100 <= 13) return "th";
  switch (n % 10) {
    case 1:
      return "st";
    case 2:
      return "nd";
    case 3:
      return "rd";
    default:
      return "th";
  }
}

}  // namespace

void writeSkips(std::ostream& out, const Conversion& c) {
  for (int k = 0; k < NSKIP; ++k) {
    if (c.skipped[k] == 0) continue;
    out << "  left out " << c.skipped[k] << (c.skipped[k] == 1 ? " row" : " rows") << " with "
        << kWhy[k] << " (first on line " << c.firstLine[k] << ")\n";
  }
}

void writeSummary(std::ostream& out, const Options& opt, const Conversion& c,
                  const std::string& namesFile) {
  out << "rangeprep: " << opt.input << ": " << c.rows << (c.rows == 1 ? " data row" : " data rows")
      << "\n";
  writeSkips(out, c);
  if (opt.every > 0)
    out << "  kept a fix of each animal only when at least " << opt.everyText
        << " had passed since its last fix kept, left out " << c.thinnedOut() << "\n";
  else if (opt.thin > 1)
    out << "  kept every " << opt.thin << ordinal(opt.thin) << " fix of each animal, left out "
        << c.thinnedOut() << "\n";
  if (c.projected)
    out << (opt.equalArea   ? "  projected longitude and latitude with an equal-area projection "
                              "centred on each animal\n"
            : opt.zone != 0 ? "  projected longitude and latitude into the UTM zone given\n"
                            : "  projected longitude and latitude into each animal's UTM zone, "
                              "that of its median position\n");
  out << "animal numbers, in order of first appearance:\n"
      << "  number  fixes  animal\n";
  // The width of what precedes the name in an animal's row: 2 + 6 + 2 + 5 + 2 = 17, so the details
  // line up under the name.
  const std::string under(17, ' ');
  long id = 0;
  for (const auto& a : c.animals) {
    const long n = static_cast<long>(a.fixes.size());
    out << "  " << rightAligned(++id, 6) << "  " << rightAligned(n, 5) << "  " << shown(a.name)
        << "\n";
    if (c.projected) out << under << a.proj.name() << "\n";
    if (a.moved > 0)
      out << under << a.moved << (a.moved == 1 ? " fix was" : " fixes were")
          << " out of time order; sorted by time\n";
    // With a single repeated fix a conflict can only be that one, so no count is given; with 5
    // repeated and 2 conflicting the line says "2 of them".
    if (a.repeated > 0)
      out << under << "left out " << a.repeated << (a.repeated == 1 ? " fix" : " fixes")
          << " at a time already taken"
          << (a.conflicting == 0 ? std::string()
              : a.repeated == 1  ? std::string(" (at another place than the fix kept)")
                                 : " (" + std::to_string(a.conflicting) +
                                      " of them at another place than the fix kept)")
          << "\n";
    // Both figures are taken after the repeats are left out: 100 usable, 10 repeated and 60
    // thinned out print as 30 of 90.
    if (opt.every > 0 || opt.thin > 1)
      out << under << "kept " << a.usable - a.repeated - a.thinnedOut << " of "
          << a.usable - a.repeated << " fixes\n";
    // The calendar days rangeboot --days counts: those with a fix, and the days from the
    // first to the last.
    if (!a.fixes.empty()) {
      // Several fixes on one day count once, and the set's order gives the first and last day.
      // Fixes on 1, 1 and 5 March make 2 days with fixes of 5 - 1 + 1 = 5 tracked. An animal
      // without fixes is kept out, since an empty set has no first or last element to read.
      std::set<long long> days;
      for (const Fix& f : a.fixes) days.insert(civilDay(f.year, f.month, f.day));
      const long long span = *days.rbegin() - *days.begin() + 1;
      out << under << days.size() << (days.size() == 1 ? " day" : " days") << " with fixes of "
          << span << (span == 1 ? " calendar day" : " calendar days") << " tracked\n";
    }
  }
  for (const auto& l : c.leftOut)
    out << "left out animal " << shown(l.name) << ": no usable fix among its " << l.rows
        << (l.rows == 1 ? " row" : " rows") << "\n";
  out << "wrote " << c.fixes() << " fixes of " << c.animals.size()
      << (c.animals.size() == 1 ? " animal" : " animals") << " to " << opt.locations << "\n";
  if (!namesFile.empty())
    out << "wrote the animal numbers and names to " << namesFile << "\n";
  else
    out << "wrote no names map: " << opt.locations << " is not a regular file\n";
  out << "wrote the saved defaults (seeds " << opt.seeds[0] << " " << opt.seeds[1] << ") to "
      << opt.defaults << "; load them with R in the rangeboot settings menu\n";
  // Centimetres read with 2 implied decimals are metres: squared, square metres; with 4,
  // hectometres and hectares; with 5, kilometres and square kilometres.
  const bool km2 = c.unit == "km2", m2 = c.unit == "m2";
  // Neither flag set means hectares, with the 4 decimals that layoutFor gives that unit.
  out << "areas are in "
      << (km2  ? "square kilometres"
          : m2 ? "square metres"
               : "hectares")
      << " (coordinates in centimetres with "
      << (km2  ? 5
          : m2 ? 2
               : 4)
      << " implied decimals)";
  if (!c.unitChosen)
    out << ", as --unit asks";
  else if (m2)
    out << ", since every animal's polygon of all fixes is below 1 ha";
  else if (km2)
    out << ", since an animal's polygon of all fixes reaches 10 000 ha";
  out << "\n";
}

// Goes through the animals once per kind of warning that concerns single animals, so the lines are
// grouped by kind and, within a kind, by animal number. Such a pass starts id at 0 and raises it
// before any continue, so that animals without a warning are counted too.
void writeWarnings(std::ostream& err, const Conversion& c) {
  // The minimum of a default RUNSET is also the one in the saved defaults, since savedDefaults
  // sets only the seeds, layout, format text and unit.
  const int minpts = RUNSET{}.MINPTS;
  int id = 0;
  for (const auto& a : c.animals) {
    ++id;
    const int n = static_cast<int>(a.fixes.size());
    if (n > MAXPTS) {
      // Rounded up, to the smallest step that brings the animal within the limit: 2 * MAXPTS + 1
      // fixes give 3, where plain division would give 2.
      const int thin = (n + MAXPTS - 1) / MAXPTS;
      err << "rangeprep: warning: animal " << id << " (" << shown(a.name) << ") has " << n
          << " fixes, more than the " << MAXPTS
          << " rangeboot holds in one location set (the run stops there); use --every (such as "
             "--every 1d) or --thin "
          << thin << ", or the estimate by date (settings item 4) with periods of at most "
          << MAXPTS << " fixes\n";
    } else if (n < minpts) {
      err << "rangeprep: warning: animal " << id << " (" << shown(a.name) << ") has " << n
          << (n == 1 ? " fix" : " fixes") << ", fewer than the minimum of " << minpts
          << "; rangeboot will skip it\n";
    }
  }
  // The report shows an animal number in two characters.
  if (c.animals.size() == 100)
    err << "rangeprep: warning: animal 100 has a number above 99, which the rangeboot report "
           "shows as asterisks (**)\n";
  else if (c.animals.size() > 100)
    err << "rangeprep: warning: animals 100 to " << c.animals.size()
        << " have numbers above 99, which the rangeboot report shows as asterisks (**)\n";
  id = 0;
  for (const auto& a : c.animals) {
    ++id;
    if (a.otherZone == 0) continue;
    err << "rangeprep: warning: animal " << id << " (" << shown(a.name) << "): " << a.otherZone
        << (a.otherZone == 1 ? " fix lies" : " fixes lie") << " outside UTM zone "
        << a.proj.zone.name()
        << "; projected into that zone all the same, which enlarges areas away from it; "
           "--equal-area gives true areas\n";
  }
  id = 0;
  for (const auto& a : c.animals) {
    ++id;
    if (a.outsideUtm == 0) continue;
    err << "rangeprep: warning: animal " << id << " (" << shown(a.name) << "): " << a.outsideUtm
        << (a.outsideUtm == 1 ? " fix lies" : " fixes lie")
        << " outside UTM coordinates (eastings 0 to 1000000 m, northings 0 to 10000000 m), "
           "the first at line "
        << a.outsideUtmLine << "; check that --east and --north name UTM columns in metres\n";
  }
  id = 0;
  for (const auto& a : c.animals) {
    ++id;
    // Tests whether an offset is present, not its value: 0 is a valid offset and prints as +00:00.
    if (!a.datesAt) continue;
    // Hours and minutes are split from the magnitude, since / and % on a negative number would
    // carry the sign into both parts: -210 becomes 210 and prints as -03:30.
    const int m = *a.datesAt < 0 ? -*a.datesAt : *a.datesAt;
    char off[16];
    std::snprintf(off, sizeof off, "%c%02d:%02d", *a.datesAt < 0 ? '-' : '+', m / 60, m % 60);
    err << "rangeprep: warning: animal " << id << " (" << shown(a.name)
        << "): its times are at more than one UTC offset; they are sorted by instant, and "
           "every date is written at "
        << off << ", the offset of its first fix\n";
  }
  // The report's coefficient A and its area at the 95% sample size hold values below
  // 100 000; an index near the polygon of all fixes will not fit from there up.
  id = 0;
  for (const auto& a : c.animals) {
    ++id;
    // The divisor is a length in metres, hence squared to divide an area: for hectares it is 100
    // m, and 2 000 000 000 square metres become 200 000 ha, which gets the warning.
    const double inUnit = a.area / (unitDivisor(c.unit) * unitDivisor(c.unit));
    if (inUnit < 100000.0) continue;
    err << "rangeprep: warning: animal " << id << " (" << shown(a.name)
        << "): its polygon of all fixes is " << static_cast<long>(inUnit) << " " << c.unit
        << ", too large for the report, which shows the index's coefficient A and the area at "
           "its 95% sample size as asterisks from 100000 up"
        << (c.unit == "ha"   ? "; use --unit km2"
            : c.unit == "m2" ? "; use --unit ha"
                             : "")
        << "\n";
  }
}

}  // namespace rb::prep
