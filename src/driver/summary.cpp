#include "driver/summary.hpp"

#include <algorithm>
#include <map>

#include "bootstrap/engine.hpp"
#include "console/records.hpp"
#include "console/sink.hpp"
#include "console/text.hpp"
#include "driver/tables.hpp"
#include "files/visible.hpp"

namespace rb {

namespace {

// A name of accented letters takes as many columns on a terminal as it has characters.
std::size_t characters(std::string_view s) {
  return charCount(s);
}

// The names column: two blanks, then the name padded to the width (never cut: a name is
// what the line is looked up by; a longer one only pushes its own line to the right).
// Control characters are shown escaped: a name from an export must not drive the terminal.
std::string nameColumn(std::string_view raw, std::size_t width) {
  const std::string name = visible(raw);
  std::string r = "  ";
  r += name;
  const std::size_t n = characters(name);
  if (n < width) r.append(width - n, ' ');
  return r;
}

}  // namespace

std::size_t nameColumnWidth(const std::map<int, std::string>& names) {
  std::size_t w = 4;  // "NAME"
  for (const auto& [id, name] : names) w = std::max(w, characters(visible(name)));
  return w;
}

std::string summaryDates(const LOCSET& set) {
  if (set.NPTS < 1) return set.PERTXT;
  const int* first = &set.IDATES[0];
  const int* last = &set.IDATES[3 * static_cast<std::size_t>(set.NPTS - 1)];
  if (first[2] < 1000 || first[2] > 9999 || last[2] < 1000 || last[2] > 9999) return set.PERTXT;
  return isoDate(first[0], first[1], first[2]) + " - " + isoDate(last[0], last[1], last[2]);
}

std::vector<std::string> summaryHeading(std::size_t nameWidth, std::size_t dateWidth,
                                        std::string_view unit) {
  // Over the columns of summaryRecord: ID 2-4, dates 7-25, fixes 26-31, area of all
  // locations 32-41, index 42-51, its interval 52-73, the 95% sample size 74-80; a names
  // column moves all but the ID right by its width and two blanks, ISO dates all after
  // them by 4.
  const int wide = dateWidth > 19 ? static_cast<int>(dateWidth) - 19 : 0;
  const int shift = (nameWidth > 0 ? static_cast<int>(nameWidth) + 2 : 0) + wide;
  Record h("0");
  h.T(2).A(" ID");
  if (nameWidth > 0) h.A(nameColumn("NAME", nameWidth));
  h.T(12 + shift - wide / 2).A("FROM - TO").T(26 + shift).A(" FIXES").T(32 + shift);
  h.A("  AREA ALL").T(42 + shift).A("     INDEX").T(57 + shift).A("95% INTERVAL");
  h.T(74 + shift).A("  N 95%");
  const std::string_view shown = unit == "km2" ? "km\xC2\xB2" : unit == "m2" ? "m\xC2\xB2" : unit;
  std::string title = "0SUMMARY OF THE LOCATION SETS (AREAS IN ";
  title += shown.empty() ? std::string_view("SQUARE COORDINATE UNITS") : shown;
  title += ')';
  return {title, h.str()};
}

std::string summaryRecord(const SetSummary& s, std::string_view name, std::size_t nameWidth,
                          std::size_t dateWidth) {
  Record r(" ");
  r.I(3, s.ID);
  if (nameWidth > 0) r.A(nameColumn(name, nameWidth));
  const std::string& dates = s.dates.empty() ? s.PERTXT : s.dates;
  r.X(2).A(static_cast<int>(std::max(dates.size(), dateWidth)), dates).I(6, s.NPTS);
  if (s.skipped) return r.A("  NOT ANALYSED: TOO FEW LOCATIONS").str();
  if (s.failed) return r.A("  NOT ESTIMATED: ITS POLYGONS FAIL").str();
  if (s.areaAll)
    r.F(10, 2, *s.areaAll);
  else
    r.X(10);
  if (!s.fit) return r.A("  CURVE NOT FITTED").str();
  const FitResult& f = *s.fit;
  r.F(10, 2, f.A).F(10, 2, f.A - f.HW1).A(" -").F(10, 2, f.A + f.HW1);
  if (f.n95)
    r.F(7, 1, *f.n95);
  else
    r.A("    ***");
  if (f.IER != 0) r.A("  NOT CONVERGED");
  if (s.verdicts.n95AboveFixes) r.A("  ").A(VERDICT_N95_ABOVE_FIXES);
  if (s.verdicts.areaAllAboveIndex) r.A("  ").A(VERDICT_AREA_ABOVE_INDEX);
  return r.str();
}

void writeSummary(RecordSink& con, std::span<const SetSummary> sets, std::string_view report,
                  std::string_view output, std::string_view unit) {
  std::size_t dateWidth = 19;
  for (const auto& s : sets) dateWidth = std::max(dateWidth, s.dates.size());
  for (const auto& h : summaryHeading(0, dateWidth, unit)) con.put(h);
  for (const auto& s : sets) con.put(summaryRecord(s, {}, 0, dateWidth));
  con.put(Record("0REPORT:      ").A(trimRight(report)).str());
  con.put(Record(" OUTPUT FILE: ").A(trimRight(output)).str());
}

}  // namespace rb
