#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "plot/check.hpp"
#include "plot/plot.hpp"
#include "plot/support.hpp"

namespace {

using namespace plottest;

const std::string PER1 = " 1/ 1/26 -  6/28/26";
const std::string PER2 = " 3/ 1/26 -  5/29/26";

// Three sets: fitted, too few sizes, fitted with a row of asterisks; and a skipped one.
rb::Figure threePanels() {
  Lines out, rpt;
  auto a = curveSteps(350.0, 0.05, 3, 40);
  for (const Step& s : a) out.push_back(outRow(1, PER1, 40, s));
  reportSet(rpt, 1, PER1, 40, a, true);
  reportFit(rpt, 350.0, 4.0, 2.0, 0.05);
  reportNotes(rpt);
  reportSet(rpt, 4, PER1, 0, {}, false);
  const std::vector<Step> few = {{3, 5.0, 1.0, 3.0, 7.0, 3.5, 6.5},
                                 {4, 6.0, 0, 6.0, 6.0, 6.0, 6.0}};
  for (const Step& s : few) out.push_back(outRow(2, PER2, 4, s));
  reportSet(rpt, 2, PER2, 4, few, true);
  rpt.push_back("0TOO FEW SAMPLE SIZES TO FIT THE CURVE");
  reportNotes(rpt);
  auto c = curveSteps(1200.0, 0.2, 5, 25);
  for (const Step& s : c) out.push_back(outRow(3, PER2, 25, s));
  reportSet(rpt, 3, PER2, 25, c, true);
  starField(out, rpt, out.size() - 3, 4);  // one percentile limit that did not fit
  reportFit(rpt, 1200.0, 30.0, 2.0, 0.2);
  reportNotes(rpt);
  return rb::buildFigure(rb::parseOutput(out, "o.txt"), rb::parseReport(rpt, "r.txt"), "o.txt",
                         "r.txt");
}

double attr(const std::string& element, const std::string& name) {
  const std::regex re(" " + name + "=\"([-0-9.]+)\"");
  std::smatch m;
  if (!std::regex_search(element, m, re)) return NAN;
  return std::stod(m[1]);
}

std::vector<std::string> elements(const std::string& s, const std::string& cls) {
  std::vector<std::string> v;
  const std::string key = "class=\"" + cls + "\"";
  for (std::size_t p = s.find(key); p != std::string::npos; p = s.find(key, p + 1)) {
    const std::size_t b = s.rfind('<', p);
    const std::size_t e = s.find('>', p);
    v.push_back(s.substr(b, e - b + 1));
  }
  return v;
}

TEST(Svg, WellFormedSelfContainedAndScalable) {
  const rb::Svg svg = rb::renderSvg(threePanels());
  EXPECT_EQ(svgFault(svg.text), "");
  EXPECT_NE(svg.text.find("viewBox=\"0 0 680.00 " + std::to_string(static_cast<int>(svg.height))),
            std::string::npos);
  for (const char* banned : {"<script", "href", "@import", "@font-face", "http://www.w3.org/1999"})
    EXPECT_EQ(svg.text.find(banned), std::string::npos) << banned;
  // The only url() references are to the picture's own clip paths.
  for (std::size_t p = svg.text.find("url("); p != std::string::npos;
       p = svg.text.find("url(", p + 1))
    EXPECT_EQ(svg.text.compare(p, 5, "url(#"), 0);
  // A laptop screen shows a panel whole at 100%.
  EXPECT_LE(svg.width, 1280);
  for (const rb::Frame& f : svg.frames) EXPECT_LE(f.h, 700);
}

TEST(Svg, OnePanelPerSetWithOnePointAndOneBarPerRow) {
  const rb::Figure fig = threePanels();
  const rb::Svg svg = rb::renderSvg(fig);
  ASSERT_EQ(fig.panels.size(), 3u);
  ASSERT_EQ(svg.frames.size(), 3u);
  EXPECT_EQ(panelOf(svg.text, 4), "");
  const int rows[] = {38, 2, 21};
  const int curves[] = {1, 0, 1};
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const std::string p = panelOf(svg.text, k);
    EXPECT_EQ(count(p, "class=\"pt\""), rows[k - 1]);
    EXPECT_EQ(count(p, "class=\"nbar\""), rows[k - 1]);
    EXPECT_EQ(count(p, "class=\"pband\""), 1);
    EXPECT_EQ(count(p, "class=\"curve\""), curves[k - 1]);
    EXPECT_EQ(count(p, "class=\"index\""), curves[k - 1]);
    EXPECT_EQ(count(p, "class=\"n95\""), curves[k - 1]);
    EXPECT_NE(p.find(">SAMPLE SIZE (NUMBER OF LOCATIONS)</text>"), std::string::npos);
    EXPECT_NE(p.find(">AREA (SQUARE COORDINATE UNITS)</text>"), std::string::npos);
  }
  EXPECT_NE(panelOf(svg.text, 1).find(">ANIMAL 1  1/1/26 - 6/28/26</text>"), std::string::npos);
  EXPECT_NE(panelOf(svg.text, 2).find(">TOO FEW SAMPLE SIZES TO FIT THE CURVE</text>"),
            std::string::npos);
  EXPECT_NE(svg.text.find(">SETS SKIPPED (NO ROWS): ANIMAL 4</text>"), std::string::npos);
}

