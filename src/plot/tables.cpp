// The full-precision tables read into a figure: the entries table (one row per sample size
// and set) and the fits table (one row per set), as the command line, R or Python write them.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/csv.hpp"
#include "files/names.hpp"
#include "plot/fields.hpp"
#include "plot/plot.hpp"
#include "plot/table.hpp"

namespace rb {

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for a negative char, which
// a byte of accented text can be.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Only spaces and tabs go, and only at the two ends; a field of nothing but blanks becomes empty,
// which is how readTable recognises a blank line.
std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// Values no table writes as a number: the empty field of the command line, R's NA, pandas'
// NaN.
bool missing(const std::string& v) {
  // The spellings are matched exactly, so a caller that has lowered the case first must test for
  // "na" itself, as flag does.
  return v.empty() || v == "NA" || v == "NaN" || v == "nan";
}

}  // namespace

// The first record becomes the header and each later one a row, with rows and lines growing
// together so that lines[r] can be named in an error about rows[r].
Table readTable(const std::string& path, std::string_view what) {
  std::string text;
  for (const std::string& l : readLines(path, what)) text += l + "\n";
  // The reader gets the text in one piece rather than line by line, so where a record ends is its
  // decision and not that of readLines.
  CsvReader csv(text);
  Table t;
  t.path = path;
  std::vector<std::string> f;
  // A false from next can mean the end or a failure, so failed is asked first; otherwise a
  // malformed header would be reported as an empty file.
  if (!csv.next(f)) {
    if (csv.failed()) throw PlotError(path + ": " + csv.error());
    throw PlotError(std::string(what) + " " + path + ": the file is empty");
  }
  // Lowering the names here is what lets col compare exactly; the names passed to col and need
  // must therefore be written in lower case.
  for (const std::string& h : f) t.header.push_back(lower(trim(h)));
  while (csv.next(f)) {
    if (f.size() == 1 && trim(f[0]).empty()) continue;  // a blank line
    std::vector<std::string> low;
    for (const std::string& v : f) low.push_back(lower(trim(v)));
    // The row is lowered and trimmed as the header was, so a repeated header is recognised
    // whatever its case, and before its words could be refused as numbers.
    if (low == t.header) continue;  // the header again, where tables were joined by cat
    // This check keeps every stored row as wide as the header, and the accessors rely on it when
    // they index rows[r][k] without a range test.
    if (f.size() != t.header.size())
      throw PlotError(atLine(path, csv.line(),
                             std::to_string(f.size()) + " fields where the header has " +
                                 std::to_string(t.header.size())));
    // Blanks go but case stays, since names, files and units are shown and compared as written.
    for (std::string& v : f) v = trim(v);
    t.rows.push_back(f);
    t.lines.push_back(csv.line());
  }
  // A failure part way ends the loop just as the end of the file does; without this test a
  // truncated table would be returned as whole.
  if (csv.failed()) throw PlotError(path + ": " + csv.error());
  return t;
}

// Where two columns share a name, the first one is found.
int Table::col(std::string_view name) const {
  for (std::size_t k = 0; k < header.size(); ++k)
    if (header[k] == name) return static_cast<int>(k);
  return -1;
}

int Table::need(std::string_view name) const {
  const int k = col(name);
  if (k < 0)
    throw PlotError(path + ": no column \"" + std::string(name) +
                    "\" (give the tables --csv and --fits write, or R's or Python's steps and "
                    "fits)");
  return k;
}

// Only "NA" is turned into empty here; "NaN" comes through as text, while number treats both as
// missing.
std::string Table::text(std::size_t r, int k) const {
  if (k < 0) return {};
  const std::string& v = rows[r][static_cast<std::size_t>(k)];
  return v == "NA" ? std::string() : v;
}

