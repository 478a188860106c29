// The study figure: every set of one or more fits tables in one forest plot, one row per
// set, its index with the interval and the area of all fixes on one axis of area.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/names.hpp"
#include "plot/plot.hpp"
#include "plot/table.hpp"

namespace rb {

// Turns fits tables into one flat list of rows and draws that list as a single SVG string.
// readStudy checks that the tables agree on a unit and keeps the order of tables and of their
// rows, which studySvg takes as the order from top to bottom. The drawing first goes over the rows
// to settle the optional column, the unit and the range of the axis, and only then places marks,
// since every mark depends on that common scale. The helpers between the two format numbers,
// shorten labels and word the verdicts. Nothing is kept between calls.
std::vector<StudyRow> readStudy(const std::vector<std::string>& fits) {
  std::vector<StudyRow> rows;
  std::string unit, unitTable;  // the unit of the first table that gives one
  std::string unknownTable;     // the first table that gives none
  for (const std::string& path : fits) {
    const Table t = readTable(path, "fits table");
    const std::string u = t.unitOf();
    if (u.empty()) {
      if (unknownTable.empty()) unknownTable = path;
    } else if (unit.empty()) {
      unit = u;
      unitTable = path;
    } else if (u != unit) {
      throw PlotError("the fits tables " + unitTable + " (areas in " + unit + ") and " + path +
                      " (areas in " + u +
                      ") are of different units: one study figure takes one unit");
    }
    // Tested after each table, so the order of the tables does not matter: a table without a unit
    // is refused whether it comes before or after one that has it. Tables that all lack a unit
    // pass, and the axis is then labelled in square coordinate units.
    if (!unit.empty() && !unknownTable.empty())
      throw PlotError("the fits table " + unitTable + " gives areas in " + unit + ", " +
                      unknownTable + " gives no unit: one study figure takes one unit");
    t.need("index");
    // Columns are looked up anew for each table, because two tables may order them differently. A
    // table without an id column is identified by its set column instead.
    const int cId = t.col("id") >= 0 ? t.col("id") : t.col("set");
    const int cName = t.col("name"), cFile = t.col("file"), cFirst = t.col("first_date"),
              cLast = t.col("last_date"), cFixes = t.col("fixes"), cAll = t.col("area_all"),
              cIdx = t.col("index"), cLo = t.col("index_low"), cHi = t.col("index_high"),
              cN95 = t.col("n95"), cStatus = t.col("status"), cV1 = t.col("n95_above_fixes"),
              cV2 = t.col("area_all_above_index"), cTime = t.col("time_verdict"),
              cZ = t.col("days_pow_z"), cMisses = t.col("misses_means");
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      StudyRow s;
      s.table = path;
      s.id = t.text(r, cId);
      s.name = unguarded(t.text(r, cName));
      s.file = unguarded(t.text(r, cFile));
      s.firstDate = t.text(r, cFirst);
      s.lastDate = t.text(r, cLast);
      s.unit = u;
      s.status = t.text(r, cStatus);
      s.fixes = t.whole(r, cFixes);
      s.areaAll = t.number(r, cAll);
      s.index = t.number(r, cIdx);
      s.indexLo = t.number(r, cLo);
      s.indexHi = t.number(r, cHi);
      s.n95 = t.number(r, cN95);
      s.n95AboveFixes = t.flag(r, cV1);
      s.areaAllAboveIndex = t.flag(r, cV2);
      s.timeVerdict = t.text(r, cTime);
      s.daysPowZ = t.number(r, cZ);
      s.missesMeans = t.flag(r, cMisses);
      rows.push_back(std::move(s));
    }
  }
  return rows;
}

namespace {

// Lengths are SVG user units. The viewBox repeats the picture's width and height, so one unit is
// one pixel at full size.
constexpr double kMargin = 20;
constexpr double kRowH = 24;
constexpr double kLabelW = 300;    // the column of row labels
constexpr double kVerdictW = 230;  // the column of verdicts, right of the plot
constexpr double kTimeW = 150;     // the column of the verdicts on tracking time, when given
constexpr const char* kFont = "font-family=\"sans-serif\"";
constexpr const char* kIndexColour = "#1f4e9a";
constexpr const char* kAllColour = "#e6550d";
constexpr const char* kWarnColour = "#b2182b";
constexpr const char* kFineColour = "#2f5f2f";

// Coordinates with two decimals. A tiny negative such as -0.001 would print as "-0.00" and is
// turned into "0.00".
std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  std::string s = b;
  if (s == "-0.00") s = "0.00";
  return s;
}

