#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bootstrap/engine.hpp"
#include "plot/fields.hpp"
#include "plot/plot.hpp"

namespace rb {

namespace {

constexpr double kLn20 = 2.995732273553991;  // -ln(0.05)
// Half a unit of the last decimal of B as the report prints it (F10.4).
constexpr double kHalfB = 0.00005;

bool sameKey(const OutRow& r, const ReportEntry& e) {
  return r.ID == e.ID && r.PERTXT == e.PERTXT && r.NPTS == e.NPTS && r.SAMSIZ == e.SAMSIZ;
}

std::string fmt(double v, int decimals) {
  char b[48];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}
std::string fmt1(double v) {
  return fmt(v, 1);
}

std::string fieldText(const Field& f) {
  return f ? fmt(*f, 2) : std::string("**********");
}

std::string idText(std::string id) {
  id.erase(0, id.find_first_not_of(' '));
  return id;
}

std::string countText(const Count& c) {
  return c ? std::to_string(*c) : std::string("***");
}

// The row and the entry of one sample size carry the same numbers, printed alike, when
// both files come from one run; other seeds on the same data give other numbers. The first
// that differs is named with both files.
void sameNumbers(const OutRow& r, const ReportEntry& e, std::string_view outName,
                 std::string_view rptName) {
  struct Pair {
    const char* what;
    const Field& row;
    const Field& entry;
    bool known;
  };
  const Pair pairs[] = {{"estimate", r.est, e.est, true},
                        {"standard error", r.se, e.se, true},
                        {"normal lower limit", r.nlo, e.nlo, true},
                        {"normal upper limit", r.nhi, e.nhi, true},
                        {"percentile lower limit", r.plo, e.plo, e.havePercentile},
                        {"percentile upper limit", r.phi, e.phi, e.havePercentile}};
  for (const Pair& p : pairs) {
    // Both fields were read from the same printed form: equal text gives equal values.
    if (!p.known || p.row == p.entry) continue;
    throw PlotError(atLine(
        outName, r.line,
        "the row of animal " + idText(r.ID) + ", sample size " + countText(r.SAMSIZ) +
            ", has the " + p.what + " " + fieldText(p.row) + " where the results-table entry at " +
            std::string(rptName) + ", line " + std::to_string(e.line) + " has " +
            fieldText(p.entry) + ": the output file and the report are of different runs"));
  }
}

bool hasText(const std::vector<std::string>& notes, std::string_view t) {
  for (const std::string& n : notes)
    if (n.find(t) != std::string::npos) return true;
  return false;
}

// The two verdicts of trackingVerdicts, from what the report prints. The report's note of a
// verdict settles it (the run decided in full precision); without one, the printed numbers
// decide where they can: rounding keeps order, so a printed area above the printed upper
// limit is above it in full precision too.
Verdicts verdictsOf(const Panel& p, const ReportSet& s) {
  Verdicts v;
  if (!s.fitted) return v;
  const bool noAsymptote = hasText(s.notes, "HAS NO ASYMPTOTE");
  // A sample size at 95% too large for its field (F8.1): a million or more.
  const bool n95Huge = s.n95Line && !s.n95 && !noAsymptote;
  if (noAsymptote || (!p.n95 && !n95Huge)) return v;
  v.given = true;
  if (hasText(s.notes, VERDICT_N95_ABOVE_FIXES) || n95Huge) {
    v.n95AboveFixes = true;
  } else if (p.fixes) {
    v.n95AboveFixes = *p.n95 > *p.fixes;
  } else if (*p.n95 < 1000.0) {
    v.n95AboveFixes = false;  // the fixes, 1000 or more, are above it
  }
  if (hasText(s.notes, kNotLevelled) || hasText(s.notes, VERDICT_AREA_ABOVE_INDEX)) {
    v.areaAllAboveIndex = true;
  } else if (p.areaAll && p.indexHi) {
    v.areaAllAboveIndex = *p.areaAll > *p.indexHi;
  }
  return v;
}

// The curve from the printed coefficients, or refitted from the rows when either of them
// did not fit its field.
void curveOf(Panel& p, const std::vector<OutRow>& all, const ReportSet& s, const ReportInfo& rpt) {
  double HW1 = 0.0;
  bool haveHW = false;
  if (s.A && s.B) {
    Curve c{*s.A, *s.B, false};
    // B carries only four decimals; the sample size at 95% (ln 20 / B, one decimal) often
    // pins it closer, within the range that B's own rounding leaves.
    if (s.n95 && *s.n95 > 0.0 && c.B > 0.0)
      c.B = std::clamp(kLn20 / *s.n95, *s.B - kHalfB, *s.B + kHalfB);
    p.curve = c;
  } else {
    std::vector<double> X, Y;
    bool complete = true;
    for (const OutRow& r : all) {
      if (!r.est || !r.SAMSIZ) complete = false;
      X.push_back(r.SAMSIZ.value_or(0));
      Y.push_back(r.est.value_or(0.0));
    }
    const int maxit = rpt.haveMaxit ? rpt.MAXIT : (s.warnMaxit > 0 ? s.warnMaxit : rpt.MAXIT);
    Curve c;
    int IER = 0;
    if (!complete) {
      p.notes.push_back(
          "CURVE NOT DRAWN: A OR B IS NOT PRINTED IN FULL AND SOME MEAN AREAS OR SAMPLE SIZES ARE "
          "NOT EITHER");
    } else if (refitCurve(X, Y, maxit, rpt.USERST ? &rpt.START : nullptr, c, HW1, IER)) {
      p.curve = c;
      haveHW = true;
      p.notes.push_back("A OR B IS NOT PRINTED IN FULL: CURVE REFITTED FROM THE OUTPUT-FILE ROWS");
    } else {
      p.notes.push_back("CURVE NOT DRAWN: A OR B IS NOT PRINTED IN FULL AND THE REFIT FAILED");
    }
  }

  p.index = s.indexA;
  if (!p.index && p.curve) p.index = p.curve->A;
  if (s.indexLo && s.indexHi) {
    p.indexLo = s.indexLo;
    p.indexHi = s.indexHi;
  } else if (haveHW && p.index) {
    p.indexLo = *p.index - HW1;
    p.indexHi = *p.index + HW1;
  }
  p.n95 = s.n95;
  if (!p.n95 && p.curve && p.curve->B > 0.0) p.n95 = kLn20 / p.curve->B;
}

}  // namespace

namespace {

// Rows left after the last set of the report: accepted, and named, only when the report
// has no normal end and they are of one set (the set being written when the run stopped).
void leftoverRows(const std::vector<OutRow>& rows, std::size_t next, const ReportInfo& rpt,
                  std::string_view outName, std::string_view rptName, Figure& fig) {
  if (next >= rows.size()) return;
  const OutRow& f = rows[next];
  bool oneSet = rpt.ending != ReportInfo::Ending::Normal;
  for (std::size_t i = next; oneSet && i < rows.size(); ++i)
    oneSet = rows[i].ID == f.ID && rows[i].PERTXT == f.PERTXT && rows[i].NPTS == f.NPTS;
  if (!oneSet)
    throw PlotError(
        atLine(outName, f.line, "the row has no results-table entry in " + std::string(rptName)));
  fig.remarks.push_back("ANIMAL " + idText(f.ID) + ": " + std::to_string(rows.size() - next) +
                        " ROWS OF THE OUTPUT FILE WITHOUT ENTRIES IN THE REPORT: NOT DRAWN");
}

}  // namespace

Figure buildFigure(const std::vector<OutRow>& rows, const ReportInfo& rpt, std::string_view outName,
                   std::string_view rptName, const std::map<int, std::string>* names) {
  Figure fig;
  fig.caption = "HOME RANGE AREA BY SAMPLE SIZE: " + std::string(outName);
  const bool normalEnd = rpt.ending == ReportInfo::Ending::Normal;
  if (rpt.ending == ReportInfo::Ending::Abnormal) {
    std::string t = "THE RUN ENDED ABNORMALLY";
    for (std::size_t i = 0; i < rpt.endReason.size(); ++i)
      t += (i == 0 ? ": " : " ") + rpt.endReason[i];
    fig.remarks.push_back(t);
  } else if (rpt.ending == ReportInfo::Ending::None) {
    fig.remarks.push_back(
        "THE REPORT HAS NO CLOSING RECORD (THE RUN MAY HAVE BEEN STOPPED): THE SETS IT HOLDS ARE "
        "DRAWN");
  }
  std::size_t next = 0;  // the next row to pair with an entry
  for (std::size_t k = 0; k < rpt.sets.size(); ++k) {
    const ReportSet& s = rpt.sets[k];
    if (s.entries.empty()) {
      fig.skipped.push_back(s.ID);
      continue;
    }
    // The report ends inside this set: its rows are drawn as far as both files hold them.
    const bool cutShort = !normalEnd && k + 1 == rpt.sets.size() && !s.complete;
    if (!normalEnd && next == rows.size()) {
      // The output file ends at a set boundary before the report does.
      fig.remarks.push_back("ANIMAL " + idText(s.ID) +
                            ": IN THE REPORT BUT NOT IN THE OUTPUT FILE: NOT DRAWN");
      continue;
    }
    Panel p;
    p.ID = s.ID;
    p.PERTXT = s.entries.front().PERTXT;
    p.fixes = s.entries.front().NPTS;
    if (names != nullptr) {
      int id = 0;
      if (readInt(s.ID, id) == FieldState::Number)
        if (const auto it = names->find(id); it != names->end()) p.name = it->second;
    }
    std::vector<OutRow> all;  // every row of the set, drawn or not
    for (const ReportEntry& e : s.entries) {
      if (cutShort && next >= rows.size()) break;
      if (next >= rows.size())
        throw PlotError(atLine(rptName, e.line,
                               "the results-table entry has no row in " + std::string(outName)));
      const OutRow& r = rows[next++];
      if (!sameKey(r, e))
        throw PlotError(atLine(outName, r.line,
                               "the row does not match the results-table entry at " +
                                   std::string(rptName) + ", line " + std::to_string(e.line)));
      sameNumbers(r, e, outName, rptName);
      all.push_back(r);
      // A sample size of 1000 or more is printed as asterisks: it has no place on the axis.
      if (r.SAMSIZ) p.rows.push_back(r);
    }
    // The fit follows the step of all fixes, the set's last entry.
    if (s.fitted && !all.empty()) p.areaAll = all.back().est;

    if (s.fitted) {
      curveOf(p, all, s, rpt);
    }
    p.verdicts = verdictsOf(p, s);
    // The verdict lines say what these notes of the report say.
    for (const std::string& n : s.notes)
      if (n != kNotLevelled && n.find(VERDICT_N95_ABOVE_FIXES) == std::string::npos &&
          n.find(VERDICT_AREA_ABOVE_INDEX) == std::string::npos)
        p.notes.push_back(n);
    if (!s.fitted && s.notes.empty())
      p.notes.push_back("NO CURVE IS FITTED FOR THIS SET IN THE REPORT");
    if (cutShort) p.notes.push_back("THE REPORT ENDS INSIDE THIS SET: IT MAY BE INCOMPLETE");
    if (!s.converged) {
      const int m = s.warnMaxit > 0 ? s.warnMaxit : rpt.MAXIT;
      p.notes.push_back("FAILURE TO CONVERGE AFTER " + std::to_string(m) +
                        " ITERATIONS: THE FITTED CURVE IS SUSPECT");
    }
    if (const std::size_t unplaced = all.size() - p.rows.size(); unplaced > 0)
      p.notes.push_back(std::to_string(unplaced) +
                        (unplaced > 1 ? " ROWS HAVE A SAMPLE SIZE" : " ROW HAS A SAMPLE SIZE") +
                        " OF 1000 OR MORE, PRINTED AS ***: NOT DRAWN (THE TABLES OF --csv GIVE "
                        "THEM IN FULL)");
    int hidden = 0;
    for (const OutRow& r : p.rows)
      if (!r.est) ++hidden;
    if (hidden > 0)
      p.notes.push_back(std::to_string(hidden) + " MEAN AREA" + (hidden > 1 ? "S" : "") +
                        " NOT PRINTED IN FULL (ASTERISKS): NOT DRAWN");
    if (p.n95 && p.curve && !p.rows.empty()) {
      int maxN = 0;
      for (const OutRow& r : p.rows) maxN = std::max(maxN, *r.SAMSIZ);
      if (*p.n95 > 3.0 * maxN)
        p.notes.push_back("95% OF INDEX AT SAMPLE SIZE " + fmt1(*p.n95) +
                          ": FAR BEYOND THE LARGEST SAMPLE SIZE, NOT MARKED");
    }
    fig.panels.push_back(std::move(p));
  }
  if (normalEnd) {
    if (next < rows.size())
      throw PlotError(atLine(outName, rows[next].line,
                             "the row has no results-table entry in " + std::string(rptName)));
  } else {
    leftoverRows(rows, next, rpt, outName, rptName, fig);
  }
  return fig;
}

}  // namespace rb