Field Table::number(std::size_t r, int k) const {
  if (k < 0) return std::nullopt;
  const std::string& v = rows[r][static_cast<std::size_t>(k)];
  if (missing(v)) return std::nullopt;
  char* end = nullptr;
  const double d = std::strtod(v.c_str(), &end);
  // strtod stops at the first character it cannot use, so the whole field was a number only if end
  // reached its last character: "12 km" stops after 12 and is refused.
  if (end != v.c_str() + v.size())
    throw PlotError(
        atLine(path, lines[r],
               "the " + header[static_cast<std::size_t>(k)] + " \"" + v + "\" is not a number"));
  return d;
}

// Reading through number settles absent columns, missing values and bad text first, so k is a real
// index by the time a message uses it. A field "12.0" gives 12, while "12.5" differs from its
// truncated 12 and is refused.
std::optional<int> Table::whole(std::size_t r, int k) const {
  const Field d = number(r, k);
  if (!d) return std::nullopt;
  if (*d != static_cast<double>(static_cast<int>(*d)))  // an exact comparison: a count
    throw PlotError(atLine(path, lines[r],
                           "the " + header[static_cast<std::size_t>(k)] + " \"" +
                               rows[r][static_cast<std::size_t>(k)] + "\" is not a whole number"));
  return static_cast<int>(*d);
}

std::optional<bool> Table::flag(std::size_t r, int k) const {
  if (k < 0) return std::nullopt;
  const std::string v = lower(rows[r][static_cast<std::size_t>(k)]);
  if (v == "true" || v == "1") return true;
  if (v == "false" || v == "0") return false;
  // The value has been lowered, so R's NA arrives as "na", which missing does not list.
  if (missing(v) || v == "na") return std::nullopt;
  throw PlotError(atLine(
      path, lines[r],
      "the " + header[static_cast<std::size_t>(k)] + " \"" + v + "\" is neither true nor false"));
}

// Rows without a unit are passed over, and the first unit found is the one the rest must match
// letter for letter. Without a unit column k is -1, text returns empty for each row and so does
// this.
std::string Table::unitOf() const {
  const int k = col("unit");
  std::string unit;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string u = text(r, k);
    if (u.empty()) continue;
    if (unit.empty()) {
      unit = u;
    } else if (u != unit) {
      throw PlotError(atLine(path, lines[r],
                             "the unit \"" + u + "\" differs from \"" + unit +
                                 "\" of the rows above: areas of different units cannot share "
                                 "an axis"));
    }
  }
  return unit;
}

// The capital goes to the first letter, not the first character: "3 FIXES" becomes "3 Fixes".
std::string sentence(std::string_view s) {
  std::string t = lower(std::string(s));
  for (char& c : t)
    if (std::isalpha(static_cast<unsigned char>(c))) {
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      break;
    }
  return t;
}

namespace {

// What ties an entries row to its set's fits row: the set number R and Python give, else
// the columns that tell sets apart in the command line's tables (one run's periods by their
// dates, joined runs by their file).
std::string keyOf(const Table& t, std::size_t r, bool bySet) {
  // The file is part of the key because joined runs may use the same set numbers.
  if (bySet) return t.text(r, t.col("set")) + "|" + t.text(r, t.col("file"));
  std::string k;
  // Both tables must build the key from the same columns in the same order. An absent column adds
  // just its bar, so id 7 with 120 fixes and no dates or file gives "7|||120||" whether the
  // columns are empty or missing.
  for (const char* c : {"id", "first_date", "last_date", "fixes", "file"})
    k += t.text(r, t.col(c)) + "|";
  return k;
}

}  // namespace