TEST(Svg, PointsFollowTheValuesInsideThePlot) {
  const rb::Figure fig = threePanels();
  const rb::Svg svg = rb::renderSvg(fig);
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const rb::Frame& f = svg.frames[static_cast<std::size_t>(k - 1)];
    const rb::Panel& panel = fig.panels[static_cast<std::size_t>(k - 1)];
    const auto pts = elements(panelOf(svg.text, k), "pt");
    ASSERT_EQ(pts.size(), panel.rows.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const double x = attr(pts[i], "cx"), y = attr(pts[i], "cy");
      EXPECT_GE(x, f.px);
      EXPECT_LE(x, f.px + f.pw);
      EXPECT_GE(y, f.py);
      EXPECT_LE(y, f.py + f.ph);
      EXPECT_NEAR(x, svg.xaxes[k - 1].map(*panel.rows[i].SAMSIZ), 0.006);
      EXPECT_NEAR(y, svg.yaxes[k - 1].map(*panel.rows[i].est), 0.006);
      if (i > 0) {
        // Larger samples to the right; larger areas higher up (smaller y).
        EXPECT_GT(x, attr(pts[i - 1], "cx"));
        if (*panel.rows[i].est > *panel.rows[i - 1].est) {
          EXPECT_LT(y, attr(pts[i - 1], "cy"));
        }
      }
    }
    // Axes start where the plot does and tick at round values.
    const rb::Axis& xa = svg.xaxes[k - 1];
    const rb::Axis& ya = svg.yaxes[k - 1];
    EXPECT_DOUBLE_EQ(xa.map(xa.lo), f.px);
    EXPECT_DOUBLE_EQ(xa.map(xa.hi), f.px + f.pw);
    EXPECT_DOUBLE_EQ(ya.map(ya.lo), f.py + f.ph);
    EXPECT_DOUBLE_EQ(ya.map(ya.hi), f.py);
    EXPECT_EQ(xa.lo, 0.0);
  }
}

TEST(Svg, TickLabelsAreRoundNumbers) {
  const rb::Svg svg = rb::renderSvg(threePanels());
  const std::regex re("class=\"(x|y)tick\"[^>]*>([^<]*)</text>");
  int seen = 0;
  for (int k = 1; k <= 3; ++k) {
    const std::string p = panelOf(svg.text, k);
    for (std::sregex_iterator it(p.begin(), p.end(), re), end; it != end; ++it) {
      const double v = std::stod((*it)[2]);
      const rb::Axis& a = (*it)[1] == "x" ? svg.xaxes[k - 1] : svg.yaxes[k - 1];
      EXPECT_NEAR(v / a.step, std::round(v / a.step), 1e-9) << (*it)[2];
      ++seen;
    }
  }
  EXPECT_GT(seen, 20);
}

