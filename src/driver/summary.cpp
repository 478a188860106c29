#include "driver/summary.hpp"

#include <map>

#include "bootstrap/engine.hpp"
#include "files/visible.hpp"
#include "run/records.hpp"
#include "run/sink.hpp"

namespace rb {

namespace {

// Characters of a UTF-8 text (the bytes that do not continue a character): a name of
// accented letters takes as many columns on a terminal as it has characters.
std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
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

std::vector<std::string> summaryHeading(std::size_t nameWidth) {
  // Over the columns of summaryRecord: ID 2-4, dates 7-25, fixes 26-31, area of all
  // locations 32-41, index 42-51, its interval 52-73, the 95% sample size 74-80; a names
  // column moves all but the ID right by its width and two blanks.
  const int shift = nameWidth > 0 ? static_cast<int>(nameWidth) + 2 : 0;
  Record h("0");
  h.T(2).A(" ID");
  if (nameWidth > 0) h.A(nameColumn("NAME", nameWidth));
  h.T(12 + shift).A("FROM - TO").T(26 + shift).A(" FIXES").T(32 + shift).A("  AREA ALL");
  h.T(42 + shift).A("     INDEX").T(57 + shift).A("95% INTERVAL").T(74 + shift).A("  N 95%");
  return {"0SUMMARY OF THE LOCATION SETS", h.str()};
}

std::string summaryRecord(const SetSummary& s, std::string_view name, std::size_t nameWidth) {
  Record r(" ");
  r.I(3, s.ID);
  if (nameWidth > 0) r.A(nameColumn(name, nameWidth));
  r.X(2).A(19, s.PERTXT).I(6, s.NPTS);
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
                  std::string_view output) {
  for (const auto& h : summaryHeading()) con.put(h);
  for (const auto& s : sets) con.put(summaryRecord(s));
  con.put(Record("0REPORT:      ").A(trimRight(report)).str());
  con.put(Record(" OUTPUT FILE: ").A(trimRight(output)).str());
}

}  // namespace rb
