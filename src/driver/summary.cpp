#include "driver/summary.hpp"

#include "run/records.hpp"
#include "run/sink.hpp"

namespace rb {

std::vector<std::string> summaryHeading() {
  // Over the columns of summaryRecord: ID 2-4, dates 7-25, fixes 26-31, area of all
  // locations 32-41, index 42-51, its interval 52-73, the 95% sample size 74-80.
  Record h("0");
  h.T(2).A(" ID").T(12).A("FROM - TO").T(26).A(" FIXES").T(32).A("  AREA ALL");
  h.T(42).A("     INDEX").T(57).A("95% INTERVAL").T(74).A("  N 95%");
  return {"0SUMMARY OF THE LOCATION SETS", h.str()};
}

std::string summaryRecord(const SetSummary& s) {
  Record r(" ");
  r.I(3, s.ID).X(2).A(19, s.PERTXT).I(6, s.NPTS);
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
  if (s.notLevelled) r.A("  NOT LEVELLED OFF");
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
