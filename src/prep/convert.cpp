#include <cctype>
#include <cmath>
#include <unordered_map>

#include "files/csv.hpp"
#include "files/names.hpp"
#include "prep/fields.hpp"
#include "prep/locfile.hpp"
#include "prep/prep.hpp"

namespace rb::prep {

namespace {

bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) !=
        std::tolower(static_cast<unsigned char>(b[k])))
      return false;
  return true;
}

// A column number as an option gives it: digits only, counting from 1.
bool columnNumber(std::string_view s, std::size_t& k) {
  if (s.empty() || s.size() > 9) return false;
  k = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    k = k * 10 + static_cast<std::size_t>(ch - '0');
  }
  return k >= 1;
}

// The column an option picks: the one so named, else the one so named but for letter case,
// else, for a number, the column counted from 1. A header name wins over a number, so that
// a column named "3" is still found by its name.
bool findColumn(const std::vector<std::string>& header, const std::string& want, const char* option,
                std::size_t& at, std::string& why) {
  for (int pass = 0; pass < 2; ++pass) {
    int found = 0;
    for (std::size_t k = 0; k < header.size(); ++k) {
      const std::string_view h = trim(header[k]);
      if (pass == 0 ? h == trim(want) : sameNoCase(h, trim(want))) {
        at = k;
        ++found;
      }
    }
    if (found == 1) return true;
    if (found > 1) {
      why =
          "line 1: " + std::to_string(found) + " columns are named '" + want + "' (" + option + ")";
      return false;
    }
  }
  std::size_t k = 0;
  if (columnNumber(trim(want), k)) {
    if (k <= header.size()) {
      at = k - 1;
      return true;
    }
    why = "line 1: there is no column " + std::to_string(k) + " (" + option + "); the header has " +
          std::to_string(header.size()) + (header.size() == 1 ? " column" : " columns");
    return false;
  }
  std::string names;
  for (const auto& h : header) names += (names.empty() ? "'" : ", '") + h + "'";
  why = "line 1: no column is named '" + want + "' (" + option + "); the columns are " + names;
  return false;
}

}  // namespace

int Conversion::fixes() const {
  int n = 0;
  for (const auto& a : animals) n += static_cast<int>(a.fixes.size());
  return n;
}

