// The unit of the areas: rangeprep knows it when it writes a location file and puts it in
// the names map's `unit` column; the run's files themselves do not carry it.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "files/csv.hpp"
#include "files/names.hpp"
#include "plot/plot.hpp"

namespace rb {

namespace {

// As --unit allows: the axis label holds the unit after "AREA (".
constexpr std::size_t kMaxUnit = 24;

// For matching heads only: " Unit" and "UNIT" both become "unit". The unit itself goes through
// trimmed(), which keeps its case.
std::string lowerTrimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  std::string t(s);
  // tolower takes only values of an unsigned char (or EOF); a byte above 0x7F could be negative as
  // a plain char.
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// stat follows symbolic links, so a link to a file counts. A folder or a missing path gives false,
// and areaUnit then tries its next place without a remark.
bool regularFile(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// True with an empty unit means that the map names none: no rows, no such column, or blank cells
// only. On false, unit is empty and why holds the reason.
bool mapUnit(const std::string& path, std::string& unit, std::string& why) {
  unit.clear();
  std::string text;
  try {
    for (const std::string& l : readLines(path, "names map")) text += l + "\n";
  } catch (const PlotError& e) {
    why = e.what();
    return false;
  }
  CsvReader csv(text);
  std::vector<std::string> f;
  // next() gives false both at the end and on an error; failed() tells them apart, so an empty map
  // is no failure.
  if (!csv.next(f)) {
    if (csv.failed()) why = path + ": " + csv.error();
    return !csv.failed();
  }
  // f.size() stands for "not found". Of several matching heads the last wins.
  std::size_t col = f.size();
  for (std::size_t k = 0; k < f.size(); ++k)
    if (lowerTrimmed(f[k]) == "unit") col = k;
  if (col == f.size()) return true;  // a map written before the unit travelled with it
  int firstLine = 0;
  while (csv.next(f)) {
    if (col >= f.size()) continue;
    const std::string u = trimmed(f[col]);
    if (u.empty()) continue;
    // The first unit found binds the later rows, compared with case: "ha" then "HA" is refused,
    // while "ha", blank, "ha" passes.
    if (unit.empty()) {
      unit = u;
      firstLine = csv.line();
    } else if (u != unit) {
      why = path + ", line " + std::to_string(csv.line()) + ": the unit \"" + u +
            "\" differs from \"" + unit + "\" of line " + std::to_string(firstLine);
      unit.clear();
      return false;
    }
  }
  // A broken row also ends the loop, so a unit read before it is dropped.
  if (csv.failed()) {
    why = path + ": " + csv.error();
    unit.clear();
    return false;
  }
  // An empty unit passes both tests, so firstLine is set whenever the message below needs it.
  bool printable = unit.size() <= kMaxUnit;
  for (char c : unit)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) printable = false;
  if (!printable) {
    why = path + ", line " + std::to_string(firstLine) + ": the unit \"" + unit +
          "\" is not a text of 1 to " + std::to_string(kMaxUnit) + " printable characters";
    unit.clear();
    return false;
  }
  return true;
}

// "d/fox.v2.csv" gives "d/fox.v2-names.csv": only the last extension goes.
std::string mapBeside(const std::string& locations) {
  const std::filesystem::path p(locations);
  return (p.parent_path() / (p.stem().string() + "-names.csv")).string();
}

// Candidates in order, not checked for existence: "a.csv" with the report "out/r.rpt" gives
// "a.csv", then "out/a.csv".
std::vector<std::string> runPaths(const std::string& name, const std::string& rptPath) {
  if (name.empty()) return {};
  std::vector<std::string> v = {name};
  const std::filesystem::path p(name);
  const std::filesystem::path dir = std::filesystem::path(rptPath).parent_path();
  if (p.is_relative() && !dir.empty()) v.push_back((dir / p).string());
  return v;
}

// Empty means that no contradiction was found, even if every set was skipped. An unreadable map
// counts as a contradiction, with the reader's reason.
std::string mapContradicts(const std::string& path, const ReportInfo& rpt) {
  std::map<int, NamedSet> sets;
  std::string why;
  if (!readNames(path, sets, why)) return why;
  // A run by date gives an animal a set per period: its ID comes back.
  std::map<std::string, int> times;
  for (const ReportSet& set : rpt.sets) ++times[set.ID];
  bool byDate = false;
  // One repeated ID is enough: 3, 3, 5 makes the whole report count as by date.
  for (const auto& [id, n] : times) byDate = byDate || n > 1;
  NamesCheck check(path, sets, byDate);
  for (const ReportSet& set : rpt.sets) {
    int id = 0;
    const std::string t = trimmed(set.ID);
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), id);
    // The test of p refuses "12a", from which from_chars would take 12.
    if (t.empty() || ec != std::errc() || p != t.data() + t.size()) continue;  // "**"
    if (set.entries.empty() || !set.entries.front().NPTS) continue;            // 1000 or more
    if (std::string w = check.check(id, *set.entries.front().NPTS); !w.empty()) return w;
  }
  return "";
}

// The order is the priority: report's folder, output's folder, then the path as given. With both
// files in "r", "d/m.csv" gives "r/d/m.csv" once, then "d/m.csv".
std::vector<std::string> mapPlaces(const std::string& map, const PlotArgs& a) {
  const std::filesystem::path p(map);
  if (p.is_absolute()) return {map};
  std::vector<std::string> v;
  auto add = [&v](const std::string& t) {
    if (std::find(v.begin(), v.end(), t) == v.end()) v.push_back(t);
  };
  for (const std::string* f : {&a.rpt, &a.out}) {
    const std::filesystem::path dir = std::filesystem::path(*f).parent_path();
    if (!dir.empty()) add((dir / p).string());
  }
  add(map);
  return v;
}

// An explicit unit wins, then the map in a.names, then one found from INFILE. Only the last is
// compared with the report here.
std::string areaUnit(const PlotArgs& a, const ReportInfo& rpt, std::vector<std::string>& remarks) {
  if (!a.unit.empty()) return a.unit;
  std::string map = a.names;
  // The first map beside the files given, or where the run was made, that can be the run's:
  // another study's map in the current folder would relabel every axis.
  std::string notOfRun;
  if (map.empty() && !rpt.INFILE.empty())
    for (const std::string& t : mapPlaces(mapBeside(rpt.INFILE), a)) {
      if (!regularFile(t)) continue;
      std::string unit, why;
      // A map that fails here ends the search; only one that contradicts the report lets the next
      // place be tried.
      if (!mapUnit(t, unit, why)) {
        remarks.push_back("THE UNIT OF THE AREAS IS NOT KNOWN: " + why);
        return "";
      }
      if (why = mapContradicts(t, rpt); !why.empty()) {
        // The first refusal is kept, and told only if no later place yields a map.
        if (notOfRun.empty()) notOfRun = why;
        continue;
      }
      map = t;
      break;
    }
  if (map.empty()) {
    if (!notOfRun.empty()) remarks.push_back("THE UNIT OF THE AREAS IS NOT KNOWN: " + notOfRun);
    return "";
  }
  std::string unit, why;
  if (!mapUnit(map, unit, why)) {
    remarks.push_back("THE UNIT OF THE AREAS IS NOT KNOWN: " + why);
    return "";
  }
  return unit;
}

}  // namespace rb
