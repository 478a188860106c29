#include <cstdlib>
#include <string>

#include "plot/fields.hpp"
#include "plot/plot.hpp"

namespace rb {

namespace {

// The error of a field that does not hold what it should, naming the line and columns.
PlotError fieldError(std::string_view name, int line, std::string_view text, int from, int to,
                     std::string_view what, std::string_view kind) {
  return PlotError(atLine(name, line,
                          std::string(what) + " in columns " + std::to_string(from) + "-" +
                              std::to_string(to) + " is not " + std::string(kind) + ": \"" +
                              cols(text, from, to) + "\""));
}

// A number field of a row or a record; Bad ends the reading with the line named.
Field realField(std::string_view name, int line, std::string_view text, int from, int to,
                std::string_view what) {
  double v = 0.0;
  switch (readReal(cols(text, from, to), v)) {
    case FieldState::Number:
      return v;
    case FieldState::Stars:
      return std::nullopt;
    case FieldState::Bad:
      break;
  }
  throw fieldError(name, line, text, from, to, what, "a number");
}

int intField(std::string_view name, int line, std::string_view text, int from, int to,
             std::string_view what) {
  int v = 0;
  if (readInt(cols(text, from, to), v) == FieldState::Number) return v;
  throw fieldError(name, line, text, from, to, what, "a whole number");
}

// A count field (I3): asterisks stand for a value of 1000 or more, which the field cannot
// hold; anything else must be a whole number.
Count countField(std::string_view name, int line, std::string_view text, int from, int to,
                 std::string_view what) {
  int v = 0;
  switch (readInt(cols(text, from, to), v)) {
    case FieldState::Number:
      return v;
    case FieldState::Stars:
      return std::nullopt;
    case FieldState::Bad:
      break;
  }
  throw fieldError(name, line, text, from, to, what, "a whole number");
}

bool blankLine(std::string_view s) {
  return s.find_first_not_of(" \t") == std::string_view::npos;
}

bool startsWith(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}

std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::vector<OutRow> parseOutput(const std::vector<std::string>& lines, std::string_view name) {
  std::vector<OutRow> rows;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& s = lines[i];
    const int ln = static_cast<int>(i) + 1;
    if (blankLine(s)) continue;
    const auto last = s.find_last_not_of(' ');
    if (last + 1 != 90)
      throw PlotError(atLine(name, ln,
                             "not a row of the output file (90 columns expected, the last "
                             "non-blank is in column " +
                                 std::to_string(last + 1) + ")"));
    if (s[2] != ' ' || s[22] != ' ' || s[26] != ' ')
      throw PlotError(atLine(name, ln,
                             "not a row of the output file (columns 3, 23 and 27 "
                             "must be blank)"));
    OutRow r;
    r.line = ln;
    r.ID = s.substr(0, 2);
    r.PERTXT = s.substr(3, 19);
    r.NPTS = countField(name, ln, s, 24, 26, "the number of locations");
    r.SAMSIZ = countField(name, ln, s, 28, 30, "the sample size");
    r.est = realField(name, ln, s, 31, 40, "the estimate");
    r.se = realField(name, ln, s, 41, 50, "the standard error");
    r.nlo = realField(name, ln, s, 51, 60, "the normal lower limit");
    r.nhi = realField(name, ln, s, 61, 70, "the normal upper limit");
    r.plo = realField(name, ln, s, 71, 80, "the percentile lower limit");
    r.phi = realField(name, ln, s, 81, 90, "the percentile upper limit");
    rows.push_back(std::move(r));
  }
  return rows;
}

namespace {

// The closing record of a run: "0NORMAL TERMINATION." with its stamp, or, after a failure
// or a signal, "ABNORMAL TERMINATION." (carriage control blank or "0").
enum class Closing { None, Normal, Abnormal };
Closing closingOf(std::string_view s) {
  if (s.empty() || (s[0] != '0' && s[0] != ' ')) return Closing::None;
  const std::string t = trimmed(s.substr(1));
  if (startsWith(t, "NORMAL TERMINATION.")) return Closing::Normal;
  if (startsWith(t, "ABNORMAL TERMINATION.")) return Closing::Abnormal;
  return Closing::None;
}

bool isEntry(std::string_view s) {
  return s.size() >= 70 && s.substr(61, 9) == " <= X <= ";
}
bool isPercentile(std::string_view s) {
  return s.size() >= 70 && s.substr(61, 9) == " <= Y <= ";
}

// The last record of the fixed interval notes, which end every set that has entries; the
// warning box alone may follow it.
constexpr std::string_view kNotesEnd = "              COMPUTED ABOVE";

// Records that belong to a set's page, so that the reason of an abnormal end, read
// backwards from its closing record, stops at them.
bool setRecord(std::string_view s) {
  return startsWith(s, "1") || startsWith(s, "   ANIMAL ID: ") || isEntry(s) || isPercentile(s) ||
         startsWith(s, "0HOME RANGE SIZE INDEX") || startsWith(s, "   A = ") ||
         startsWith(s, "   B = ") || startsWith(s, " *") || startsWith(s, "0* *") ||
         startsWith(s, "                        HOME RANGE AREA = ") || s == kNotesEnd;
}

}  // namespace

ReportInfo parseReport(const std::vector<std::string>& lines, std::string_view name) {
  static constexpr std::string_view kAnimal = "   ANIMAL ID: ";
  static constexpr std::string_view kInfile = "0INPUT FILE:  ";
  static constexpr std::string_view kSetInfile = "0  INPUT FILE:  ";
  static constexpr std::string_view kMaxit =
      "   8) MAXIMUM NUMBER OF REGRESSION ITERATIONS FOR CONVERGENCE: ";
  static constexpr std::string_view kUserst = "   9) START REGRESSION WITH USER SPECIFIED VALUES? ";
  static constexpr std::string_view kStart1 = "           SPECIFIED VALUE, PARAMETER 1:  ";
  static constexpr std::string_view kStart2 = "           SPECIFIED VALUE, PARAMETER 2:  ";
  static constexpr std::string_view kIndex = "0HOME RANGE SIZE INDEX";
  static constexpr std::string_view kA = "   A = ";
  static constexpr std::string_view kB = "   B = ";
  static constexpr std::string_view kN95 = "0      AT 95% OF INDEX, SAMPLE SIZE     = ";
  static constexpr std::string_view kArea95 = "                        HOME RANGE AREA = ";
  static constexpr std::string_view kWarn = " * FAILURE TO CONVERGE AFTER ";

  ReportInfo info;
  // The end of the run: its closing record, and for an abnormal end the records of its
  // reason just before it (up to a blank record or a record of a set's page).
  std::size_t reasonFrom = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Closing c = closingOf(lines[i]);
    if (c == Closing::None) continue;
    reasonFrom = i;
    info.ending = c == Closing::Normal ? ReportInfo::Ending::Normal : ReportInfo::Ending::Abnormal;
    if (c == Closing::Abnormal) {
      std::size_t j = i;
      while (j > 0 && blankLine(lines[j - 1])) --j;
      while (j > 0 && !blankLine(lines[j - 1]) && !setRecord(lines[j - 1])) --j;
      reasonFrom = j;
      for (std::size_t k = j; k < i; ++k)
        if (!blankLine(lines[k])) info.endReason.push_back(trimmed(lines[k].substr(1)));
    }
    break;
  }