namespace {

// A set's name: the table's, else the names map's for its animal number.
std::string setName(const std::string& tableName, const std::string& id,
                    const std::map<int, std::string>* names) {
  std::string name = unguarded(tableName);
  if (name.empty() && names != nullptr) {
    int n = 0;
    // An id that does not read as a number is not looked up, and the name stays empty.
    if (readInt(id, n) == FieldState::Number)
      if (const auto it = names->find(n); it != names->end()) name = it->second;
  }
  return name;
}

// The panels of the consecutive-days table, one per set (consecutive rows of one key).
std::vector<Panel> daysPanels(const std::string& path, const std::string& unit,
                              const std::map<int, std::string>* names) {
  const Table t = readTable(path, "days table");
  const int cId = t.need("id"), cW = t.need("w"), cMean = t.need("mean"), cSd = t.col("sd"),
            cMin = t.col("min"), cMax = t.col("max"), cWin = t.col("windows"),
            cName = t.col("name"), cFile = t.col("file"), cFirst = t.col("first_date"),
            cLast = t.col("last_date"), cSpan = t.col("span_days");
  // The units are compared only when both are known; an empty one on either side is accepted.
  if (const std::string u = t.unitOf(); !u.empty() && !unit.empty() && u != unit)
    throw PlotError(path + " gives areas in " + u + ", the fits table in " + unit +
                    ": tables of different units");
  std::vector<Panel> panels;
  std::string last;
  for (std::size_t r = 0; r < t.rows.size(); ++r) {
    const std::string key =
        t.text(r, cId) + "|" + t.text(r, cFirst) + "|" + t.text(r, cLast) + "|" + t.text(r, cFile);
    // A panel begins whenever the key changes, so the rows of a set must stand together; a key
    // that returns after another opens a second panel.
    if (panels.empty() || key != last) {
      Panel p;
      p.paper = true;
      p.days = true;
      p.ID = t.text(r, cId);
      p.name = setName(t.text(r, cName), p.ID, names);
      p.file = unguarded(t.text(r, cFile));
      p.firstDate = t.text(r, cFirst);
      p.lastDate = t.text(r, cLast);
      p.fixes = t.whole(r, cSpan);  // the days the track spans: the longest window
      p.notes.push_back("Shaded from the smallest to the largest window; at w = " +
                        (p.fixes ? std::to_string(*p.fixes) : std::string("the span")) +
                        " days the window is the whole track");
      panels.push_back(std::move(p));
      last = key;
    }
    // The reference is taken after the push above, which may move the panels in memory.
    Panel& p = panels.back();
    OutRow o;
    o.line = t.lines[r];
    o.SAMSIZ = t.whole(r, cW);
    // A row without a window length is dropped before anything is stored, which keeps rows and
    // windows in step, one count for each row.
    if (!o.SAMSIZ) continue;
    // The row type is shared with the bootstrap panels: here est holds the mean, se the standard
    // deviation, and plo and phi the smallest and largest window.
    o.est = t.number(r, cMean);
    o.se = t.number(r, cSd);
    o.plo = t.number(r, cMin);
    o.phi = t.number(r, cMax);
    p.rows.push_back(o);
    p.windows.push_back(t.whole(r, cWin).value_or(0));
  }
  return panels;
}

}  // namespace

