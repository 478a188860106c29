#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "files/csv.hpp"
#include "files/names.hpp"
#include "files/visible.hpp"
#include "prep/animal.hpp"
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

// Digits after the decimal point of a field (0 without one).
std::size_t decimals(std::string_view v) {
  const std::size_t p = v.find('.');
  if (p == std::string_view::npos) return 0;
  std::size_t n = 0;
  while (p + 1 + n < v.size() && v[p + 1 + n] >= '0' && v[p + 1 + n] <= '9') ++n;
  return n;
}

// The shape of the rows read so far: the fewest fields a row had, and of the fields of each
// column the shortest and the fewest decimals. A last line that stops short of these was
// cut while the export was written or copied.
struct RowShape {
  std::size_t rows = 0, fields = 0;
  std::vector<std::size_t> length, places;
  void add(const std::vector<std::string>& f) {
    if (rows++ == 0) {
      fields = f.size();
      length.assign(f.size(), std::string_view::npos);
      places.assign(f.size(), std::string_view::npos);
    }
    fields = std::min(fields, f.size());
    for (std::size_t k = 0; k < f.size() && k < length.size(); ++k) {
      length[k] = std::min(length[k], trim(f[k]).size());
      places[k] = std::min(places[k], decimals(trim(f[k])));
    }
  }
  // Why a last line without a line end looks cut, or empty when it looks whole.
  std::string cut(const std::vector<std::string>& f, int line) const {
    if (rows == 0) return "";
    const std::string head = "line " + std::to_string(line) +
                             ": the file ends inside this line (it has no line end), and ";
    const std::string tail =
        "; the export looks cut short: export it again, or end the line if it is whole";
    if (f.size() < fields)
      return head + "it has " + std::to_string(f.size()) + (f.size() == 1 ? " field" : " fields") +
             " where every line above has " + std::to_string(fields) + " or more" + tail;
    const std::size_t k = f.size() - 1;
    if (k >= length.size()) return "";
    const std::string_view v = trim(f[k]);
    if (v.size() < length[k] || decimals(v) < places[k])
      return head + "its last field '" + std::string(v) +
             "' is shorter than that column's value on every line above" + tail;
    return "";
  }
};

// An animal as the export names it, with its usable rows.
struct Named {
  std::string name;
  int rows = 0;
  int firstLine = 0;
  std::vector<Raw> raw;  // in file order
};

}  // namespace

int Conversion::fixes() const {
  int n = 0;
  for (const auto& a : animals) n += static_cast<int>(a.fixes.size());
  return n;
}

void Conversion::leaveOut(Skip why, int line) {
  const auto k = static_cast<std::size_t>(why);
  if (skipped[k]++ == 0 || line < firstLine[k]) firstLine[k] = line;
}

int Conversion::thinnedOut() const {
  int n = 0;
  for (const auto& a : animals) n += a.thinnedOut;
  return n;
}

bool convert(std::string_view text, const Options& opt, Conversion& c, std::string& why) {
  c = Conversion{};
  // Spreadsheets save "Unicode text" as UTF-16: every other byte a NUL, which no field of
  // a CSV file holds.
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
      text.substr(0, text.find('\n')).find('\0') != std::string_view::npos) {
    why = "line 1: the file is UTF-16 text (it holds NUL bytes); save it as CSV in UTF-8";
    return false;
  }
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

  auto skip = [&c](Skip s, int line) { c.leaveOut(s, line); };
  const bool utm = opt.lonLat && !opt.equalArea;

  std::unordered_map<std::string, std::size_t> number;  // animal name -> index in named
  std::vector<Named> named;
  std::vector<std::string> f;
  RowShape shape;
  while (csv.next(f)) {
    const int line = csv.line();
    if (f.size() == 1 && trim(f[0]).empty()) {
      ++c.blankLines;
      continue;
    }
    if (!csv.ended()) {
      why = shape.cut(f, line);
      if (!why.empty()) return false;
    }
    shape.add(f);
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
    // A NUL would end the name in every program that reads the names map.
    if (id.find('\0') != std::string_view::npos) {
      why = "line " + std::to_string(line) + ": the animal's name holds a NUL byte";
      return false;
    }
    // The names map is UTF-8: an export in a legacy code page would put bytes there that
    // every reader shows as garbage.
    if (!wellFormedUtf8(id)) {
      why = "line " + std::to_string(line) + ": the animal's name '" + visible(id) +
            "' is not UTF-8 text (the file may be in ISO-8859-1 or Windows-1252); save it as CSV "
            "in UTF-8";
      return false;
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

  ProjectorCache projectors;
  for (Named& n : named) {
    Animal a;
    if (!buildAnimal(n.name, n.firstLine, n.raw, opt, c, a, why, &projectors)) return false;
    if (a.fixes.empty()) {
      c.leftOut.push_back(LeftOut{n.name, n.rows});
      continue;
    }
    if (c.animals.size() == static_cast<std::size_t>(MAXANIMALS)) {
      why = "line " + std::to_string(n.firstLine) + ": more than " + std::to_string(MAXANIMALS) +
            " animals; the location file numbers them with 4 digits";
      return false;
    }
    c.animals.push_back(std::move(a));
  }
  if (c.animals.empty()) {
    why = "no usable fix: every data row was left out";
    return false;
  }
  // The unit from the largest polygon of all fixes (prep.hpp).
  c.unit = opt.unit;
  c.unitChosen = c.unit.empty();
  if (c.unit.empty()) {
    double largest = 0.0;
    for (const Animal& a : c.animals) largest = std::max(largest, a.area);
    c.unit = largest < UNIT_M2_BELOW ? "m2" : largest < UNIT_HA_BELOW ? "ha" : "km2";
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
