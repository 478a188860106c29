#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>
#include <utility>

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

// A fix as the export gives it, before sorting and projection.
struct Raw {
  Stamp when;
  double x = 0.0, y = 0.0;  // east and north, or longitude and latitude
  int line = 0;
};

struct Named {
  std::string name;
  int rows = 0;
  int firstLine = 0;
  std::vector<Raw> raw;  // in file order
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The median longitude; an animal that crosses 180 degrees is taken on a circle cut
// elsewhere: longitudes spread over more than half the globe are shifted by 360 where
// negative, and the median brought back into -180..180.
double medianLongitude(const std::vector<Raw>& fixes) {
  std::vector<double> lon;
  double lo = 180.0, hi = -180.0;
  for (const Raw& r : fixes) {
    lon.push_back(r.x);
    lo = std::min(lo, r.x);
    hi = std::max(hi, r.x);
  }
  if (hi - lo <= 180.0) return median(lon);
  for (double& x : lon)
    if (x < 0.0) x += 360.0;
  const double m = median(lon);
  return m > 180.0 ? m - 360.0 : m;
}

// The area of the convex hull of the points, by Andrew's monotone chain, in
// the points' units squared; precise enough to choose the unit and to warn.
double hullArea(std::vector<std::pair<double, double>> p) {
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
  if (p.size() < 3) return 0.0;
  auto cross = [](const auto& o, const auto& a, const auto& b) {
    return (a.first - o.first) * (b.second - o.second) -
           (a.second - o.second) * (b.first - o.first);
  };
  std::vector<std::pair<double, double>> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  double twice = 0.0;
  for (std::size_t i = 0; i < h.size(); ++i) {
    const auto& a = h[i];
    const auto& b = h[(i + 1) % h.size()];
    twice += a.first * b.second - b.first * a.second;
  }
  return 0.5 * std::fabs(twice);
}

}  // namespace

int Conversion::fixes() const {
  int n = 0;
  for (const auto& a : animals) n += static_cast<int>(a.fixes.size());
  return n;
}