Figure tablesFigure(const std::string& entriesPath, const std::string& fitsPath,
                    const std::map<int, std::string>* names, const std::string* daysPath) {
  const Table e = readTable(entriesPath, "entries table");
  const Table f = readTable(fitsPath, "fits table");
  // Set numbers serve as keys only when both tables have them; otherwise the keys rest on the
  // other columns, and id becomes compulsory in both.
  const bool bySet = e.col("set") >= 0 && f.col("set") >= 0;
  if (!bySet) {
    e.need("id");
    f.need("id");
  }
  const int eN = e.need("sample_size"), eEst = e.need("estimate"), eSe = e.col("std_err"),
            eXl = e.col("x_low"), eXh = e.col("x_high"), eYl = e.col("y_low"),
            eYh = e.col("y_high");
  const int fId = f.col("id"), fName = f.col("name"), fFile = f.col("file"),
            fFirst = f.col("first_date"), fLast = f.col("last_date"), fFixes = f.col("fixes"),
            fAll = f.col("area_all"), fIdx = f.need("index"), fLo = f.col("index_low"),
            fHi = f.col("index_high"), fB = f.col("b"), fN95 = f.col("n95"),
            fStatus = f.col("status"), fNote = f.col("note"), fV1 = f.col("n95_above_fixes"),
            fV2 = f.col("area_all_above_index");

  Figure fig;
  fig.paper = true;
  fig.caption = "Home range area by sample size";
  std::string unit = f.unitOf();
  // The unit eu stays in scope through the else branch, so the entries table supplies the unit
  // when the fits table gives none.
  if (const std::string eu = e.unitOf(); !eu.empty() && !unit.empty() && eu != unit)
    throw PlotError(entriesPath + " gives areas in " + eu + ", " + fitsPath + " in " + unit +
                    ": tables of different units");
  else if (unit.empty())
    unit = eu;
  fig.unit = unit;

  // The entries of each set, in the order the table gives them.
  std::vector<std::string> groupKey;
  std::vector<std::vector<std::size_t>> groupRows;
  for (std::size_t r = 0; r < e.rows.size(); ++r) {
    const std::string k = keyOf(e, r, bySet);
    // Only neighbouring rows are joined. Keys A, A, B, A give three groups, rows 0 and 1, row 2,
    // and row 3, so runs that share a key can remain separate.
    if (groupKey.empty() || groupKey.back() != k) {
      groupKey.push_back(k);
      groupRows.emplace_back();
    }
    groupRows.back().push_back(r);
  }
  std::vector<bool> used(groupKey.size(), false);
  // The consecutive-days models and verdict of every fits row, for the days panels.
  struct DaysFit {
    std::string id, first, last, file;
    CurveModels models;
    std::string verdict;
  };
  std::vector<DaysFit> daysFits;
  const int fVerdict = f.col("time_verdict"), fMisses = f.col("misses_means");

  for (std::size_t r = 0; r < f.rows.size(); ++r) {
    Panel p;
    p.paper = true;
    p.unit = unit;
    // Without an id column the keys must be by set, as need would have refused the table
    // otherwise, so the set column is there to fall back on.
    p.ID = fId >= 0 ? f.text(r, fId) : f.text(r, f.col("set"));
    p.name = setName(f.text(r, fName), p.ID, names);
    p.file = unguarded(f.text(r, fFile));
    p.firstDate = f.text(r, fFirst);
    p.lastDate = f.text(r, fLast);
    p.fixes = f.whole(r, fFixes);
    // Stored before the row can be skipped for want of entries, so that a days panel of the same
    // set still finds its models and verdict.
    daysFits.push_back(
        {p.ID, p.firstDate, p.lastDate, p.file, curveModels(f, r, "days_"), f.text(r, fVerdict)});
    p.models = curveModels(f, r, "fixes_");
    p.missesMeans = f.flag(r, fMisses);
    const std::string key = keyOf(f, r, bySet);
    // The first unused group with this key is taken, so several fits rows with one key take the
    // groups in table order. With none left, g ends at the size and the panel stays without rows.
    std::size_t g = 0;
    while (g < groupKey.size() && (used[g] || groupKey[g] != key)) ++g;
    if (g < groupKey.size()) {
      used[g] = true;
      for (std::size_t er : groupRows[g]) {
        OutRow o;
        o.line = e.lines[er];
        o.SAMSIZ = e.whole(er, eN);
        // Dropping rows without a size also lets the sort below dereference SAMSIZ unchecked.
        if (!o.SAMSIZ) continue;
        o.est = e.number(er, eEst);
        o.se = e.number(er, eSe);
        o.nlo = e.number(er, eXl);
        o.nhi = e.number(er, eXh);
        o.plo = e.number(er, eYl);
        o.phi = e.number(er, eYh);
        p.rows.push_back(o);
      }
      // A stable sort keeps rows of equal size in the order of the table.
      std::stable_sort(p.rows.begin(), p.rows.end(),
                       [](const OutRow& a, const OutRow& b) { return *a.SAMSIZ < *b.SAMSIZ; });
    }
    // A set with nothing to plot gets no panel but is listed in skipped, with its reason if the
    // status gives one: "skipped: TOO FEW FIXES" loses its nine-character prefix and adds " (Too
    // few fixes)".
    if (p.rows.empty()) {
      std::string who = p.name.empty() ? "animal " + p.ID : p.name;
      const std::string st = f.text(r, fStatus);
      if (st.rfind("skipped: ", 0) == 0) who += " (" + sentence(st.substr(9)) + ")";
      fig.skipped.push_back(who);
      continue;
    }
    p.areaAll = f.number(r, fAll);
    p.index = f.number(r, fIdx);
    p.indexLo = f.number(r, fLo);
    p.indexHi = f.number(r, fHi);
    const Field b = f.number(r, fB);
    // A curve needs both parameters; with either missing the panel shows its rows alone.
    if (p.index && b) p.curve = Curve{*p.index, *b, false};
    p.n95 = f.number(r, fN95);
    const std::optional<bool> v1 = f.flag(r, fV1), v2 = f.flag(r, fV2);
    // The flags are tested for being present, not for being true: a false beside a filled n95
    // still counts as a verdict given.
    p.verdicts.given = p.n95.has_value() && (v1 || v2);
    p.verdicts.n95AboveFixes = v1;
    p.verdicts.areaAllAboveIndex = v2;
    const std::string st = f.text(r, fStatus);
    if (st == "limit")
      p.notes.push_back("The fit stopped at its iteration limit: the curve is suspect");
    else if (st.rfind("skipped: ", 0) == 0)
      p.notes.push_back("No curve fitted: " + sentence(st.substr(9)));
    if (const std::string n = f.text(r, fNote); !n.empty()) p.notes.push_back(sentence(n));
    // Said only when the status is empty, since a status of "limit" or "skipped: " has already put
    // its own note in.
    if (!p.index && st.empty()) p.notes.push_back("No curve fitted for this set");
    fig.panels.push_back(std::move(p));
  }
  if (daysPath != nullptr) {
    // Each set's days panel after its bootstrap panel, matched by id, dates and file.
    std::vector<Panel> days = daysPanels(*daysPath, unit, names);
    // The first fits row that agrees on id and dates wins. The files must agree only when both
    // sides name one, so a table without a file column still matches.
    for (Panel& d : days)
      for (const DaysFit& k : daysFits)
        if (k.id == d.ID && k.first == d.firstDate && k.last == d.lastDate &&
            (k.file.empty() || d.file.empty() || k.file == d.file)) {
          d.models = k.models;
          d.timeVerdict = k.verdict;
          break;
        }
    std::vector<Panel> all;
    std::vector<bool> placed(days.size(), false);
    for (Panel& p : fig.panels) {
      // The panels are copied in their order, each followed by at most one days panel; placed
      // stops a days panel from appearing twice when two sets look alike.
      all.push_back(p);
      for (std::size_t d = 0; d < days.size(); ++d)
        if (!placed[d] && days[d].ID == p.ID && days[d].firstDate == p.firstDate &&
            days[d].lastDate == p.lastDate &&
            (days[d].file.empty() || p.file.empty() || days[d].file == p.file)) {
          placed[d] = true;
          all.push_back(days[d]);
          break;
        }
    }
    // Days panels that matched no set are kept, at the end.
    for (std::size_t d = 0; d < days.size(); ++d)
      if (!placed[d]) all.push_back(days[d]);
    // daysPanels leaves the unit unset, so it is filled in for the whole list here.
    for (Panel& p : all) p.unit = unit;
    fig.panels = std::move(all);
  }
  // The file names a set only where the tables join runs of several files.
  bool oneFile = true;
  // This must follow the matching above, which still compares files. With no panels the loop does
  // not run, so front is not called on an empty list.
  for (const Panel& p : fig.panels) oneFile = oneFile && p.file == fig.panels.front().file;
  if (oneFile)
    for (Panel& p : fig.panels) p.file.clear();
  // Entries that no fits row claimed mean that the two tables do not belong together, so the
  // figure is refused rather than drawn with a set left out.
  for (std::size_t g = 0; g < groupKey.size(); ++g)
    if (!used[g])
      throw PlotError(atLine(entriesPath, e.lines[groupRows[g].front()],
                             "the set of this row has no row in the fits table " + fitsPath +
                                 ": give the fits table of the same run"));
  return fig;
}

}  // namespace rb
