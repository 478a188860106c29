// The unit of the areas: rangeprep knows it when it writes a location file and puts it in
// the names map's `unit` column; the run's files themselves do not carry it.
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "files/csv.hpp"
#include "plot/plot.hpp"

namespace rb {

namespace {

// As --unit allows: the axis label holds the unit after "AREA (".
constexpr std::size_t kMaxUnit = 24;

std::string lowerTrimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  std::string t(s);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a byte above 0x7F gives where char is signed.
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// stat follows symbolic links, so a link to a regular file counts; a directory or a missing path
// does not.
bool regularFile(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// True with an empty unit means that the map names none. Each false return sets why and leaves
// unit empty.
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
  // A map without a single row is no error: next fails, failed() is false, and the result is true
  // with no unit.
  if (!csv.next(f)) {
    if (csv.failed()) why = path + ": " + csv.error();
    return !csv.failed();
  }
  // f.size() stands for "no such column"; if several headers match, the last one wins.
  std::size_t col = f.size();
  for (std::size_t k = 0; k < f.size(); ++k)
    if (lowerTrimmed(f[k]) == "unit") col = k;
  if (col == f.size()) return true;  // a map written before the unit travelled with it
  int firstLine = 0;
  while (csv.next(f)) {
    if (col >= f.size()) continue;
    const std::string u = trimmed(f[col]);
    if (u.empty()) continue;
    // The first non-empty cell sets the unit for the whole map. Later cells must match it in case
    // too, so "m2" and "M2" conflict.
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
  // next also returns false on a parse error, so a unit gathered before the bad row must be
  // dropped.
  if (csv.failed()) {
    why = path + ": " + csv.error();
    unit.clear();
    return false;
  }
  // The size is in bytes, so a two-byte UTF-8 character counts twice. An empty unit passes, hence
  // firstLine is set whenever the message below uses it.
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

// Only the last extension goes: "d/a.b.csv" gives "d/a.b-names.csv".
std::string mapBeside(const std::string& locations) {
  const std::filesystem::path p(locations);
  return (p.parent_path() / (p.stem().string() + "-names.csv")).string();
}

// The name as given comes first, then the one beside the report: "in.csv" with "out/r.rpt" gives
// "in.csv", "out/in.csv".
std::vector<std::string> runPaths(const std::string& name, const std::string& rptPath) {
  if (name.empty()) return {};
  std::vector<std::string> v = {name};
  const std::filesystem::path p(name);
  const std::filesystem::path dir = std::filesystem::path(rptPath).parent_path();
  if (p.is_relative() && !dir.empty()) v.push_back((dir / p).string());
  return v;
}

// A unit in the arguments wins, then the map they name, then one found beside the input. A named
// map skips the regularFile test, so failing to read it leaves a remark, while a missing guessed
// map silently gives "".
std::string areaUnit(const PlotArgs& a, const ReportInfo& rpt, std::vector<std::string>& remarks) {
  if (!a.unit.empty()) return a.unit;
  std::string map = a.names;
  if (map.empty() && !rpt.INFILE.empty())
    for (const std::string& t : runPaths(mapBeside(rpt.INFILE), a.rpt))
      if (regularFile(t)) {
        map = t;
        break;
      }
  if (map.empty()) return "";
  std::string unit, why;
  if (!mapUnit(map, unit, why)) {
    remarks.push_back("THE UNIT OF THE AREAS IS NOT KNOWN: " + why);
    return "";
  }
  return unit;
}

}  // namespace rb