namespace rb {

namespace {

void indexVerdicts(const Panel& p, std::vector<Verdict>& v);

// The verdicts of a figure for readers, each said either way: what the fit says of the
// tracking, in words.
std::vector<Verdict> paperVerdicts(const Panel& p) {
  std::vector<Verdict> v;
  if (p.days) {
    if (!p.timeVerdict.empty()) {
      Verdict t;
      t.text = timeVerdictWords(p.timeVerdict, p.models.powZ, t.warns);
      v.push_back(t);
    }
    return v;
  }
  indexVerdicts(p, v);
  // Whether the exponential follows its own means, after the index's verdicts.
  if (p.missesMeans.value_or(false)) v.push_back({missesWords(p.models), true});
  return v;
}

void indexVerdicts(const Panel& p, std::vector<Verdict>& v) {
  const Verdicts& d = p.verdicts;
  if (!d.given || !p.n95) return;
  const std::string fixes = p.fixes ? std::to_string(*p.fixes) : std::string("?");
  if (d.n95AboveFixes)
    v.push_back(*d.n95AboveFixes
                    ? Verdict{"More fixes needed: 95% of the index at " + fmt1(*p.n95) +
                                  " fixes, above the " + fixes + " taken",
                              true}
                    : Verdict{"Enough fixes: 95% of the index at " + fmt1(*p.n95) + " of " + fixes +
                                  " fixes",
                              false});
  if (d.areaAllAboveIndex) {
    const std::string all = p.areaAll ? " " + fmt(*p.areaAll, 2) : std::string();
    const std::string upper =
        p.indexHi ? " (upper limit " + fmt(*p.indexHi, 2) + ")" : std::string();
    v.push_back(*d.areaAllAboveIndex ? Verdict{"Not levelled off: area of all fixes" + all +
                                                   ", above the index's interval" + upper,
                                               true}
                                     : Verdict{"Levelled off: area of all fixes" + all +
                                                   ", within the index's interval",
                                               false});
  }
}

}  // namespace

std::vector<Verdict> verdictItems(const Panel& p) {
  if (p.paper) return paperVerdicts(p);
  std::vector<Verdict> v;
  for (std::string& t : verdictLines(p)) v.push_back({std::move(t), true});
  return v;
}

std::vector<std::string> verdictLines(const Panel& p) {
  std::vector<std::string> v;
  if (p.paper) {
    for (Verdict& t : paperVerdicts(p)) v.push_back(std::move(t.text));
    return v;
  }
  const Verdicts& d = p.verdicts;
  if (!d.given) return v;
  const std::string n95 = std::string(VERDICT_N95_ABOVE_FIXES);
  if (d.n95AboveFixes.value_or(false)) {
    std::string t = n95 + ": ";
    t += p.n95 ? fmt1(*p.n95) : std::string("1000000 OR MORE");
    t +=
        " AGAINST " + (p.fixes ? std::to_string(*p.fixes) : std::string("1000 OR MORE")) + " FIXES";
    v.push_back(t);
  } else if (!d.n95AboveFixes) {
    v.push_back(n95 + ": NOT KNOWN, THE NUMBER OF FIXES IS NOT PRINTED IN FULL");
  }
  const std::string area = std::string(VERDICT_AREA_ABOVE_INDEX);
  if (d.areaAllAboveIndex.value_or(false)) {
    std::string t = area;
    // The numbers where they show it; equal as printed, the run's note alone tells.
    if (p.areaAll && p.indexHi && *p.areaAll > *p.indexHi)
      t += ": " + fmt(*p.areaAll, 2) + " AGAINST " + fmt(*p.indexHi, 2);
    v.push_back(t);
  } else if (!d.areaAllAboveIndex) {
    v.push_back(area + ": NOT KNOWN, AN AREA IS NOT PRINTED IN FULL");
  }
  return v;
}

}  // namespace rb