  ReportSet* cur = nullptr;
  for (std::size_t i = 0; i < reasonFrom; ++i) {
    const std::string& s = lines[i];
    const int ln = static_cast<int>(i) + 1;
    if (startsWith(s, "1")) {  // a new page: the title block of the next set
      cur = nullptr;
      continue;
    }
    if (startsWith(s, kAnimal)) {
      info.sets.emplace_back();
      cur = &info.sets.back();
      cur->line = ln;
      cur->ID = cols(s, 15, 16);
      continue;
    }
    if (info.INFILE.empty() && (startsWith(s, kInfile) || startsWith(s, kSetInfile))) {
      std::string f = s.substr(startsWith(s, kInfile) ? kInfile.size() : kSetInfile.size());
      while (!f.empty() && f.back() == ' ') f.pop_back();
      info.INFILE = f;
      continue;
    }
    if (cur == nullptr) {
      if (startsWith(s, kMaxit)) {
        const int at = static_cast<int>(kMaxit.size());
        info.MAXIT = intField(name, ln, s, at + 1, at + 5, "the iteration limit");
        info.haveMaxit = true;
      } else if (startsWith(s, kUserst)) {
        const int at = static_cast<int>(kUserst.size());
        info.USERST = cols(s, at + 1, at + 1) == "Y";
      } else if (startsWith(s, kStart1) || startsWith(s, kStart2)) {
        const std::string f = trimmed(s.substr(kStart1.size()));
        char* end = nullptr;
        const double v = std::strtod(f.c_str(), &end);
        if (f.empty() || end != f.c_str() + f.size())
          throw PlotError(atLine(name, ln, "the start value is not a number: \"" + f + "\""));
        info.START[startsWith(s, kStart1) ? 0 : 1] = v;
      } else if (isEntry(s)) {
        throw PlotError(atLine(name, ln, "a results-table entry before any animal line"));
      }
      continue;
    }
    if (startsWith(s, kWarn)) {
      cur->converged = false;
      int m = 0;
      if (readInt(cols(s, 30, 34), m) == FieldState::Number) cur->warnMaxit = m;
      continue;
    }
    if (s == kNotesEnd) {
      cur->complete = true;
      continue;
    }
    // After the interval notes only the warning box belongs to the set; records a run
    // writes between sets are passed over.
    if (cur->complete) continue;
    if (isEntry(s) && startsWith(s, " ")) {
      ReportEntry e;
      e.line = ln;
      e.ID = cols(s, 2, 3);
      e.PERTXT = cols(s, 5, 23);
      e.NPTS = countField(name, ln, s, 25, 27, "the number of locations");
      e.SAMSIZ = countField(name, ln, s, 29, 31, "the sample size");
      e.est = realField(name, ln, s, 32, 41, "the estimate");
      e.se = realField(name, ln, s, 42, 51, "the standard error");
      e.nlo = realField(name, ln, s, 52, 61, "the normal lower limit");
      e.nhi = realField(name, ln, s, 71, 80, "the normal upper limit");
      if (e.ID != cur->ID)
        throw PlotError(atLine(
            name, ln,
            "the entry's ID \"" + e.ID + "\" differs from the animal line's \"" + cur->ID + "\""));
      if (!cur->entries.empty()) {
        const ReportEntry& f = cur->entries.front();
        if (e.PERTXT != f.PERTXT || e.NPTS != f.NPTS)
          throw PlotError(atLine(name, ln,
                                 "the entry's date range or number of locations "
                                 "differs from the set's first entry"));
      }
      cur->entries.push_back(std::move(e));
    } else if (isPercentile(s)) {
      // The second record of the entry just read.
      if (!cur->entries.empty() && cur->entries.back().line + 1 == ln) {
        ReportEntry& e = cur->entries.back();
        e.havePercentile = true;
        e.plo = realField(name, ln, s, 52, 61, "the percentile lower limit");
        e.phi = realField(name, ln, s, 71, 80, "the percentile upper limit");
      }
    } else if (startsWith(s, kIndex)) {
      cur->fitted = true;
      cur->indexA = realField(name, ln, s, 32, 41, "the index");
      cur->indexSE = realField(name, ln, s, 42, 51, "the standard error of the index");
      cur->indexLo = realField(name, ln, s, 52, 61, "the index's lower limit");
      cur->indexHi = realField(name, ln, s, 71, 80, "the index's upper limit");
    } else if (startsWith(s, kA)) {
      cur->A = realField(name, ln, s, 8, 17, "A");
    } else if (startsWith(s, kB)) {
      cur->B = realField(name, ln, s, 8, 17, "B");
    } else if (startsWith(s, kN95)) {
      const int at = static_cast<int>(kN95.size());
      cur->n95 = realField(name, ln, s, at + 1, at + 8, "the sample size at 95% of the index");
      cur->n95Line = true;
    } else if (startsWith(s, kArea95)) {
      const int at = static_cast<int>(kArea95.size());
      cur->area95 = realField(name, ln, s, at + 1, at + 8, "the area at 95% of the index");
    } else if (startsWith(s, "0")) {
      const std::string text = trimmed(s.substr(1));
      // Records of the table header, the fixed notes and the warning box say nothing of
      // this set; every other record that opens with a blank line is a note of the run.
      const bool boiler =
          text.empty() || text == "95% CONF. INT." || text == "REGRESSION COEFFICIENTS:" ||
          startsWith(text, "NOTE:  CONFIDENCE INTERVALS BASED ON") || startsWith(text, "* *");
      if (!boiler) cur->notes.push_back(text);
    }
  }
  if (lines.empty()) throw PlotError(std::string(name) + ": the file is empty");
  if (info.sets.empty())
    throw PlotError(atLine(name, static_cast<int>(lines.size()),
                           "no location set in the report (no \"   ANIMAL ID: \" line up to "
                           "the end)"));
  return info;
}

}  // namespace rb