TEST(Svg, TextIsEscaped) {
  EXPECT_EQ(rb::xmlEscape("A<B & \"C\" 'D'>"), "A&lt;B &amp; &quot;C&quot; &apos;D&apos;&gt;");
  // UTF-8 passes; a byte that is not UTF-8 and control characters do not.
  const std::string R = "\xEF\xBF\xBD";  // U+FFFD
  EXPECT_EQ(rb::xmlEscape("donn\xC3\xA9\x65s\xFF\x01\xC3"), "donn\xC3\xA9\x65s" + R + " " + R);
  struct Case {
    const char* in;
    std::string out;
  };
  const Case cases[] = {
      {"\xE2\x82\xAC \xF0\x9F\x90\xBA \xF4\x8F\xBF\xBD",
       "\xE2\x82\xAC \xF0\x9F\x90\xBA \xF4\x8F\xBF\xBD"},
      {"\xC0\x80", R + R},                                  // overlong NUL
      {"\xE0\x80\xAF", R + R + R},                          // overlong '/'
      {"\xED\xA0\x80", R + R + R},                          // a surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},                  // above U+10FFFF
      {"\xEF\xBF\xBE\xEF\xBF\xBF", R + R + R + R + R + R},  // U+FFFE, U+FFFF: not XML
      {"a\x80"
       "b",
       "a" + R + "b"},                // a lone continuation byte
      {"\xE2\x82", R + R},            // cut short
      {"Bj\xF6rn", "Bj" + R + "rn"},  // Latin-1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rb::xmlEscape(c.in), c.out) << c.in;
    EXPECT_EQ(xmllintFault("<a>" + rb::xmlEscape(c.in) + "</a>"), "") << c.in;
  }
  rb::Figure fig;
  fig.caption = "HOME RANGE AREA BY SAMPLE SIZE: a&b<c>.txt";
  rb::Panel p;
  p.ID = "**";
  p.PERTXT = "<&\"'>   ";
  p.rows.push_back({1, "**", p.PERTXT, 5, 5, 1.0, 0.0, 1.0, 1.0, 1.0, 1.0});
  p.notes.push_back("A NOTE WITH < & >");
  fig.panels.push_back(p);
  const rb::Svg svg = rb::renderSvg(fig);
  EXPECT_EQ(svgFault(svg.text), "");
  EXPECT_NE(svg.text.find(">ANIMAL **  &lt;&amp;&quot;&apos;&gt;</text>"), std::string::npos);
  EXPECT_NE(svg.text.find("a&amp;b&lt;c&gt;.txt"), std::string::npos);
}

TEST(Svg, CheckerFindsFaults) {
  // The checkers themselves must refuse broken documents.
  const char* const bad[] = {"<a><b></a></b>", "<a x=1/>", "<a>&nbsp;</a>",
                             "<a/><b/>",       "<a>",      "<a x=\"1\" x=\"2\"/>",
                             "<a>x < y</a>"};
  const std::string good = "<?xml version=\"1.0\"?>\n<a x='1'><b>&amp;&#38;</b><!-- c --></a>\n";
  for (const char* b : bad) EXPECT_NE(xmlFault(b), "") << b;
  EXPECT_EQ(xmlFault(good), "");
  if (!haveXmllint())
    GTEST_SKIP() << "xmllint is not installed (Debian package libxml2-utils): the pictures of "
                    "the tests are checked by the test's own checker alone";
  for (const char* b : bad) EXPECT_NE(xmllintFault(b), "") << b;
  // What the own checker lets pass and a parser does not: a byte that is not UTF-8.
  EXPECT_NE(xmllintFault("<a>Bj\xF6rn</a>"), "");
  EXPECT_EQ(xmllintFault(good), "");
}