int Conversion::thinnedOut() const {
  int n = 0;
  for (const auto& a : animals) n += a.thinnedOut;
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
  std::array<std::size_t, 4> col{};
  const std::array<const char*, 4> role{"--id", "--time", opt.lonLat ? "--lon" : "--east",
                                        opt.lonLat ? "--lat" : "--north"};
  const std::array<const std::string*, 4> want{&opt.idCol, &opt.timeCol, &opt.xCol, &opt.yCol};
  for (int k = 0; k < 4; ++k)
    if (!findColumn(header, *want[static_cast<std::size_t>(k)], role[static_cast<std::size_t>(k)],
                    col[static_cast<std::size_t>(k)], why))
      return false;
  // One column for two roles would make, say, every fix lie on the line north = east.
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = i + 1; j < 4; ++j)
      if (col[i] == col[j]) {
        why = std::string("line 1: ") + role[i] + " and " + role[j] + " both name column " +
              std::to_string(col[i] + 1) + " ('" + header[col[i]] +
              "'); give each role a column of its own";
        return false;
      }
  const std::size_t ci = col[0], ti = col[1], xi = col[2], yi = col[3];

  auto skip = [&c](Skip s, int line) {
    const int k = static_cast<int>(s);
    if (c.skipped[k]++ == 0 || line < c.firstLine[k]) c.firstLine[k] = line;
  };
  const bool utm = opt.lonLat && !opt.equalArea;

  std::unordered_map<std::string, std::size_t> number;  // animal name -> index in named
  std::vector<Named> named;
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

    const std::string_view id = field(ci);
    if (id.empty()) {
      skip(Skip::NoId, line);
      continue;
    }
    auto [it, added] = number.try_emplace(std::string(id), named.size());
    if (added) named.push_back(Named{std::string(id), 0, line, {}});
    Named& a = named[it->second];
    ++a.rows;

    Raw r;
    r.line = line;
    const std::string_view t = field(ti);
    if (t.empty()) {
      skip(Skip::NoTime, line);
      continue;
    }
    if (!parseStamp(t, r.when)) {
      skip(Skip::BadTime, line);
      continue;
    }
    const std::string_view xs = field(xi), ys = field(yi);
    if (xs.empty() || ys.empty()) {
      skip(Skip::NoCoord, line);
      continue;
    }
    if (!parseNumber(xs, r.x) || !parseNumber(ys, r.y)) {
      skip(Skip::BadCoord, line);
      continue;
    }
    // Exactly zero on both axes: the null position of a collar without a fix, never a
    // place an animal was seen (the exact comparison is meant).
    if (r.x == 0.0 && r.y == 0.0) {
      skip(Skip::NullPosition, line);
      continue;
    }
    if (opt.lonLat && (std::fabs(r.x) > 180.0 || std::fabs(r.y) > 90.0)) {
      skip(Skip::OutOfRange, line);
      continue;
    }
    if (utm && (r.y > 84.0 || r.y < -80.0)) {
      skip(Skip::Polar, line);
      continue;
    }
    a.raw.push_back(r);
  }
  if (csv.failed()) {
    why = csv.error();
    return false;
  }
  if (c.rows == 0) {
    why = "no data rows below the header";
    return false;
  }

  for (Named& n : named) {
    Animal a;
    a.name = n.name;
    std::vector<Raw>& raw = n.raw;
    a.usable = static_cast<int>(raw.size());
    long long latest = 0;
    for (std::size_t k = 0; k < raw.size(); ++k) {
      if (k > 0 && raw[k].when.at < latest) ++a.moved;
      if (k == 0 || raw[k].when.at > latest) latest = raw[k].when.at;
    }
    // Stable: fixes of one moment keep their file order, and the first of them is kept.
    std::stable_sort(raw.begin(), raw.end(),
                     [](const Raw& p, const Raw& q) { return p.when.at < q.when.at; });
    // One fix per moment. A date without a time of day names only the day: fixes of one
    // day at different places are all kept, and only the same day and place is a repeat.
    // (Exact comparisons: a repeat is the same text exported again.)
    std::vector<Raw> once;
    std::size_t from = 0;  // the first fix in `once` of the moment being read
    for (const Raw& r : raw) {
      if (once.empty() || once.back().when.at != r.when.at) from = once.size();
      bool repeat = false, samePlace = false;
      for (std::size_t k = from; k < once.size() && !samePlace; ++k) {
        samePlace = once[k].x == r.x && once[k].y == r.y;
        repeat = repeat || r.when.timed || once[k].when.timed || samePlace;
      }
      if (repeat) {
        ++a.repeated;
        if (!samePlace) ++a.conflicting;
        continue;
      }
      once.push_back(r);
    }
    std::vector<Raw> kept;
    for (std::size_t k = 0; k < once.size(); ++k) {
      const bool keep = opt.every > 0 ? kept.empty() || once[k].when.at - kept.back().when.at >=
                                                            opt.every * 1000000LL
                                      : k % static_cast<std::size_t>(opt.thin) == 0;
      if (keep)
        kept.push_back(once[k]);
      else
        ++a.thinnedOut;
    }

    Projector proj;
    if (opt.lonLat && !once.empty()) {
      std::vector<double> lat;
      for (const Raw& r : once) lat.push_back(r.y);
      const double lon0 = medianLongitude(once), lat0 = median(lat);
      a.proj.equalArea = opt.equalArea;
      a.proj.lon0 = lon0;
      a.proj.lat0 = lat0;
      a.proj.zone = zoneOf(lon0, lat0);
      if (opt.zone != 0) a.proj.zone.zone = opt.zone;
      if (opt.hemisphere != 0) a.proj.zone.south = opt.hemisphere == 'S';
      std::string fault;
      if (!proj.open(a.proj, fault)) {
        why = "line " + std::to_string(n.firstLine) + ": " + fault;
        return false;
      }
      c.projected = true;
    }
    std::vector<std::pair<double, double>> points;
    for (const Raw& r : kept) {
      double east = r.x, north = r.y;
      if (opt.lonLat && !proj.forward(r.x, r.y, east, north)) {
        skip(Skip::NotProjected, r.line);
        continue;
      }
      // Whole metres; the program reads them with implied decimals.
      const double e = std::round(east), no = std::round(north);
      if (!(e <= MAXEAST && e >= MINEAST && no <= MAXNORTH && no >= MINNORTH)) {
        skip(Skip::OutOfRange, r.line);
        continue;
      }
      if (utm) {
        const UtmZone own = zoneOf(r.x, r.y);
        // The hemisphere only moves the false northing; another zone distorts.
        if (own.zone != a.proj.zone.zone) ++a.otherZone;
      }
      a.fixes.push_back(Fix{r.when.ymd[1], r.when.ymd[2], r.when.ymd[0], static_cast<long>(no),
                            static_cast<long>(e)});
      points.emplace_back(e, no);
    }
    if (a.fixes.empty()) {
      c.leftOut.push_back(LeftOut{n.name, n.rows});
      continue;
    }
    if (c.animals.size() == static_cast<std::size_t>(MAXANIMALS)) {
      why = "line " + std::to_string(n.firstLine) + ": more than " + std::to_string(MAXANIMALS) +
            " animals; the location file numbers them with 4 digits";
      return false;
    }
    a.area = hullArea(std::move(points));
    c.animals.push_back(std::move(a));
  }
  if (c.animals.empty()) {
    why = "no usable fix: every data row was left out";
    return false;
  }
  // Hectares while they stay short of the report's fields with room to spare; square
  // kilometres for larger ranges (1 000 000 ha and more would fill an area field).
  c.unit = opt.unit;
  if (c.unit.empty()) {
    double largest = 0.0;
    for (const Animal& a : c.animals) largest = std::max(largest, a.area);
    c.unit = largest / 1e4 < 100000.0 ? "ha" : "km2";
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
  for (const auto& a : c.animals)
    sets.push_back({++id, a.name, static_cast<int>(a.fixes.size()), c.unit});
  return namesText(sets);
}

}  // namespace rb::prep