// Areas below one keep three significant digits, which two decimals would lose: 0.01234 gives
// "0.0123", not "0.01". Zero takes the first branch and prints as "0.00".
std::string area(double v) {
  char b[48];
  if (std::fabs(v) >= 1.0 || v == 0.0)
    std::snprintf(b, sizeof b, "%.2f", v);
  else
    std::snprintf(b, sizeof b, "%.3g", v);
  return b;
}

// The limit counts bytes, not characters, and the dots come on top of it. If byte 18 is the second
// half of a two-byte character, a cut at 18 steps back to 17, so the result stays valid UTF-8.
std::string cut(const std::string& s, std::size_t chars) {
  if (s.size() <= chars) return s;
  std::size_t i = chars;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;  // a whole character
  return s.substr(0, i) + "...";
}

// The content is escaped here, so callers pass it raw. The attributes go in as they are and must
// already be well-formed.
void text(std::string& o, double x, double y, const std::string& t, const std::string& attrs) {
  o += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" " + kFont + " " + attrs + ">" +
       xmlEscape(t) + "</text>\n";
}

// The file a set came from (the tables' file column, else the table's own name), without its
// folder.
std::string fileOf(const StudyRow& r) {
  return std::filesystem::path(r.file.empty() ? r.table : r.file).filename().string();
}

std::string who(const StudyRow& r) {
  return r.name.empty() ? "animal " + r.id : r.name;
}

// The verdicts in short words, each with whether it warns.
std::vector<std::pair<std::string, bool>> verdicts(const StudyRow& r) {
  std::vector<std::pair<std::string, bool>> v;
  // Without an index there is nothing to judge, so this verdict stands alone and the flags are not
  // looked at. The prefix "skipped: " is nine characters long, hence substr(9) leaves just the
  // reason.
  if (!r.index) {
    v.emplace_back(r.status.rfind("skipped: ", 0) == 0 ? "no curve: " + sentence(r.status.substr(9))
                                                       : std::string("no curve"),
                   true);
    return v;
  }
  if (r.status == "limit") v.emplace_back("fit at iteration limit", true);
  if (r.n95AboveFixes.value_or(false)) v.emplace_back("more fixes needed", true);
  if (r.areaAllAboveIndex.value_or(false)) v.emplace_back("not levelled off", true);
  // Absent flags are not the same as false ones: praise needs both present and no warning before
  // it. A row with an index, no warning and a missing flag gets an empty list, and its verdict
  // cell stays blank.
  if (v.empty() && r.n95AboveFixes && r.areaAllAboveIndex)
    v.emplace_back("enough fixes, levelled off", false);
  return v;
}

}  // namespace

