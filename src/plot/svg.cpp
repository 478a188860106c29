#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bootstrap/engine.hpp"
#include "console/text.hpp"
#include "plot/plot.hpp"

namespace rb {

namespace {

// Picture units are CSS pixels: at 100% a panel is 640 by about 380 pixels.
constexpr double kWidth = 680;
constexpr double kMargin = 20;
constexpr double kPanelW = kWidth - 2 * kMargin;
constexpr double kPanelBaseH = 390;
constexpr double kNoteH = 16;
constexpr double kGap = 16;
constexpr double kPlotLeft = 84;  // room for tick labels of eight digits and the axis label
constexpr double kPlotTop = 54;   // under the title line and the index's line
constexpr double kPlotRight = 24;
constexpr double kPlotH = 278;

constexpr const char* kFont = "font-family=\"sans-serif\"";
constexpr const char* kPointColour = "#1f4e9a";
constexpr const char* kBandColour = "#9ecae1";
constexpr const char* kCurveColour = "#d62728";
constexpr const char* kIndexColour = "#2a8f2a";
constexpr const char* kMarkColour = "#7b3fa0";
constexpr const char* kLevelColour = "#e6550d";
constexpr const char* kFineColour = "#2f5f2f";  // a verdict that raises no concern
constexpr double kLegendRow = 18;
// Bars closer than this many pixels merge into a solid mass; they are then thinned to one
// in every so many sample sizes, kBarSpacing apart at least, and lines join all limits.
constexpr double kBarTouch = 4;
constexpr double kBarSpacing = 8;

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  std::string s = b;
  if (s == "-0.00") s = "0.00";
  return s;
}

// A note in lines of at most `chars` characters (kNoteChars in a panel of the full width),
// broken at blanks where it can be.
constexpr std::size_t kNoteChars = 80;
std::vector<std::string> wrap(const std::string& note, std::size_t chars = kNoteChars) {
  std::vector<std::string> lines;
  std::string_view rest = note;
  while (rest.size() > chars) {
    std::size_t cut = rest.rfind(' ', chars);
    if (cut == std::string_view::npos || cut == 0) cut = chars;
    lines.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  if (!rest.empty() || lines.empty()) lines.emplace_back(rest);
  return lines;
}

std::string fix(double v, int decimals) {
  char b[48];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

struct Out {
  std::string s;
  Out& operator<<(std::string_view t) {
    s += t;
    return *this;
  }
  Out& operator<<(double v) {
    s += num(v);
    return *this;
  }
};

void text(Out& o, double x, double y, std::string_view t, std::string_view attrs) {
  o << "<text x=\"" << x << "\" y=\"" << y << "\" " << kFont << " " << attrs << ">" << xmlEscape(t)
    << "</text>\n";
}

// Everything a panel's values reach, so that the axes cover them. The normal intervals
// (X) alone may reach below zero, where no area lies: the axis then stops at zero and
// `clipped` is set.
void valueRange(const Panel& p, double maxN, double& lo, double& hi, bool& clipped) {
  lo = 0.0;
  hi = 0.0;
  double loX = 0.0;
  auto take = [&](const Field& f, bool normal) {
    if (f && std::isfinite(*f)) {
      if (normal)
        loX = std::min(loX, *f);
      else
        lo = std::min(lo, *f);
      hi = std::max(hi, *f);
    }
  };
  for (const OutRow& r : p.rows) {
    take(r.est, false);
    take(r.nlo, true);
    take(r.nhi, true);
    take(r.plo, false);
    take(r.phi, false);
  }
  take(p.index, false);
  take(p.indexLo, true);
  take(p.indexHi, true);
  if (p.curve) {
    // A curve that runs away from the data (no asymptote) is cut at the plot's edge
    // rather than squeezing the points into a corner.
    const double span = std::max(hi - std::min(lo, loX), 1.0);
    for (int i = 0; i <= 20; ++i) {
      const double y = p.curve->A * (1.0 - std::exp(-p.curve->B * maxN * i / 20.0));
      if (std::isfinite(y) && y >= std::min(lo, loX) - span && y <= hi + span) {
        lo = std::min(lo, y);
        hi = std::max(hi, y);
      }
    }
  }
  // Exactly zero: nothing but an interval X lies below the axis.
  clipped = loX < 0.0 && lo == 0.0;
  if (!clipped) lo = std::min(lo, loX);
  if (hi <= lo) hi = lo + 1.0;
}

int largestSize(const Panel& p) {
  int maxN = 0;
  for (const OutRow& r : p.rows) maxN = std::max(maxN, *r.SAMSIZ);
  return maxN;
}

Axis xAxisOf(const Panel& p, double px, double pw) {
  const int maxN = largestSize(p);
  double xmax = std::max(maxN, 1);
  // The marker at 95% of the index widens the axis unless it lies far out.
  if (p.n95 && p.curve && *p.n95 > xmax && *p.n95 <= 3.0 * maxN) xmax = *p.n95;
  return niceAxis(0.0, xmax, 8, px, px + pw, 1.0);
}

bool clipsAtZero(const Panel& p) {
  double lo = 0, hi = 0;
  bool clipped = false;
  valueRange(p, largestSize(p), lo, hi, clipped);
  return clipped;
}

// Pixels between neighbouring sample sizes, at the closest.
double barGap(const Panel& p, const Axis& xa) {
  double gap = xa.p1 - xa.p0;
  for (std::size_t i = 1; i < p.rows.size(); ++i) {
    const double d = std::fabs(xa.map(*p.rows[i].SAMSIZ) - xa.map(*p.rows[i - 1].SAMSIZ));
    if (d > 0) gap = std::min(gap, d);
  }
  return gap;
}

// 1 when every bar is drawn, else draw one in this many.
int barEvery(const Panel& p, const Axis& xa) {
  const double gap = barGap(p, xa);
  if (gap >= kBarTouch) return 1;
  return static_cast<int>(std::ceil(kBarSpacing / gap));
}

constexpr double kPlotW = kPanelW - kPlotLeft - kPlotRight;

}  // namespace

std::string ordinal(int n) {
  const int t = n % 100;
  const char* suffix = "TH";
  if (t < 11 || t > 13) {
    if (n % 10 == 1) suffix = "ST";
    if (n % 10 == 2) suffix = "ND";
    if (n % 10 == 3) suffix = "RD";
  }
  return std::to_string(n) + suffix;
}

namespace {

// "3rd", "11th", "22nd".
std::string ordinalWord(int n) {
  std::string t = ordinal(n);
  for (std::size_t i = t.size() - 2; i < t.size(); ++i)
    t[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(t[i])));
  return t;
}

// The notes of a panel as drawn: the figure's, and how dense bars are shown.
std::vector<std::string> drawnNotes(const Panel& p, double plotW = kPlotW) {
  std::vector<std::string> n = p.notes;
  // A days panel has no interval X: its points simply lie close together.
  const int every = p.days ? 1 : barEvery(p, xAxisOf(p, 0.0, plotW));
  if (every > 1 && p.paper)
    n.push_back("Interval X: lines join its limits, with a bar at every " + ordinalWord(every) +
                " sample size");
  else if (every > 1)
    n.push_back(
        "SAMPLE SIZES TOO CLOSE FOR A BAR EACH: LINES JOIN THE LIMITS OF INTERVAL X, "
        "WITH A BAR AT EVERY " +
        ordinal(every) + " SAMPLE SIZE");
  return n;
}

// Characters of a note line in a panel of this width (12 px type).
std::size_t noteChars(double panelW) {
  return static_cast<std::size_t>(std::max(20.0, (panelW - 28.0) / 7.0));
}

std::size_t noteLines(const Panel& p, double panelW = kPanelW) {
  std::size_t n = 0;
  const double plotW = panelW - kPlotLeft - kPlotRight;
  const std::size_t chars = panelW == kPanelW ? kNoteChars : noteChars(panelW);
  for (const std::string& s : verdictLines(p)) n += wrap(s, chars).size();
  for (const std::string& s : drawnNotes(p, plotW)) n += wrap(s, chars).size();
  return n;
}

// The all-fixes point of a panel whose area of all fixes is above the index's interval,
// when it is drawn: the set's last row, at the number of fixes.
const OutRow* areaAboveMark(const Panel& p) {
  if (!p.verdicts.areaAllAboveIndex.value_or(false) || p.rows.empty()) return nullptr;
  const OutRow& all = p.rows.back();
  return all.est && all.SAMSIZ == p.fixes ? &all : nullptr;
}

// Keys in a row across the picture: three in the width of one panel, more or fewer as the
// picture is wider or narrower.
int keysPerRow(double width) {
  return std::clamp(static_cast<int>((width - 2 * kMargin - 8) / 210), 1, 6);
}

int legendRows(double width) {
  const int per = keysPerRow(width);
  return (6 + per - 1) / per;
}

void legend(Out& o, double y, bool paper, double width) {
  struct Key {
    const char* label;
    int kind;
  };
  const Key caps[6] = {
      {"MEAN AREA", 0},    {"NORMAL INTERVAL (X)", 1},      {"PERCENTILE INTERVAL (Y)", 2},
      {"FITTED CURVE", 3}, {"INDEX A AND ITS INTERVAL", 4}, {"95% OF INDEX", 5}};
  const Key plain[6] = {
      {"Mean area", 0},    {"Normal interval (X)", 1},      {"Percentile interval (Y)", 2},
      {"Fitted curve", 3}, {"Index A and its interval", 4}, {"95% of index", 5}};
  const Key* keys = paper ? plain : caps;
  const int per = keysPerRow(width);
  for (int i = 0; i < 6; ++i) {
    const int r = i / per, c = i % per;
    const Key& key = keys[i];
    const double cy = y + 18 * r;
    const double x = kMargin + 8 + 210 * c;
    switch (key.kind) {
      case 0:
        o << "<circle class=\"key\" cx=\"" << x + 10 << "\" cy=\"" << cy << "\" r=\"3\" fill=\""
          << kPointColour << "\"/>\n";
        break;
      case 1:
        o << "<path class=\"key\" d=\"M" << x + 10 << " " << cy - 6 << "V" << cy + 6 << "M" << x + 7
          << " " << cy - 6 << "h6M" << x + 7 << " " << cy + 6 << "h6\" stroke=\"" << kPointColour
          << "\" fill=\"none\"/>\n";
        break;
      case 2:
        o << "<rect class=\"key\" x=\"" << x << "\" y=\"" << cy - 6 << "\" width=\"20\" "
          << "height=\"12\" fill=\"" << kBandColour << "\" fill-opacity=\"0.6\"/>\n";
        break;
      case 3:
        o << "<line class=\"key\" x1=\"" << x << "\" y1=\"" << cy << "\" x2=\"" << x + 20
          << "\" y2=\"" << cy << "\" stroke=\"" << kCurveColour << "\" stroke-width=\"2\"/>\n";
        break;
      case 4:
        o << "<rect class=\"key\" x=\"" << x << "\" y=\"" << cy - 5 << "\" width=\"20\" "
          << "height=\"10\" fill=\"" << kIndexColour << "\" fill-opacity=\"0.15\"/>\n"
          << "<line class=\"key\" x1=\"" << x << "\" y1=\"" << cy << "\" x2=\"" << x + 20
          << "\" y2=\"" << cy << "\" stroke=\"" << kIndexColour
          << "\" stroke-width=\"1.5\" stroke-dasharray=\"5 3\"/>\n";
        break;
      default:
        o << "<line class=\"key\" x1=\"" << x + 10 << "\" y1=\"" << cy - 7 << "\" x2=\"" << x + 10
          << "\" y2=\"" << cy + 7 << "\" stroke=\"" << kMarkColour
          << "\" stroke-width=\"1.5\" stroke-dasharray=\"2 2\"/>\n";
        break;
    }
    text(o, x + 26, cy + 4, key.label, "font-size=\"11\" fill=\"#222\"");
  }
}

// The keys that only some pictures need, one row each below the fixed ones.
struct ExtraKeys {
  bool clipped = false, areaAbove = false;
  int rows() const { return int{clipped} + int{areaAbove}; }
};

ExtraKeys extraKeys(const Figure& fig) {
  ExtraKeys e;
  for (const Panel& p : fig.panels) {
    e.clipped = e.clipped || clipsAtZero(p);
    e.areaAbove = e.areaAbove || areaAboveMark(p) != nullptr;
  }
  return e;
}

void extraLegend(Out& o, double y, const ExtraKeys& e, bool paper) {
  const double x = kMargin + 8;
  if (e.clipped) {
    o << "<path class=\"key\" d=\"M" << x + 10 << " " << y - 6 << "V" << y + 6 << "M" << x + 7
      << " " << y - 6 << "h6M" << x + 4 << " " << y + 6 << "h12\" stroke=\"" << kPointColour
      << "\" fill=\"none\"/>\n";
    text(o, x + 26, y + 4,
         paper
             ? "Interval X below zero: the axis stops at zero, the bar ends there without its "
               "cap"
             : "INTERVAL X BELOW ZERO: THE AXIS STOPS AT ZERO, THE BAR ENDS THERE WITHOUT ITS CAP",
         "class=\"keyclip\" font-size=\"11\" fill=\"#222\"");
    y += kLegendRow;
  }
  if (e.areaAbove) {
    o << "<circle class=\"key\" cx=\"" << x + 10 << "\" cy=\"" << y << "\" r=\"5\" fill=\"none\" "
      << "stroke=\"" << kLevelColour << "\" stroke-width=\"2\"/>\n";
    text(o, x + 26, y + 4,
         paper ? std::string("Area of all fixes above the index's interval: the fitted curve "
                             "understates what was seen")
               : std::string(VERDICT_AREA_ABOVE_INDEX) +
                     ": THE FITTED CURVE UNDERSTATES WHAT WAS SEEN",
         "class=\"keylevel\" font-size=\"11\" fill=\"#222\"");
  }
}

std::string unitOf(const Figure& fig) {
  if (fig.unit.empty()) return fig.paper ? "square coordinate units" : "SQUARE COORDINATE UNITS";
  return fig.unit;
}

// A value of a hover text: two decimals, as the report prints areas, or three significant
// digits for an area below one unit, which two decimals would show as nothing.
std::string hoverNumber(double v) {
  if (std::fabs(v) >= 1.0 || v == 0.0) return fix(v, 2);
  char b[48];
  std::snprintf(b, sizeof b, "%.3g", v);
  return b;
}

// The text a viewer shows over an element, as its <title> child.
std::string hover(const std::string& t) {
  return "<title>" + xmlEscape(t) + "</title>";
}

std::string withUnit(double v, const std::string& unit) {
  return hoverNumber(v) + (unit.empty() ? "" : " " + unit);
}

std::string pointHover(const Panel& p, const OutRow& r, const std::string& unit) {
  if (p.days) {
    const auto k = static_cast<std::size_t>(&r - p.rows.data());
    std::string t = "w = " + std::to_string(*r.SAMSIZ) + (*r.SAMSIZ == 1 ? " day" : " days") +
                    ": mean " + withUnit(*r.est, unit);
    if (r.se) t += " (SD " + hoverNumber(*r.se) + ")";
    if (k < p.windows.size() && p.windows[k] > 0)
      t += " over " + std::to_string(p.windows[k]) + (p.windows[k] == 1 ? " window" : " windows");
    if (r.plo && r.phi) t += "; " + hoverNumber(*r.plo) + " to " + hoverNumber(*r.phi);
    return t;
  }
  std::string t = "n = " + std::to_string(*r.SAMSIZ);
  if (p.fixes && r.SAMSIZ == p.fixes && &r == &p.rows.back())
    t += p.paper ? " (all fixes)" : " (ALL LOCATIONS)";
  t += ": " + withUnit(*r.est, unit);
  if (r.se) t += " (SE " + hoverNumber(*r.se) + ")";
  if (r.nlo && r.nhi) t += "; X " + hoverNumber(*r.nlo) + " to " + hoverNumber(*r.nhi);
  if (r.plo && r.phi) t += "; Y " + hoverNumber(*r.plo) + " to " + hoverNumber(*r.phi);
  return t;
}

std::string indexHover(const Panel& p, const std::string& unit) {
  std::string t = "Index A = " + withUnit(*p.index, unit);
  if (p.indexLo && p.indexHi)
    t += " (95% interval " + hoverNumber(*p.indexLo) + " to " + hoverNumber(*p.indexHi) + ")";
  return t;
}

// The models fitted to the consecutive-days curve, each as the fits table gives it: the best
// solid, the others dashed, each with its hover text (keys false); or their key in the
// plot's lower right corner, which a curve rising from the origin leaves free, drawn over the
// points (keys true).
void daysModels(Out& o, const Panel& p, int k, const Axis& xa, const Axis& ya,
                const std::string& unit, bool keys) {
  struct Kind {
    ModelKind kind;
    const char* cls;
    const char* colour;
  };
  constexpr Kind kinds[3] = {{ModelKind::Exponential, "dmodel exp", kCurveColour},
                             {ModelKind::Hyperbola, "dmodel hyp", "#6a3d9a"},
                             {ModelKind::Power, "dmodel pow", "#8c564b"}};
  std::vector<const Kind*> drawn;
  for (const Kind& m : kinds)
    if (modelValue(p.models, m.kind, 1.0)) drawn.push_back(&m);
  if (drawn.empty()) return;
  if (!keys) {
    o << "<g clip-path=\"url(#clip-" << std::to_string(k) << ")\">\n";
    const double span = ya.hi - ya.lo;
    for (const Kind* m : drawn) {
      const bool best = p.models.best == modelKey(m->kind);
      o << "<polyline class=\"" << m->cls << (best ? " best" : "") << "\" fill=\"none\" stroke=\""
        << m->colour << "\" stroke-width=\"" << (best ? "2.5" : "1.5") << "\""
        << (best ? "" : " stroke-dasharray=\"6 4\" stroke-opacity=\"0.85\"") << " points=\"";
      constexpr int kSteps = 120;
      for (int i = 0; i <= kSteps; ++i) {
        const double w = xa.lo + (xa.hi - xa.lo) * i / kSteps;
        const Field v = modelValue(p.models, m->kind, w);
        // Far outside the plot the clip hides it; keep the numbers printable.
        const double y =
            std::clamp(v && std::isfinite(*v) ? *v : ya.hi + span, ya.lo - span, ya.hi + span);
        o << xa.map(w) << "," << ya.map(y) << " ";
      }
      o << "\">" << hover(modelHover(p.models, m->kind, unit)) << "</polyline>\n";
    }
    o << "</g>\n";
    return;
  }
  // About 6.2 pixels a character of 11 px type, and the key's line before the text.
  std::size_t longest = 0;
  for (const Kind* m : drawn)
    longest = std::max(longest,
                       modelFormula(m->kind).size() + (p.models.best == modelKey(m->kind) ? 6 : 0));
  const double keysW = 44.0 + 6.2 * static_cast<double>(longest);
  const double keysH = 8.0 + 16.0 * static_cast<double>(drawn.size());
  const double x = xa.p1 - 8 - keysW, y = ya.p0 - 8 - keysH;
  o << "<rect class=\"dkeys\" x=\"" << x << "\" y=\"" << y << "\" width=\"" << keysW
    << "\" height=\"" << keysH
    << "\" fill=\"#ffffff\" fill-opacity=\"0.85\" stroke=\"#d0d0d0\"/>\n";
  double ky = y + 16;
  for (const Kind* m : drawn) {
    const bool best = p.models.best == modelKey(m->kind);
    o << "<line class=\"key\" x1=\"" << x + 6 << "\" y1=\"" << ky - 4 << "\" x2=\"" << x + 28
      << "\" y2=\"" << ky - 4 << "\" stroke=\"" << m->colour << "\" stroke-width=\""
      << (best ? "2.5" : "1.5") << "\"" << (best ? "" : " stroke-dasharray=\"6 4\"") << "/>\n";
    text(o, x + 34, ky, modelFormula(m->kind) + (best ? ", best" : ""),
         std::string("class=\"dkey") + (best ? " best" : "") + "\" font-size=\"11\" fill=\"#222\"");
    ky += 16;
  }
}

void panel(Out& o, const Figure& fig, const Panel& p, int k, const Frame& f, Axis& xa, Axis& ya) {
  const double px = f.px, py = f.py, pw = f.pw, ph = f.ph;
  const int maxN = largestSize(p);
  xa = xAxisOf(p, px, pw);
  double lo = 0, hi = 0;
  bool clipped = false;
  valueRange(p, maxN, lo, hi, clipped);
  ya = niceAxis(lo, hi, 6, py + ph, py);
  const std::string unit = unitOf(fig);

  o << "<g id=\"panel-" << std::to_string(k) << "\" class=\"panel\">\n";
  o << "<rect x=\"" << f.x << "\" y=\"" << f.y << "\" width=\"" << f.w << "\" height=\"" << f.h
    << "\" fill=\"#ffffff\" stroke=\"#c8c8c8\"/>\n";
  text(o, f.x + 14, f.y + 24, p.paper ? paperTitle(p) : panelTitle(p),
       "font-size=\"14\" font-weight=\"bold\" fill=\"#111\" xml:space=\"preserve\"");
  o << "<clipPath id=\"clip-" << std::to_string(k) << "\"><rect x=\"" << px << "\" y=\"" << py
    << "\" width=\"" << pw << "\" height=\"" << ph << "\"/></clipPath>\n";

  // Grid and ticks.
  for (double t : ya.ticks()) {
    const double y = ya.map(t);
    o << "<line class=\"grid\" x1=\"" << px << "\" y1=\"" << y << "\" x2=\"" << px + pw
      << "\" y2=\"" << y << "\" stroke=\"#e6e6e6\"/>\n";
    o << "<line x1=\"" << px - 5 << "\" y1=\"" << y << "\" x2=\"" << px << "\" y2=\"" << y
      << "\" stroke=\"#333\"/>\n";
    text(o, px - 8, y + 4, tickLabel(t, ya.step),
         "class=\"ytick\" font-size=\"11\" fill=\"#333\" text-anchor=\"end\"");
  }
  for (double t : xa.ticks()) {
    const double x = xa.map(t);
    o << "<line class=\"grid\" x1=\"" << x << "\" y1=\"" << py << "\" x2=\"" << x << "\" y2=\""
      << py + ph << "\" stroke=\"#f0f0f0\"/>\n";
    o << "<line x1=\"" << x << "\" y1=\"" << py + ph << "\" x2=\"" << x << "\" y2=\"" << py + ph + 5
      << "\" stroke=\"#333\"/>\n";
    text(o, x, py + ph + 18, tickLabel(t, xa.step),
         "class=\"xtick\" font-size=\"11\" fill=\"#333\" text-anchor=\"middle\"");
  }

  o << "<g clip-path=\"url(#clip-" << std::to_string(k) << ")\">\n";
  // Index interval and index line under the data, cut at the plot's edge.
  if (p.index) {
    if (p.indexLo && p.indexHi) {
      const double y1 = ya.map(std::max(*p.indexLo, *p.indexHi));
      const double y2 = ya.map(std::min(*p.indexLo, *p.indexHi));
      o << "<rect class=\"iband\" x=\"" << px << "\" y=\"" << y1 << "\" width=\"" << pw
        << "\" height=\"" << std::max(y2 - y1, 0.5) << "\" fill=\"" << kIndexColour
        << "\" fill-opacity=\"0.15\">" << hover(indexHover(p, fig.unit)) << "</rect>\n";
    }
    const double y = ya.map(*p.index);
    o << "<line class=\"index\" x1=\"" << px << "\" y1=\"" << y << "\" x2=\"" << px + pw
      << "\" y2=\"" << y << "\" stroke=\"" << kIndexColour
      << "\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\">" << hover(indexHover(p, fig.unit))
      << "</line>\n";
  }

  // Percentile band: along the upper limits and back along the lower ones.
  std::string band;
  int inBand = 0;
  for (const OutRow& r : p.rows)
    if (r.plo && r.phi) {
      band += num(xa.map(*r.SAMSIZ)) + "," + num(ya.map(*r.phi)) + " ";
      ++inBand;
    }
  for (auto r = p.rows.rbegin(); r != p.rows.rend(); ++r)
    if (r->plo && r->phi) band += num(xa.map(*r->SAMSIZ)) + "," + num(ya.map(*r->plo)) + " ";
  if (inBand > 0)
    o << "<polygon class=\"pband\" points=\"" << band << "\" fill=\"" << kBandColour
      << "\" fill-opacity=\"0.55\" stroke=\"" << kBandColour << "\" stroke-width=\"1\"/>\n";

  o << "</g>\n";

  // Points and bars lie inside the axes by construction and are not clipped, so that
  // those on an edge are drawn whole. The spacing of neighbouring sample sizes sets the
  // size of points and bar caps.
  const double gap = barGap(p, xa);
  const double radius = std::clamp(0.35 * gap, 1.2, 3.2);
  const double cap = std::clamp(0.3 * gap, 1.0, 4.0);
  const int every = barEvery(p, xa);

  if (every > 1) {
    // Too close for a bar each: the limits of interval X as two lines.
    std::string upper, lower;
    for (const OutRow& r : p.rows)
      if (r.nlo && r.nhi) {
        const std::string x = num(xa.map(*r.SAMSIZ));
        upper += x + "," + num(ya.map(*r.nhi)) + " ";
        lower += x + "," + num(ya.map(*r.nlo)) + " ";
      }
    o << "<g clip-path=\"url(#clip-" << std::to_string(k) << ")\">\n";
    for (const std::string* line : {&upper, &lower})
      if (!line->empty())
        o << "<polyline class=\"nline\" fill=\"none\" stroke=\"" << kPointColour
          << "\" stroke-opacity=\"0.7\" stroke-width=\"1\" points=\"" << *line << "\"/>\n";
    o << "</g>\n";
  }
  int nth = 0;
  for (const OutRow& r : p.rows)
    if (r.nlo && r.nhi && nth++ % every == 0) {
      const double x = xa.map(*r.SAMSIZ);
      // A limit below zero ends at the axis, without its cap.
      const bool cut = clipped && *r.nlo < 0.0;
      const double y1 = ya.map(cut ? 0.0 : *r.nlo), y2 = ya.map(*r.nhi);
      o << "<path class=\"nbar\" d=\"M" << x << " " << y1 << "V" << y2;
      if (!cut) o << "M" << x - cap << " " << y1 << "H" << x + cap;
      o << "M" << x - cap << " " << y2 << "H" << x + cap << "\" stroke=\"" << kPointColour
        << "\" stroke-opacity=\"0.7\" fill=\"none\"/>\n";
    }

  // The curve over n0..n1 as one polyline.
  auto curveLine = [&](const char* cls, double n0, double n1, std::string_view extra) {
    o << "<polyline class=\"" << cls << "\" fill=\"none\" stroke=\"" << kCurveColour
      << "\" stroke-width=\"2\"" << extra << " points=\"";
    constexpr int kSteps = 120;
    for (int i = 0; i <= kSteps; ++i) {
      const double n = n0 + (n1 - n0) * i / kSteps;
      double y = p.curve->A * (1.0 - std::exp(-p.curve->B * n));
      // Far outside the plot the clip hides it; keep the numbers printable.
      const double span = ya.hi - ya.lo;
      y = std::clamp(std::isfinite(y) ? y : ya.hi + span, ya.lo - span, ya.hi + span);
      o << xa.map(n) << "," << ya.map(y) << " ";
    }
    o << "\"/>\n";
  };
  auto drawCurve = [&] {
    if (!p.curve) return;
    o << "<g clip-path=\"url(#clip-" << std::to_string(k) << ")\">\n";
    curveLine("curve", 0.0, maxN, "");
    // Where the axis reaches past the largest sample size (out to the marker at 95%), the
    // curve goes on dashed: what the fit says of fixes that were not taken.
    if (xa.hi > maxN && maxN > 0)
      curveLine("curvex", maxN, xa.hi, " stroke-dasharray=\"5 4\" stroke-opacity=\"0.8\"");
    o << "</g>\n";
  };
  // Where the points are too close to tell apart they run together into a line of their
  // own, which would hide the curve under it: the curve is then drawn over them.
  if (p.days) daysModels(o, p, k, xa, ya, fig.unit, false);
  if (every == 1) drawCurve();
  for (const OutRow& r : p.rows)
    if (r.est)
      o << "<circle class=\"pt\" cx=\"" << xa.map(*r.SAMSIZ) << "\" cy=\"" << ya.map(*r.est)
        << "\" r=\"" << radius << "\" fill=\"" << kPointColour << "\">"
        << hover(pointHover(p, r, fig.unit)) << "</circle>\n";

  if (every > 1) drawCurve();
  if (p.days) daysModels(o, p, k, xa, ya, fig.unit, true);

  if (const OutRow* all = areaAboveMark(p)) {
    o << "<circle class=\"levelmark\" cx=\"" << xa.map(*all->SAMSIZ) << "\" cy=\""
      << ya.map(*all->est) << "\" r=\"7\" fill=\"none\" stroke=\"" << kLevelColour
      << "\" stroke-width=\"2.5\">" << hover(pointHover(p, *all, fig.unit)) << "</circle>\n";
  }

  const bool marked = p.n95 && p.curve && *p.n95 >= 0.0 && *p.n95 <= xa.hi;
  if (marked) {
    const double x = xa.map(*p.n95);
    o << "<line class=\"n95\" x1=\"" << x << "\" y1=\"" << py << "\" x2=\"" << x << "\" y2=\""
      << py + ph << "\" stroke=\"" << kMarkColour
      << "\" stroke-width=\"1.5\" stroke-dasharray=\"2 2\"/>\n";
  }

  // The marker's label stands over the data, with a white halo to stay legible.
  const char* halo = "paint-order=\"stroke\" stroke=\"#ffffff\" stroke-width=\"3\"";
  if (p.days)
    text(o, f.x + 14, f.y + 42, "Area of consecutive days: the mean of every window of w days",
         std::string("class=\"dlabel\" font-size=\"12\" fill=\"") + kPointColour + "\"");
  // The index is named in the title line, clear of the data whatever their shape.
  if (p.index) {
    std::string t = (p.paper ? "Index A = " : "INDEX A = ") + fix(*p.index, 2);
    if (p.indexLo && p.indexHi)
      t += "  (" + fix(*p.indexLo, 2) + (p.paper ? " to " : " TO ") + fix(*p.indexHi, 2) + ")";
    if (!fig.unit.empty()) t += " " + fig.unit;
    // A line of its own under the title: a long name and an index of many digits both fit.
    text(o, f.x + 14, f.y + 42, t,
         std::string("class=\"ilabel\" font-size=\"12\" fill=\"") + kIndexColour +
             "\" xml:space=\"preserve\"");
  }
  if (marked) {
    const double x = xa.map(*p.n95);
    const std::string t = (p.paper ? "95% of index at " : "95% OF INDEX AT ") + fix(*p.n95, 1);
    const bool left = x > px + pw - 150;
    text(o, left ? x - 5 : x + 5, py + ph - 8, t,
         std::string("font-size=\"11\" fill=\"") + kMarkColour + "\" text-anchor=\"" +
             (left ? "end" : "start") + "\" " + halo);
  }

  // Axes and their labels.
  o << "<path d=\"M" << px << " " << py << "V" << py + ph << "H" << px + pw
    << "\" stroke=\"#333\" fill=\"none\"/>\n";
  text(o, px + pw / 2, py + ph + 40,
       p.days    ? "Days tracked (w consecutive days)"
       : p.paper ? "Sample size (number of fixes)"
                 : "SAMPLE SIZE (NUMBER OF LOCATIONS)",
       "font-size=\"12\" fill=\"#222\" text-anchor=\"middle\"");
  const double ly = py + ph / 2;
  o << "<text x=\"" << f.x + 20 << "\" y=\"" << ly << "\" " << kFont
    << " font-size=\"12\" fill=\"#222\" text-anchor=\"middle\" transform=\"rotate(-90 " << f.x + 20
    << " " << ly << ")\">" << xmlEscape((p.paper ? "Area (" : "AREA (") + unit + ")")
    << "</text>\n";

  double ny = f.y + kPanelBaseH + 4;
  const std::size_t chars = f.w == kPanelW ? kNoteChars : noteChars(f.w);
  for (const Verdict& n : verdictItems(p))
    for (const std::string& line : wrap(n.text, chars)) {
      text(o, f.x + 14, ny, line,
           std::string("class=\"verdict\" font-size=\"12\" font-weight=\"bold\" fill=\"") +
               (n.warns ? kLevelColour : kFineColour) + "\"");
      ny += kNoteH;
    }
  for (const std::string& n : drawnNotes(p, pw))
    for (const std::string& line : wrap(n, chars)) {
      text(o, f.x + 14, ny, line, "class=\"note\" font-size=\"12\" fill=\"#8a1c1c\"");
      ny += kNoteH;
    }
  o << "</g>\n";
}

}  // namespace

namespace {

// Length of the well-formed UTF-8 sequence at s[i] of a character XML allows, or 0: no
// overlong forms, no surrogates, nothing above U+10FFFF, and not U+FFFE or U+FFFF.
std::size_t utf8Length(std::string_view s, std::size_t i) {
  const std::size_t n = utf8SequenceAt(s, i);
  if (n == 1) return static_cast<unsigned char>(s[i]) < 0x80 ? 1 : 0;
  if (n == 3 && s[i] == '\xEF' && s[i + 1] == '\xBF' && (s[i + 2] == '\xBE' || s[i + 2] == '\xBF'))
    return 0;  // U+FFFE, U+FFFF
  return n;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::string xmlEscape(std::string_view s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      // A name may be UTF-8, which the picture declares; a byte of anything else (a Latin-1
      // names map, say) would make the whole document unreadable, and is shown as U+FFFD.
      const std::size_t n = utf8Length(s, i);
      if (n == 0) {
        r += kReplacement;
      } else {
        r.append(s.substr(i, n));
        i += n - 1;
      }
      continue;
    }
    switch (c) {
      case '&':
        r += "&amp;";
        break;
      case '<':
        r += "&lt;";
        break;
      case '>':
        r += "&gt;";
        break;
      case '"':
        r += "&quot;";
        break;
      case '\'':
        r += "&apos;";
        break;
      default:
        // Control characters are not allowed in XML text; the files hold none, but a stray
        // one must not spoil the picture.
        r += u < 0x20 || u == 0x7F ? ' ' : c;
    }
  }
  return r;
}

namespace {

// A name cut to what the title line holds beside the index's label, at a whole UTF-8
// character.
std::string shortName(const std::string& name) {
  constexpr std::size_t kMaxChars = 28;
  std::size_t chars = 0, i = 0;
  while (i < name.size() && chars < kMaxChars) {
    const std::size_t n = utf8Length(name, i);
    i += n == 0 ? 1 : n;
    ++chars;
  }
  if (i >= name.size()) return name;
  return name.substr(0, i) + "...";
}

}  // namespace

namespace {

// A date of the range as M/D/YY: the blanks of its fixed fields dropped, a year of one digit
// given its zero (" 5/31/ 8" is 5/31/08, not 5/31/8).
std::string dateText(std::string_view d) {
  auto part = [](std::string_view f, bool year) {
    std::string t;
    for (char c : f)
      if (c != ' ') t += c;
    if (year && t.size() == 1) t.insert(t.begin(), '0');
    return t;
  };
  return part(d.substr(0, 2), false) + "/" + part(d.substr(3, 2), false) + "/" +
         part(d.substr(6, 2), true);
}

bool dateShaped(std::string_view d) {
  return d.size() == 8 && d[2] == '/' && d[5] == '/';
}

}  // namespace

std::string paperTitle(const Panel& p) {
  std::string t;
  if (!p.name.empty()) {
    t = shortName(p.name);
  } else {
    t = "Animal " + p.ID;
    if (!p.file.empty())
      t = shortName(std::filesystem::path(p.file).filename().string()) + ", animal " + p.ID;
  }
  if (!p.firstDate.empty()) {
    t += ", " + p.firstDate;
    if (p.lastDate != p.firstDate) t += " to " + p.lastDate;
  }
  return t;
}

std::string panelTitle(const Panel& p) {
  std::string id = p.ID;
  id.erase(0, id.find_first_not_of(' '));
  std::string range;
  const std::string_view per = p.PERTXT;
  if (per.size() == 19 && per.substr(8, 3) == " - " && dateShaped(per.substr(0, 8)) &&
      dateShaped(per.substr(11, 8))) {
    range = dateText(per.substr(0, 8)) + " - " + dateText(per.substr(11, 8));
  } else {
    // Not the run's date range (a hand-edited file): shown as it stands, blanks squeezed.
    for (char c : p.PERTXT) {
      if (c == ' ' && (range.empty() || range.back() == ' ' || range.back() == '/')) continue;
      range += c;
    }
    while (!range.empty() && range.back() == ' ') range.pop_back();
  }
  std::string t = "ANIMAL " + id;
  if (!p.name.empty()) t = shortName(p.name) + " (" + t + ")";
  if (!range.empty()) t += "  " + range;
  return t;
}

Svg renderSvg(const Figure& fig) {
  Svg svg;
  // The layout: one column of full-width panels unless asked for more columns or another
  // width; then the panels share the width, row by row.
  const int cols = std::max(1, fig.columns);
  const double width = fig.width > 0
                           ? fig.width
                           : (cols == 1 ? kWidth : 2 * kMargin + cols * 420.0 + (cols - 1) * kGap);
  const double panelW =
      cols == 1 && fig.width <= 0 ? kPanelW : (width - 2 * kMargin - (cols - 1) * kGap) / cols;
  // The header: caption, legend (the fixed keys and those this picture needs), then
  // lines about the run as a whole.
  const ExtraKeys keys = extraKeys(fig);
  std::vector<std::string> headLines;
  const std::size_t headChars = width == kWidth ? kNoteChars : noteChars(width - 2 * kMargin);
  if (!fig.skipped.empty()) {
    std::string t = fig.paper ? "Not drawn (no sample sizes):" : "SETS SKIPPED (NO ROWS):";
    for (std::size_t i = 0; i < fig.skipped.size(); ++i) {
      std::string id = fig.skipped[i];
      id.erase(0, id.find_first_not_of(' '));
      if (fig.paper)
        t += (i ? "; " : " ") + id;
      else
        t += (i ? ", ANIMAL " : " ANIMAL ") + id;
    }
    for (const std::string& l : wrap(t, headChars)) headLines.push_back(l);
  }
  for (const std::string& r : fig.remarks)
    for (const std::string& l : wrap(r, headChars)) headLines.push_back(l);
  const double keysEnd = 48 + kLegendRow * (legendRows(width) - 1) + kLegendRow * keys.rows();
  const double headerH =
      headLines.empty() ? keysEnd + 18 : keysEnd + 24 + 18 * (headLines.size() - 1.0) + 14;
  // Each row of panels is as tall as its tallest panel.
  std::vector<double> rowH;
  for (std::size_t i = 0; i < fig.panels.size(); ++i) {
    const double h = kPanelBaseH + kNoteH * static_cast<double>(noteLines(fig.panels[i], panelW));
    if (i % cols == 0)
      rowH.push_back(h);
    else
      rowH.back() = std::max(rowH.back(), h);
  }
  double total = headerH;
  for (double h : rowH) total += h + kGap;
  if (fig.panels.empty()) total += 30;
  svg.width = width;
  svg.height = total;

  Out o;
  o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  o << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << width
    << "\" height=\"" << total << "\" viewBox=\"0 0 " << width << " " << total << "\">\n";
  o << "<title>" << xmlEscape(fig.caption) << "</title>\n";
  o << "<rect x=\"0\" y=\"0\" width=\"" << width << "\" height=\"" << total
    << "\" fill=\"#ffffff\"/>\n";
  text(o, kMargin, 26, fig.caption, "font-size=\"15\" font-weight=\"bold\" fill=\"#111\"");
  legend(o, 48, fig.paper, width);
  extraLegend(o, 48 + kLegendRow * legendRows(width), keys, fig.paper);
  for (std::size_t i = 0; i < headLines.size(); ++i)
    text(o, kMargin, keysEnd + 24 + 18 * static_cast<double>(i), headLines[i],
         "class=\"remark\" font-size=\"12\" fill=\"#8a1c1c\"");
  if (fig.panels.empty())
    text(o, kMargin, headerH + 16,
         fig.paper ? "No set of the tables has sample sizes to draw"
                   : "NO LOCATION SET HAS ROWS IN THE OUTPUT FILE",
         "font-size=\"13\" fill=\"#8a1c1c\"");

  double y = headerH;
  int k = 0;
  for (std::size_t i = 0; i < fig.panels.size(); ++i) {
    const Panel& p = fig.panels[i];
    const std::size_t c = i % cols;
    Frame f;
    f.x = kMargin + static_cast<double>(c) * (panelW + kGap);
    f.y = y;
    f.w = panelW;
    f.h = rowH[i / cols];
    f.px = f.x + kPlotLeft;
    f.py = f.y + kPlotTop;
    f.pw = panelW - kPlotLeft - kPlotRight;
    f.ph = kPlotH;
    Axis xa, ya;
    panel(o, fig, p, ++k, f, xa, ya);
    svg.frames.push_back(f);
    svg.xaxes.push_back(xa);
    svg.yaxes.push_back(ya);
    if (c + 1 == static_cast<std::size_t>(cols) || i + 1 == fig.panels.size()) y += f.h + kGap;
  }
  o << "</svg>\n";
  svg.text = std::move(o.s);
  return svg;
}

}  // namespace rb