// Renders the picture with rsvg-convert and looks at the pixels of every panel's plot.
TEST(Svg, RendersWithDrawnPixelsInEveryPanel) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert is not installed (Debian package librsvg2-bin)";
  if (zlibUncompress() == nullptr) GTEST_SKIP() << "libz.so.1 cannot be loaded";
  const rb::Figure fig = threePanels();
  const rb::Svg svg = rb::renderSvg(fig);
  TempFile in("svg"), png("png");
  {
    std::ofstream o(in.path(), std::ios::binary);
    o << svg.text;
  }
  const std::string cmd = "rsvg-convert -f png -o " + png.path() + " " + in.path();
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  Image img;
  ASSERT_EQ(decodePng(png.path(), img), "");
  ASSERT_EQ(img.w, static_cast<int>(std::lround(svg.width)));
  ASSERT_EQ(img.h, static_cast<int>(std::lround(svg.height)));
  for (std::size_t k = 0; k < svg.frames.size(); ++k) {
    SCOPED_TRACE(k + 1);
    const rb::Frame& f = svg.frames[k];
    int drawn = 0, red = 0;
    for (int y = static_cast<int>(f.py) + 1; y < static_cast<int>(f.py + f.ph); ++y)
      for (int x = static_cast<int>(f.px) + 1; x < static_cast<int>(f.px + f.pw); ++x) {
        const std::uint8_t* p = img.at(x, y);
        if (p[0] < 200 || p[1] < 200 || p[2] < 200) ++drawn;
        if (p[0] > 150 && p[1] < 90 && p[2] < 90) ++red;  // the fitted curve
      }
    EXPECT_GT(drawn, 200);
    if (fig.panels[k].curve) {
      EXPECT_GT(red, 100);
    } else {
      EXPECT_EQ(red, 0);
    }
  }
}

}  // namespace

namespace {

// One set: n = 3..npts on a curve, intervals X of half-width `hw` times the mean.
rb::Figure oneSet(int npts, double hw) {
  Lines out, rpt;
  std::vector<Step> steps;
  for (int n = 3; n <= npts; ++n) {
    const double y = 500.0 * (1.0 - std::exp(-0.02 * n));
    steps.push_back({n, y, 0.1 * y, y * (1 - hw), y * (1 + hw), 0.8 * y, 1.2 * y});
  }
  for (const Step& s : steps) out.push_back(outRow(5, PER1, npts, s));
  reportSet(rpt, 5, PER1, npts, steps, true);
  reportFit(rpt, 500.0, 10.0, 2.0, 0.02);
  reportNotes(rpt);
  return rb::buildFigure(rb::parseOutput(out, "o.txt"), rb::parseReport(rpt, "r.txt"), "o.txt",
                         "r.txt");
}

std::vector<double> barXs(const std::string& p) {
  std::vector<double> xs;
  for (const std::string& e : elements(p, "nbar")) {
    const std::string d = e.substr(e.find(" d=\"M") + 5);
    xs.push_back(std::stod(d));
  }
  return xs;
}

// With 250 and more sample sizes the bars would merge: they are thinned and lines join all
// limits; with few, every bar is drawn and no line.
TEST(Svg, DenseErrorBarsAreThinned) {
  struct Case {
    int npts;
    bool thinned;
  };
  for (const Case& c : {Case{40, false}, Case{252, true}, Case{500, true}}) {
    SCOPED_TRACE(c.npts);
    const rb::Svg svg = rb::renderSvg(oneSet(c.npts, 0.3));
    const std::string p = panelOf(svg.text, 1);
    const std::vector<double> xs = barXs(p);
    EXPECT_EQ(count(p, "class=\"pt\""), c.npts - 2);  // every mean is drawn
    EXPECT_EQ(count(p, "class=\"nline\""), c.thinned ? 2 : 0);
    if (c.thinned) {
      EXPECT_LT(xs.size(), static_cast<std::size_t>(c.npts - 2) / 2);
      for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i] - xs[i - 1], 8.0 - 1e-9);
      EXPECT_NE(p.find(">SAMPLE SIZES TOO CLOSE FOR A BAR EACH: LINES JOIN THE LIMITS OF "),
                std::string::npos);
    } else {
      EXPECT_EQ(xs.size(), static_cast<std::size_t>(c.npts - 2));
      EXPECT_EQ(p.find("TOO CLOSE"), std::string::npos);
    }
  }
}