// A width of zero or less means 1000. The height follows from the rows: three of them give 84 + 72
// + 64 = 220. SVG paints in document order, so the order in which pieces are appended decides what
// lies on top.
std::string studySvg(const std::vector<StudyRow>& rows, const std::string& title, double width) {
  const double w = width > 0 ? width : 1000;
  const double plotX = kMargin + kLabelW;
  // The column of tracking time only where a table gives a verdict on it.
  bool timed = false;
  for (const StudyRow& r : rows) timed = timed || !r.timeVerdict.empty();
  const double timeW = timed ? kTimeW : 0.0;
  // The plot takes what the fixed columns leave: at width 1000 that is 430, or 280 with the
  // tracking time column. The floor of 120 keeps the scale from shrinking to nothing or turning
  // negative in a narrow picture.
  const double plotW = std::max(120.0, w - plotX - kVerdictW - timeW - kMargin);
  const double top = 84;  // under the title and the legend
  // An empty list still gets the height of one row, which holds the message drawn in its place.
  const double plotH = kRowH * static_cast<double>(std::max<std::size_t>(rows.size(), 1));
  const double h = top + plotH + 64;
  std::string unit;
  // The last unit found wins, which is enough because readStudy lets only one unit through. Rows
  // gathered in another way must keep to that too.
  for (const StudyRow& r : rows)
    if (!r.unit.empty()) unit = r.unit;

  // Starting both ends at zero keeps zero on the axis whatever the values are. A negative lower
  // limit extends it to the left, and absent or infinite values are passed over.
  double lo = 0.0, hi = 0.0;
  for (const StudyRow& r : rows)
    for (const Field& f : {r.areaAll, r.index, r.indexLo, r.indexHi})
      if (f && std::isfinite(*f)) {
        lo = std::min(lo, *f);
        hi = std::max(hi, *f);
      }
  // With no values, or only zeros, the range would have no width to scale by, so it becomes 0 to
  // 1.
  if (hi <= lo) hi = lo + 1.0;
  const Axis xa = niceAxis(lo, hi, 8, plotX, plotX + plotW);

  std::string o;
  o += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  o += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + num(w) +
       "\" height=\"" + num(h) + "\" viewBox=\"0 0 " + num(w) + " " + num(h) + "\">\n";
  const std::string caption = title.empty() ? "Home range size index by set" : title;
  o += "<title>" + xmlEscape(caption) + "</title>\n";
  o += "<rect x=\"0\" y=\"0\" width=\"" + num(w) + "\" height=\"" + num(h) +
       "\" fill=\"#ffffff\"/>\n";
  text(o, kMargin, 26, caption, "font-size=\"15\" font-weight=\"bold\" fill=\"#111\"");
  // The legend.
  const double ly = 52;
  // The keys repeat by hand the shapes and colours of the marks in the row loop below. A change to
  // one needs the same change to the other.
  o += "<path class=\"key\" d=\"M" + num(kMargin + 4) + " " + num(ly) + "H" + num(kMargin + 28) +
       "\" stroke=\"" + kIndexColour + "\" stroke-width=\"1.5\"/>\n";
  o += "<rect class=\"key\" x=\"" + num(kMargin + 12) + "\" y=\"" + num(ly - 4) +
       "\" width=\"8\" height=\"8\" fill=\"" + kIndexColour + "\"/>\n";
  text(o, kMargin + 36, ly + 4, "Index A and its 95% interval", "font-size=\"11\" fill=\"#222\"");
  o += "<circle class=\"key\" cx=\"" + num(kMargin + 236) + "\" cy=\"" + num(ly) +
       "\" r=\"4\" fill=\"none\" stroke=\"" + kAllColour + "\" stroke-width=\"2\"/>\n";
  text(o, kMargin + 248, ly + 4, "Area of all fixes", "font-size=\"11\" fill=\"#222\"");
  text(o, kMargin + 380, ly + 4, "Verdicts in the right-hand column; warnings in red",
       "font-size=\"11\" fill=\"#222\"");

  // Grid, axis and column heads.
  for (double t : xa.ticks()) {
    const double x = xa.map(t);
    o += "<line class=\"grid\" x1=\"" + num(x) + "\" y1=\"" + num(top) + "\" x2=\"" + num(x) +
         "\" y2=\"" + num(top + plotH) + "\" stroke=\"#ececec\"/>\n";
    text(o, x, top + plotH + 18, tickLabel(t, xa.step),
         "class=\"xtick\" font-size=\"11\" fill=\"#333\" text-anchor=\"middle\"");
  }
  o += "<path d=\"M" + num(plotX) + " " + num(top + plotH) + "H" + num(plotX + plotW) +
       "\" stroke=\"#333\" fill=\"none\"/>\n";
  text(o, plotX + plotW / 2, top + plotH + 40,
       "Area (" + (unit.empty() ? std::string("square coordinate units") : unit) + ")",
       "font-size=\"12\" fill=\"#222\" text-anchor=\"middle\"");
  text(o, kMargin, top - 8, "File and set", "font-size=\"11\" font-weight=\"bold\" fill=\"#222\"");
  text(o, plotX + plotW + 12, top - 8, "Verdict",
       "font-size=\"11\" font-weight=\"bold\" fill=\"#222\"");
  if (timed)
    text(o, plotX + plotW + kVerdictW + 12, top - 8, "Tracking time",
         "font-size=\"11\" font-weight=\"bold\" fill=\"#222\"");
  if (rows.empty())
    text(o, plotX, top + 16, "No set in the fits tables", "font-size=\"12\" fill=\"#8a1c1c\"");

  for (std::size_t i = 0; i < rows.size(); ++i) {
    const StudyRow& r = rows[i];
    // The middle of the row, on which its marks are centred: 96 for the first row, 120 for the
    // second.
    const double cy = top + kRowH * (static_cast<double>(i) + 0.5);
    // The hover text gathers the row's values in full, since the label beside the plot may be cut.
    // Parts the table does not give are left out.
    std::string hoverText = fileOf(r) + ", " + who(r);
    if (!r.firstDate.empty()) hoverText += ", " + r.firstDate + " to " + r.lastDate;
    if (r.fixes) hoverText += ", " + std::to_string(*r.fixes) + " fixes";
    if (r.index) {
      hoverText += ": index A = " + area(*r.index) + (unit.empty() ? "" : " " + unit);
      if (r.indexLo && r.indexHi)
        hoverText += " (95% interval " + area(*r.indexLo) + " to " + area(*r.indexHi) + ")";
    }
    if (r.areaAll) hoverText += "; area of all fixes " + area(*r.areaAll);
    if (r.n95) hoverText += "; 95% of the index at " + area(*r.n95) + " fixes";
    if (r.missesMeans.value_or(false)) hoverText += "; the fitted curve misses the means";
    // This is read only where there are words to show, that is, after timeVerdictWords has been
    // called with it.
    bool timeWarns = true;
    const std::string timeWords = r.timeVerdict.empty()
                                      ? std::string()
                                      : timeVerdictWords(r.timeVerdict, r.daysPowZ, timeWarns);
    if (!timeWords.empty()) {
      // Within the sentence: its first word in small letters.
      std::string t = timeWords;
      t[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(t[0])));
      hoverText += "; " + t;
    }
    // As the first child of the group, the title serves as the tooltip for everything drawn in the
    // row.
    o += "<g class=\"studyrow\">" + std::string("<title>") + xmlEscape(hoverText) + "</title>\n";
    // Every second row is shaded, starting with the second. The shade must come before the label
    // and marks, or it would cover them.
    if (i % 2 == 1)
      o += "<rect x=\"" + num(kMargin) + "\" y=\"" + num(cy - kRowH / 2) + "\" width=\"" +
           num(w - 2 * kMargin) + "\" height=\"" + num(kRowH) + "\" fill=\"#f6f6f6\"/>\n";
    // The two cuts bound the label at 21 + 2 + 27 = 50 bytes, so it keeps to its column. xml:space
    // holds the two blanks between file and set apart.
    text(o, kMargin, cy + 4, cut(fileOf(r), 18) + "  " + cut(who(r), 24),
         "class=\"rowlabel\" font-size=\"12\" fill=\"#111\" xml:space=\"preserve\"");
    // One path draws the line and both end caps, each reaching 4 pixels above and below it. It
    // comes before the index so that the square lies over the line.
    if (r.indexLo && r.indexHi) {
      const double x1 = xa.map(*r.indexLo), x2 = xa.map(*r.indexHi);
      o += "<path class=\"interval\" d=\"M" + num(x1) + " " + num(cy) + "H" + num(x2) + "M" +
           num(x1) + " " + num(cy - 4) + "V" + num(cy + 4) + "M" + num(x2) + " " + num(cy - 4) +
           "V" + num(cy + 4) + "\" stroke=\"" + kIndexColour +
           "\" stroke-width=\"1.5\" fill=\"none\"/>\n";
    }
    if (r.index)
      o += "<rect class=\"index\" x=\"" + num(xa.map(*r.index) - 4) + "\" y=\"" + num(cy - 4) +
           "\" width=\"8\" height=\"8\" fill=\"" + kIndexColour + "\"/>\n";
    // The circle is hollow and drawn last of the marks, so an index square at the same area still
    // shows through it.
    if (r.areaAll)
      o += "<circle class=\"areaall\" cx=\"" + num(xa.map(*r.areaAll)) + "\" cy=\"" + num(cy) +
           "\" r=\"4\" fill=\"none\" stroke=\"" + kAllColour + "\" stroke-width=\"2\"/>\n";
    std::string words;
    bool warns = false;
    // The verdicts share one text element and so one colour: a single warning turns the whole cell
    // red.
    for (const auto& [t, warn] : verdicts(r)) {
      words += (words.empty() ? "" : "; ") + t;
      warns = warns || warn;
    }
    // Two warnings such as "more fixes needed; not levelled off" take 35 characters and fit. With
    // the iteration limit in front they come to 59, and are cut to 40 and the dots.
    text(o, plotX + plotW + 12, cy + 4, cut(words, 40),
         std::string("class=\"verdict\" font-size=\"11\" fill=\"") +
             (warns ? kWarnColour : kFineColour) + "\"");
    // The column's heading appears if at least one row has a time verdict, so rows without one
    // simply leave their cell blank.
    if (!timeWords.empty())
      text(o, plotX + plotW + kVerdictW + 12, cy + 4, timeVerdictShort(r.timeVerdict),
           std::string("class=\"timeverdict\" font-size=\"11\" fill=\"") +
               (timeWarns ? kWarnColour : kFineColour) + "\"");
    o += "</g>\n";
  }
  o += "</svg>\n";
  return o;
}

}  // namespace rb