bool convert(std::string_view text, const Options& opt, Conversion& c, std::string& why) {
  c = Conversion{};
  CsvReader csv(text);
  std::vector<std::string> header;
  if (!csv.next(header)) {
    why = csv.failed() ? csv.error() : "the file is empty; its first line must name the columns";
    return false;
  }
  if (header.size() == 1 && trim(header[0]).empty()) {
    why = "line 1 is empty; the first line must name the columns";
    return false;
  }
  std::size_t ci = 0, ti = 0, xi = 0, yi = 0;
  const char* xo = opt.lonLat ? "--lon" : "--east";
  const char* yo = opt.lonLat ? "--lat" : "--north";
  if (!findColumn(header, opt.idCol, "--id", ci, why) ||
      !findColumn(header, opt.timeCol, "--time", ti, why) ||
      !findColumn(header, opt.xCol, xo, xi, why) || !findColumn(header, opt.yCol, yo, yi, why))
    return false;

  std::unordered_map<std::string, int> number;  // animal name -> index in c.animals
  Projector proj;
  std::vector<std::string> f;
  while (csv.next(f)) {
    const int line = csv.line();
    if (f.size() == 1 && trim(f[0]).empty()) {
      ++c.blankLines;
      continue;
    }
    ++c.rows;
    // More fields than names means a comma that should have been quoted: the values would
    // be taken from the wrong columns. Missing trailing fields are only empty values.
    if (f.size() > header.size()) {
      why = "line " + std::to_string(line) + ": " + std::to_string(f.size()) +
            " fields, but the header names " + std::to_string(header.size()) + " columns";
      return false;
    }
    auto field = [&f](std::size_t k) { return k < f.size() ? trim(f[k]) : std::string_view{}; };
    auto skip = [&c, line](Skip s) {
      const int k = static_cast<int>(s);
      if (c.skipped[k]++ == 0) c.firstLine[k] = line;
    };

    const std::string_view id = field(ci);
    if (id.empty()) {
      skip(Skip::NoId);
      continue;
    }
    std::array<int, 3> ymd{};
    const std::string_view t = field(ti);
    if (t.empty()) {
      skip(Skip::NoTime);
      continue;
    }
    if (!parseTimestamp(t, ymd)) {
      skip(Skip::BadTime);
      continue;
    }
    const std::string_view xs = field(xi), ys = field(yi);
    double x = 0.0, y = 0.0;
    if (xs.empty() || ys.empty()) {
      skip(Skip::NoCoord);
      continue;
    }
    if (!parseNumber(xs, x) || !parseNumber(ys, y)) {
      skip(Skip::BadCoord);
      continue;
    }

    double east = x, north = y;
    bool otherZone = false;
    if (opt.lonLat) {
      if (std::fabs(x) > 180.0 || std::fabs(y) > 90.0) {
        skip(Skip::OutOfRange);
        continue;
      }
      const UtmZone own = zoneOf(x, y);
      if (!c.projected) {
        // Every fix goes into the zone of the first one, so that the animal's locations
        // share one grid.
        c.zone = own;
        if (opt.zone != 0) c.zone.zone = opt.zone;
        if (opt.hemisphere != 0) c.zone.south = opt.hemisphere == 'S';
        std::string fault;
        if (!proj.open(c.zone, fault)) {
          why = "line " + std::to_string(line) + ": " + fault;
          return false;
        }
        c.projected = true;
      }
      if (!proj.forward(x, y, east, north)) {
        skip(Skip::NotProjected);
        continue;
      }
      otherZone = own.zone != c.zone.zone || own.south != c.zone.south;
    }
    // Whole metres; the program reads them with two implied decimals.
    const double e = std::round(east), n = std::round(north);
    if (e > MAXEAST || e < MINEAST || n > MAXNORTH || n < MINNORTH) {
      skip(Skip::OutOfRange);
      continue;
    }

    auto [it, added] = number.try_emplace(std::string(id), static_cast<int>(c.animals.size()));
    if (added) {
      if (c.animals.size() == static_cast<std::size_t>(MAXANIMALS)) {
        why = "line " + std::to_string(line) + ": more than " + std::to_string(MAXANIMALS) +
              " animals; the location file numbers them with 4 digits";
        return false;
      }
      c.animals.push_back(Animal{std::string(id), 0, {}});
    }
    Animal& a = c.animals[static_cast<std::size_t>(it->second)];
    if (a.usable++ % opt.thin != 0) {
      ++c.thinnedOut;
      continue;
    }
    if (otherZone) ++c.otherZone;  // counted among the fixes written, not those thinned out
    a.fixes.push_back(
        Fix{ymd[1], ymd[2], ymd[0] % 100, static_cast<long>(n), static_cast<long>(e)});
  }
  if (csv.failed()) {
    why = csv.error();
    return false;
  }
  if (c.rows == 0) {
    why = "no data rows below the header";
    return false;
  }
  if (c.animals.empty()) {
    why = "no usable fix: every data row was left out";
    return false;
  }
  return true;
}

std::vector<std::string> locationRecords(const Conversion& c) {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(c.fixes()));
  int id = 0;
  for (const auto& a : c.animals) {
    ++id;
    for (const auto& x : a.fixes)
      out.push_back(locationRecord(id, x.month, x.day, x.year, x.north, x.east));
  }
  return out;
}

std::string namesMap(const Conversion& c) {
  std::vector<NamedSet> sets;
  int id = 0;
  for (const auto& a : c.animals) sets.push_back({++id, a.name, static_cast<int>(a.fixes.size())});
  return namesText(sets);
}

}  // namespace rb::prep