// Interval X alone below zero: the axis starts at zero, bars end at the axis, and the
// legend says so; anything else below zero keeps the axis below it.
TEST(Svg, AxisStopsAtZeroWhenOnlyIntervalXGoesBelow) {
  const rb::Svg cut = rb::renderSvg(oneSet(30, 1.6));
  ASSERT_EQ(cut.yaxes.size(), 1u);
  EXPECT_EQ(cut.yaxes[0].lo, 0.0);
  const double bottom = cut.frames[0].py + cut.frames[0].ph;
  for (const std::string& e : elements(cut.text, "nbar")) {
    const std::regex num(R"([MVH](-?[0-9.]+)(?: (-?[0-9.]+))?)");
    for (std::sregex_iterator m(e.begin(), e.end(), num), end; m != end; ++m)
      if ((*m)[0].str()[0] != 'H') {  // M x y and V y: every y of the bar above the axis
        const std::string y = (*m)[0].str()[0] == 'M' ? (*m)[2].str() : (*m)[1].str();
        EXPECT_LE(std::stod(y), bottom + 1e-9) << e;
      }
  }
  EXPECT_EQ(count(cut.text, "class=\"keyclip\""), 1);

  const rb::Svg whole = rb::renderSvg(oneSet(30, 0.3));
  EXPECT_EQ(whole.yaxes[0].lo, 0.0);
  EXPECT_EQ(count(whole.text, "class=\"keyclip\""), 0);

  // A mean area below zero (a spoilt file, but drawn as it stands): no cut.
  rb::Figure f = oneSet(30, 1.6);
  f.panels[0].rows[0].est = -50.0;
  const rb::Svg below = rb::renderSvg(f);
  EXPECT_LT(below.yaxes[0].lo, 0.0);
  EXPECT_EQ(count(below.text, "class=\"keyclip\""), 0);
}

// The date range of a title: the blanks of the fixed fields dropped, years of one digit
// with their zero.
TEST(Svg, TitlesShowDatesReadably) {
  struct Case {
    std::string PERTXT, title;
  };
  const Case cases[] = {
      {" 5/31/ 8 -  6/ 2/ 8", "ANIMAL 7  5/31/08 - 6/2/08"},
      {"12/ 1/ 0 -  1/ 9/ 1", "ANIMAL 7  12/1/00 - 1/9/01"},
      {" 3/ 5/89 - 11/12/26", "ANIMAL 7  3/5/89 - 11/12/26"},
      {"                   ", "ANIMAL 7"},
      {"SPRING  -  SUMMER  ", "ANIMAL 7  SPRING - SUMMER"},  // not dates: as it stands
  };
  for (const Case& c : cases) {
    rb::Panel p;
    p.ID = " 7";
    p.PERTXT = c.PERTXT;
    EXPECT_EQ(rb::panelTitle(p), c.title) << c.PERTXT;
  }
}

TEST(Svg, OrdinalsOfTheBarNote) {
  const std::pair<int, const char*> cases[] = {
      {1, "1ST"},     {2, "2ND"},     {3, "3RD"},     {4, "4TH"},     {11, "11TH"},
      {12, "12TH"},   {13, "13TH"},   {21, "21ST"},   {22, "22ND"},   {23, "23RD"},
      {101, "101ST"}, {111, "111TH"}, {112, "112TH"}, {113, "113TH"}, {1000, "1000TH"}};
  for (const auto& [n, want] : cases) EXPECT_EQ(rb::ordinal(n), want) << n;
}

// The index of six digits and more, with a long name, stays clear of the title: it has a
// line of its own, inside the panel and above the plot.
TEST(Svg, TheIndexHasALineOfItsOwn) {
  rb::Figure fig = oneSet(30, 0.3);
  rb::Panel& p = fig.panels[0];
  p.name = "A NAME AS LONG AS A TITLE LINE CAN HOLD";
  p.index = 9876543.21;
  p.indexLo = 9000000.00;
  p.indexHi = 9999999.99;
  fig.unit = "km2";
  const rb::Svg svg = rb::renderSvg(fig);
  EXPECT_EQ(svgFault(svg.text), "");
  const std::string panel = panelOf(svg.text, 1);
  const std::regex title("<text x=\"([0-9.]+)\" y=\"([0-9.]+)\"[^>]*font-size=\"14\"[^>]*>");
  const std::regex label(
      "<text x=\"([0-9.]+)\" y=\"([0-9.]+)\"[^>]*class=\"ilabel\"[^>]*>([^<]*)<");
  std::smatch t, l;
  ASSERT_TRUE(std::regex_search(panel, t, title));
  ASSERT_TRUE(std::regex_search(panel, l, label));
  EXPECT_EQ(l[3].str(), "INDEX A = 9876543.21  (9000000.00 TO 9999999.99) km2");
  const rb::Frame& f = svg.frames[0];
  // The label's baseline at least a line (14 px) below the title's, and above the plot.
  EXPECT_GE(std::stod(l[2]) - std::stod(t[2]), 14.0);
  EXPECT_LT(std::stod(l[2]), f.py);
  EXPECT_EQ(std::stod(l[1]), std::stod(t[1]));  // both from the left edge
}

// The marker at 95% of the index: the axis reaches out to it up to three times the largest
// sample size; beyond, the marker is left out and a note says where it lies.
TEST(Svg, TheMarkerAt95PercentUpToThreeTimesTheLargestSize) {
  struct Case {
    double n95;
    bool marked;
  };
  const Case cases[] = {{20.0, true},  {30.0, true},    {30.1, true},     {90.0, true},
                        {90.1, false}, {5000.0, false}, {999999.9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n95);
    rb::Figure fig = oneSet(30, 0.3);  // sample sizes 3..30
    rb::Panel& p = fig.panels[0];
    p.n95 = c.n95;
    p.notes.clear();
    // Rebuilt as the figure does: its note of a marker far out.
    if (c.n95 > 90.0) {
      Lines out, rpt;
      std::vector<Step> steps;
      for (int n = 3; n <= 30; ++n)
        steps.push_back({n, 10.0 * n, 1, 9.0 * n, 11.0 * n, 9.0 * n, 11.0 * n});
      for (const Step& s : steps) out.push_back(outRow(5, PER1, 30, s));
      reportSet(rpt, 5, PER1, 30, steps, true);
      reportFit(rpt, 500.0, 10.0, 2.0, std::log(20.0) / c.n95);
      rpt[rpt.size() - 2] = "0      AT 95% OF INDEX, SAMPLE SIZE     = " + F(8, 1, c.n95);
      reportNotes(rpt);
      fig = rb::buildFigure(rb::parseOutput(out, "o.txt"), rb::parseReport(rpt, "r.txt"), "o.txt",
                            "r.txt");
      char want[128];
      std::snprintf(want, sizeof want,
                    "95%% OF INDEX AT SAMPLE SIZE %.1f: FAR BEYOND THE LARGEST SAMPLE SIZE, NOT "
                    "MARKED",
                    c.n95);
      EXPECT_NE(std::find(fig.panels[0].notes.begin(), fig.panels[0].notes.end(), want),
                fig.panels[0].notes.end());
    }
    const rb::Svg svg = rb::renderSvg(fig);
    EXPECT_EQ(svgFault(svg.text), "");
    const std::string panel = panelOf(svg.text, 1);
    EXPECT_EQ(count(panel, "class=\"n95\""), c.marked ? 1 : 0);
    const rb::Axis& xa = svg.xaxes[0];
    // Past the largest sample size the curve goes on dashed, out to the axis' end.
    EXPECT_EQ(count(panel, "class=\"curvex\""), xa.hi > 30.0 ? 1 : 0);
    if (c.marked) {
      EXPECT_GE(xa.hi, c.n95);
      const double x = attr(elements(panel, "n95")[0], "x1");
      EXPECT_NEAR(x, xa.map(c.n95), 0.006);
      EXPECT_LE(x, svg.frames[0].px + svg.frames[0].pw);
    } else {
      EXPECT_LE(xa.hi, 40.0);  // the axis stays with the data
    }
  }
}

}  // namespace
