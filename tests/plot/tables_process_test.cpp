// rangeplot drawing from the full-precision tables, and the study figure of many fits
// tables: the built commands, real files in a scratch folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "plot/check.hpp"
#include "plot/process.hpp"

namespace {

using namespace plottest;
using rbtest::csvFields;

fs::path bootExe() {
  return fs::path(RB_BINARY_DIR) / "rangeboot";
}

#define RB_NEED_BOTH()                                                    \
  do {                                                                    \
    RB_NEED_RANGEPLOT();                                                  \
    if (!std::filesystem::exists(bootExe()))                              \
      GTEST_SKIP() << "rangeboot is not built at " << bootExe().string(); \
  } while (0)

int runBoot(const Scratch& s, const std::string& args) {
  const std::string cmd = "cd " + quoted(s.dir().string()) + " && " + quoted(bootExe().string()) +
                          " " + args + " < /dev/null > boot.log 2>&1";
  const int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128;
}

// A table as name -> column of fields.
std::map<std::string, std::vector<std::string>> columnsOf(const std::string& text) {
  std::map<std::string, std::vector<std::string>> t;
  const auto rows = rbtest::lines(text);
  if (rows.empty()) return t;
  const auto head = csvFields(rows[0]);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto f = csvFields(rows[r]);
    for (std::size_t k = 0; k < head.size() && k < f.size(); ++k) t[head[k]].push_back(f[k]);
  }
  return t;
}

std::string two(const std::string& v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", std::strtod(v.c_str(), nullptr));
  return b;
}

// The program's settings with few samples per size, for speed: the example's defaults with
// the number of bootstrap samples set to 40.
void writeSettings(const Scratch& s) {
  std::string d = rbtest::slurp(fs::path(RB_SOURCE_DIR) / "examples/defaults.def");
  const std::size_t at = d.find("\n 1000\n");
  ASSERT_NE(at, std::string::npos);
  d.replace(at, 7, "\n   40\n");
  s.write("fast.def", d);
}

// One animal of n fixes in the example's layout, spread over a disc of 2 km, dates through
// a year; the positions from a fixed sequence.
void writeTrack(const Scratch& s, const std::string& name, int id, int n) {
  std::string text;
  unsigned long long x = 88172645463325252ull;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return static_cast<double>(x % 1000000) / 1e6;
  };
  for (int i = 0; i < n; ++i) {
    const double r = 100000.0 * std::sqrt(next()), t = 6.283185307179586 * next();
    char b[64];
    std::snprintf(b, sizeof b, "%2d %2d %2d 26 %7d %6d", id, 1 + i * 12 / n, 1 + (i * 25 / n) % 25,
                  static_cast<int>(4500000 + r * std::cos(t)),
                  static_cast<int>(500000 + r * std::sin(t)));
    text += std::string(b) + "\n";
  }
  s.write(name, text);
}

TEST(PlotTables, EverySampleSizeAndTheAllFixesPointAreDrawnAndNamed) {
  RB_NEED_BOTH();
  Scratch s("tables");
  writeSettings(s);
  writeTrack(s, "big.dat", 1, 1200);
  ASSERT_EQ(runBoot(s,
                    "--settings fast.def --seeds 11 22 --sizes log:10 --quiet --output out.txt "
                    "--report rep.txt --csv e.csv --fits f.csv big.dat"),
            0)
      << s.read("boot.log");
  auto e = columnsOf(s.read("e.csv"));
  auto f = columnsOf(s.read("f.csv"));
  ASSERT_EQ(e["sample_size"].size(), 11u);  // ten sizes and all fixes
  ASSERT_EQ(e["sample_size"].back(), "1200");
  ASSERT_EQ(f["index"].size(), 1u);

  const PlotRun r = runPlot(s, {"--csv", "e.csv", "--fits", "f.csv", "--unit", "ha", "fig.svg"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string svg = s.read("fig.svg");
  EXPECT_EQ(svgFault(svg), "");
  // Every size, those of 1000 fixes and more too, carries its hover text: the size, the mean
  // area with its unit and its standard error.
  int large = 0;
  for (std::size_t i = 0; i < e["sample_size"].size(); ++i) {
    const std::string& n = e["sample_size"][i];
    const bool all = i + 1 == e["sample_size"].size();
    const std::string want = "<title>n = " + n + (all ? " (all fixes)" : "") + ": " +
                             two(e["estimate"][i]) + " ha (SE " + two(e["std_err"][i]) + ")";
    // The all-fixes point is named by its mean, and by its ring where it is above the index.
    EXPECT_EQ(count(svg, want), all && svg.find("class=\"levelmark\"") != std::string::npos ? 2 : 1)
        << want;
    large += std::stoi(n) >= 1000;
  }
  EXPECT_GE(large, 2);
  EXPECT_EQ(count(svg, "<title>Index A = " + two(f["index"][0]) + " ha (95% interval " +
                           two(f["index_low"][0]) + " to " + two(f["index_high"][0]) + ")</title>"),
            2);  // the band and the line
  // A figure for readers: no word of the run's files, no capitals, the unit on the axis.
  for (const char* gone :
       {"OUTPUT", "PRINTED", "REFITTED", "***", "ANIMAL", "INDEX A", "LOCATIONS"})
    EXPECT_EQ(svg.find(gone), std::string::npos) << gone;
  EXPECT_NE(svg.find(">Area (ha)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Sample size (number of fixes)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Animal 1, " + f["first_date"][0] + " to " + f["last_date"][0] + "</text>"),
            std::string::npos);
  EXPECT_TRUE(svg.find("class=\"verdict\"") != std::string::npos);

  // The same figure as PDF and PNG, at the width asked for.
#ifdef RB_HAVE_RSVG
  const PlotRun pdf = runPlot(s, {"--csv", "e.csv", "--fits", "f.csv", "--unit", "ha", "fig.pdf"});
  ASSERT_EQ(pdf.status, 0) << pdf.err;
  const std::string p = s.read("fig.pdf");
  EXPECT_EQ(p.substr(0, 5), "%PDF-");
  EXPECT_NE(p.find("%%EOF"), std::string::npos);
  const PlotRun png = runPlot(
      s, {"--csv", "e.csv", "--fits", "f.csv", "--width", "900", "--columns", "1", "fig.png"});
  ASSERT_EQ(png.status, 0) << png.err;
  Image img;
  ASSERT_EQ(decodePng(s / "fig.png", img), "");
  EXPECT_EQ(img.w, 900);
  const PlotRun wide = runPlot(s, {"--csv", "e.csv", "--fits", "f.csv", "--width", "900", "w.svg"});
  ASSERT_EQ(wide.status, 0) << wide.err;
  const std::string w = s.read("w.svg");
  const std::size_t h = w.find("height=\"");
  ASSERT_NE(h, std::string::npos);
  EXPECT_EQ(img.h, static_cast<int>(std::ceil(std::strtod(w.c_str() + h + 8, nullptr))));
  EXPECT_NE(w.find("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"900.00\""),
            std::string::npos);
  int inked = 0;  // pixels that are not white: the figure was drawn, not just its page
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) inked += img.at(x, y)[0] < 128;
  EXPECT_GT(inked, 2000);
#else
  // Built without librsvg: the other formats are refused, saying what to install.
  const PlotRun pdf = runPlot(s, {"--csv", "e.csv", "--fits", "f.csv", "fig.pdf"});
  EXPECT_EQ(pdf.status, 1);
  EXPECT_NE(pdf.err.find("apt-get install librsvg2-dev libcairo2-dev"), std::string::npos)
      << pdf.err;
  EXPECT_FALSE(fs::exists(s / "fig.pdf"));
#endif
}

// Three sets of 20 fixes with four-digit years: Fisher F2 levelled off with fixes to spare,
// animal 2 (named by the map) needs more fixes, animal 3 has not levelled off.
const char* const kEntries =
    "id,name,first_date,last_date,fixes,sample_size,estimate,std_err,x_low,x_high,y_low,y_high,"
    "unit,file\n"
    "1,Fisher F2,2009-02-11,2009-03-20,20,3,40.5,10,20.5,60.5,25,55,ha,fishers.dat\n"
    "1,Fisher F2,2009-02-11,2009-03-20,20,10,90.25,5,80.25,100.25,82,98,ha,fishers.dat\n"
    "1,Fisher F2,2009-02-11,2009-03-20,20,20,99,0,99,99,99,99,ha,fishers.dat\n"
    "2,,2009-04-01,2009-05-02,20,3,20,5,10,30,12,28,ha,fishers.dat\n"
    "2,,2009-04-01,2009-05-02,20,10,40,4,32,48,33,47,ha,fishers.dat\n"
    "2,,2009-04-01,2009-05-02,20,20,47,0,47,47,47,47,ha,fishers.dat\n"
    "3,Otter,2009-06-01,2009-06-30,20,3,30,5,20,40,22,38,ha,fishers.dat\n"
    "3,Otter,2009-06-01,2009-06-30,20,10,45,3,39,51,40,50,ha,fishers.dat\n"
    "3,Otter,2009-06-01,2009-06-30,20,20,58,0,58,58,58,58,ha,fishers.dat\n";
const char* const kFits =
    "id,name,first_date,last_date,fixes,area_all,index,index_low,index_high,b,b_low,b_high,n95,"
    "area_at_n95,iterations,status,n95_above_fixes,area_all_above_index,unit,file\n"
    "1,Fisher F2,2009-02-11,2009-03-20,20,99,100,96,104,0.25,0.2,0.3,11.982929094215963,95,7,"
    "converged,false,false,ha,fishers.dat\n"
    "2,,2009-04-01,2009-05-02,20,47,60,55,65,0.12,0.1,0.14,24.96,57,9,converged,true,false,ha,"
    "fishers.dat\n"
    "3,Otter,2009-06-01,2009-06-30,20,58,50,48,52,0.3,0.25,0.35,9.98,47.5,6,converged,false,true,"
    "ha,fishers.dat\n";
// The same tables as R's write.csv writes the package's steps and fits: quoted names, a
// column of row names, NA, TRUE and FALSE, the sets keyed by their number.
const char* const kEntriesR =
    "\"\",\"set\",\"sample_size\",\"estimate\",\"std_err\",\"x_low\",\"x_high\",\"y_low\","
    "\"y_high\",\"unit\"\n"
    "\"1\",1,3,40.5,10,20.5,60.5,25,55,\"ha\"\n\"2\",1,10,90.25,5,80.25,100.25,82,98,\"ha\"\n"
    "\"3\",1,20,99,0,99,99,99,99,\"ha\"\n\"4\",2,3,20,5,10,30,12,28,\"ha\"\n"
    "\"5\",2,10,40,4,32,48,33,47,\"ha\"\n\"6\",2,20,47,0,47,47,47,47,\"ha\"\n"
    "\"7\",3,3,30,5,20,40,22,38,\"ha\"\n\"8\",3,10,45,3,39,51,40,50,\"ha\"\n"
    "\"9\",3,20,58,0,58,58,58,58,\"ha\"\n";
const char* const kFitsR =
    "\"\",\"set\",\"id\",\"name\",\"first_date\",\"last_date\",\"fixes\",\"area_all\",\"index\","
    "\"index_low\",\"index_high\",\"b\",\"b_low\",\"b_high\",\"n95\",\"area_at_n95\","
    "\"iterations\",\"status\",\"n95_above_fixes\",\"area_all_above_index\",\"unit\",\"note\"\n"
    "\"1\",1,1,\"Fisher F2\",2009-02-11,2009-03-20,20,99,100,96,104,0.25,0.2,0.3,"
    "11.982929094215963,95,7,\"converged\",FALSE,FALSE,\"ha\",NA\n"
    "\"2\",2,2,NA,2009-04-01,2009-05-02,20,47,60,55,65,0.12,0.1,0.14,24.96,57,9,\"converged\","
    "TRUE,FALSE,\"ha\",NA\n"
    "\"3\",3,3,\"Otter\",2009-06-01,2009-06-30,20,58,50,48,52,0.3,0.25,0.35,9.98,47.5,6,"
    "\"converged\",FALSE,TRUE,\"ha\",NA\n";

// The x and y of panel k's frame.
std::pair<std::string, std::string> frameAt(const std::string& svg, int k) {
  const std::string p = panelOf(svg, k);
  const std::size_t x = p.find("<rect x=\""), y = p.find(" y=\"", x);
  if (x == std::string::npos || y == std::string::npos) return {};
  return {p.substr(x + 9, p.find('"', x + 9) - x - 9), p.substr(y + 4, p.find('"', y + 4) - y - 4)};
}

TEST(PlotTables, AFigureForAPaperTakesItsLayoutTitleAndSets) {
  RB_NEED_RANGEPLOT();
  Scratch s("paper");
  s.write("e.csv", kEntries);
  s.write("f.csv", kFits);
  s.write("names.csv", "number,name\n2,Ruby\n3,Not this one\n");
  const PlotRun r =
      runPlot(s, {"--csv", "e.csv", "--fits", "f.csv", "--names", "names.csv", "--columns", "2",
                  "--width", "1400", "--title", "Fishers & otters, 2009", "fig.svg"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = s.read("fig.svg");
  EXPECT_EQ(svgFault(svg), "");
  for (const char* want : {
           "<title>Fishers &amp; otters, 2009</title>",
           ">Fishers &amp; otters, 2009</text>",
           ">Fisher F2, 2009-02-11 to 2009-03-20</text>",
           ">Ruby, 2009-04-01 to 2009-05-02</text>",  // the map names only the unnamed
           ">Otter, 2009-06-01 to 2009-06-30</text>",
           ">Enough fixes: 95% of the index at 12.0 of 20 fixes</text>",
           ">Levelled off: area of all fixes 99.00, within the index&apos;s interval</text>",
           ">More fixes needed: 95% of the index at 25.0 fixes, above the 20 taken</text>",
           ">Not levelled off: area of all fixes 58.00, above the index&apos;s interval (upper "
           "limit 52.00)</text>",
           ">Area (ha)</text>",
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"1400.00\"",
       })
    EXPECT_NE(svg.find(want), std::string::npos) << want;
  // Two panels a row: the first two side by side, the third under the first.
  const auto p1 = frameAt(svg, 1), p2 = frameAt(svg, 2), p3 = frameAt(svg, 3);
  EXPECT_EQ(p1.second, p2.second);
  EXPECT_NE(p1.first, p2.first);
  EXPECT_EQ(p3.first, p1.first);
  EXPECT_GT(std::stod(p3.second), std::stod(p1.second));

  // R's tables draw the same figure, byte for byte.
  s.write("eR.csv", kEntriesR);
  s.write("fR.csv", kFitsR);
  const PlotRun rr =
      runPlot(s, {"--csv", "eR.csv", "--fits", "fR.csv", "--names", "names.csv", "--columns", "2",
                  "--width", "1400", "--title", "Fishers & otters, 2009", "r.svg"});
  ASSERT_EQ(rr.status, 0) << rr.err;
  EXPECT_EQ(s.read("r.svg"), svg);

  // --only by name and by id, in the tables' order; a name no set has is refused.
  const PlotRun o = runPlot(s, {"--csv", "e.csv", "--fits", "f.csv", "--only", "Otter,1", "o.svg"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string only = s.read("o.svg");
  EXPECT_EQ(count(only, "class=\"panel\""), 2);
  EXPECT_LT(only.find(">Fisher F2, "), only.find(">Otter, "));
  EXPECT_EQ(only.find("animal 2"), std::string::npos);
  const PlotRun bad =
      runPlot(s, {"--csv", "e.csv", "--fits", "f.csv", "--only", "Otter,Ruby", "bad.svg"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "rangeplot: --only: no set has the id or name Ruby\n");
  EXPECT_FALSE(fs::exists(s / "bad.svg"));
}

TEST(PlotTables, TablesThatDoNotAgreeAreRefusedNamingThem) {
  RB_NEED_RANGEPLOT();
  Scratch s("refused");
  s.write("e.csv", kEntries);
  s.write("f.csv", kFits);
  std::string km = kFits;
  for (std::size_t at = km.find(",ha,"); at != std::string::npos; at = km.find(",ha,", at))
    km.replace(at, 4, ",km2,");
  s.write("km.csv", km);
  std::string none = kFits;
  for (std::size_t at = none.find(",ha,"); at != std::string::npos; at = none.find(",ha,", at))
    none.replace(at, 4, ",,");
  s.write("none.csv", none);
  s.write("short.csv", std::string(kFits).substr(0, std::string(kFits).rfind("3,Otter")));
  std::string bad = kFits;
  bad.replace(bad.find(",99,100,96,"), 11, ",99,x,96,");
  s.write("bad.csv", bad);
  // A study of 1500 sets is taller than a PNG can be.
  std::string many = std::string(kFits).substr(0, std::string(kFits).find('\n') + 1);
  for (int i = 1; i <= 1500; ++i)
    many += std::to_string(i) +
            ",,2009-01-01,2009-02-01,50,90,100,95,105,0.1,0.09,0.11,30,95,5,"
            "converged,false,false,ha,a.dat\n";
  s.write("many.csv", many);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
#ifdef RB_HAVE_RSVG
      {{"--study", "p.png", "many.csv"},
       "rangeplot: p.png: the picture is 1000 by 36148 pixels, and a PNG is made of at most "
       "32767 a side: write it as .svg or .pdf, or draw fewer sets (--only)\n"},
#endif
      {{"--csv", "e.csv", "--fits", "km.csv", "p.svg"},
       "rangeplot: e.csv gives areas in ha, km.csv in km2: tables of different units\n"},
      {{"--csv", "e.csv", "--fits", "short.csv", "p.svg"},
       "rangeplot: e.csv, line 8: the set of this row has no row in the fits table short.csv: "
       "give the fits table of the same run\n"},
      {{"--csv", "e.csv", "--fits", "bad.csv", "p.svg"},
       "rangeplot: bad.csv, line 2: the index \"x\" is not a number\n"},
      {{"--csv", "missing.csv", "--fits", "f.csv", "p.svg"},
       "rangeplot: entries table missing.csv: cannot be opened (No such file or directory)\n"},
      {{"--csv", "km.csv", "--fits", "e.csv", "p.svg"},
       "rangeplot: km.csv: no column \"sample_size\" (give the tables --csv and --fits write, "
       "or R's or Python's steps and fits)\n"},
      {{"--study", "p.svg", "f.csv", "none.csv"},
       "rangeplot: the fits table f.csv gives areas in ha, none.csv gives no unit: one study "
       "figure takes one unit\n"},
      {{"--study", "p.svg", "f.csv", "km.csv"},
       "rangeplot: the fits tables f.csv (areas in ha) and km.csv (areas in km2) are of "
       "different units: one study figure takes one unit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const PlotRun r = runPlot(s, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(fs::exists(s / "p.svg"));
    EXPECT_FALSE(fs::exists(s / "p.png"));
  }
}

}  // namespace

namespace {

// The row labels of a study figure, top to bottom.
std::vector<std::string> rowLabels(const std::string& svg) {
  std::vector<std::string> v;
  const std::string mark = "class=\"rowlabel\"";
  for (std::size_t p = svg.find(mark); p != std::string::npos; p = svg.find(mark, p + 1)) {
    const std::size_t b = svg.find('>', p) + 1;
    v.push_back(svg.substr(b, svg.find('<', b) - b));
  }
  return v;
}

TEST(PlotStudy, ThreeFitsTablesOfTwoRunsAreOneRowPerSetEachNamedOnce) {
  RB_NEED_BOTH();
  Scratch s("study");
  writeSettings(s);
  s.write("locations.dat", rbtest::slurp(fs::path(RB_SOURCE_DIR) / "examples/locations.dat"));
  writeTrack(s, "big.dat", 4, 300);
  s.write("names.csv", "number,name\n1,Ann\n2,Bo\n3,Cy\n");
  ASSERT_EQ(runBoot(s,
                    "--settings fast.def --seeds 3 4 --quiet --names names.csv --output a.out "
                    "--report a.rpt --csv a.csv --fits a.fits.csv locations.dat"),
            0)
      << s.read("boot.log");
  ASSERT_EQ(runBoot(s,
                    "--settings fast.def --seeds 5 6 --quiet --output b.out --report b.rpt "
                    "--csv b.csv --fits b.fits.csv big.dat"),
            0)
      << s.read("boot.log");
  // A third table, as R writes one; of no stated unit, as the runs' tables are.
  std::string rTable = kFitsR;
  for (std::size_t at = rTable.find("\"ha\""); at != std::string::npos; at = rTable.find("\"ha\""))
    rTable.replace(at, 4, "NA");
  s.write("r.fits.csv", rTable);
  const PlotRun r = runPlot(s, {"--study", "study.svg", "a.fits.csv", "b.fits.csv", "r.fits.csv",
                                "--title", "Two runs and R"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = s.read("study.svg");
  EXPECT_EQ(svgFault(svg), "");
  const std::vector<std::string> given{
      "locations.dat  Ann",    "locations.dat  Bo",    "locations.dat  Cy", "big.dat  animal 4",
      "r.fits.csv  Fisher F2", "r.fits.csv  animal 2", "r.fits.csv  Otter"};
  EXPECT_EQ(rowLabels(svg), given);
  EXPECT_NE(svg.find(">Two runs and R</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Area (square coordinate units)</text>"), std::string::npos);
  // The verdicts in words, a warning marked as one.
  EXPECT_NE(svg.find("fill=\"#b2182b\">more fixes needed</text>"), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#b2182b\">not levelled off</text>"), std::string::npos);
  EXPECT_NE(svg.find(">enough fixes, levelled off</text>"), std::string::npos);
  // Each row's hover text names the set and gives its index with the interval.
  EXPECT_NE(svg.find("<title>r.fits.csv, Otter, 2009-06-01 to 2009-06-30, 20 fixes: index A = "
                     "50.00 (95% interval 48.00 to 52.00); area of all fixes 58.00; 95% of "
                     "the index at 9.98 fixes</title>"),
            std::string::npos);

  // By index, smallest first; --only picks sets by name or id.
  const PlotRun o = runPlot(
      s, {"--study", "o.svg", "--order", "index", "--only", "Otter,Fisher F2,2", "r.fits.csv"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(rowLabels(s.read("o.svg")),
            (std::vector<std::string>{"r.fits.csv  Otter", "r.fits.csv  animal 2",
                                      "r.fits.csv  Fisher F2"}));
#ifdef RB_HAVE_RSVG
  const PlotRun pdf = runPlot(s, {"--study", "study.pdf", "a.fits.csv", "b.fits.csv"});
  ASSERT_EQ(pdf.status, 0) << pdf.err;
  EXPECT_EQ(s.read("study.pdf").substr(0, 5), "%PDF-");
#endif
}

}  // namespace

namespace {

TEST(PlotTables, EachSetsConsecutiveDaysPanelFollowsItsCurve) {
  RB_NEED_RANGEPLOT();
  Scratch s("days");
  s.write("e.csv", kEntries);
  s.write("f.csv", kFits);
  // Animal 2 over 3 days (w = 1, 2, 3), and an animal the fits do not hold.
  s.write("d.csv",
          "id,name,file,first_date,last_date,days_with_fixes,span_days,w,windows,mean,sd,min,"
          "max,unit\n"
          "2,,fishers.dat,2009-04-01,2009-05-02,3,3,1,3,10.5,2.25,8,13,ha\n"
          "2,,fishers.dat,2009-04-01,2009-05-02,3,3,2,2,30,5,25,35,ha\n"
          "2,,fishers.dat,2009-04-01,2009-05-02,3,3,3,1,47,,47,47,ha\n"
          "9,,other.dat,2009-04-01,2009-04-02,2,2,1,2,5,1,4,6,ha\n"
          "9,,other.dat,2009-04-01,2009-04-02,2,2,2,1,7,,7,7,ha\n");
  const PlotRun r = runPlot(s, {"--csv", "e.csv", "--fits", "f.csv", "--days", "d.csv", "fig.svg"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = s.read("fig.svg");
  EXPECT_EQ(svgFault(svg), "");
  EXPECT_EQ(count(svg, "class=\"panel\""), 5);
  // Animal 2's curve, then its days; the set of no fits last.
  const std::string days2 = panelOf(svg, 3), days9 = panelOf(svg, 5);
  for (const char* want :
       {">Area of consecutive days: the mean of every window of w days</text>",
        ">Days tracked (w consecutive days)</text>", ">Area (ha)</text>",
        "<title>w = 1 day: mean 10.50 ha (SD 2.25) over 3 windows; 8.00 to 13.00</title>",
        "<title>w = 3 days: mean 47.00 ha over 1 window; 47.00 to 47.00</title>",
        ">Shaded from the smallest to the largest window; at w = 3 days the window is the"})
    EXPECT_NE(days2.find(want), std::string::npos) << want;
  EXPECT_NE(panelOf(svg, 2).find("More fixes needed"), std::string::npos);
  EXPECT_EQ(days2.find("class=\"verdict\""), std::string::npos);
  EXPECT_NE(days9.find("<title>w = 2 days: mean 7.00 ha"), std::string::npos);
  // The days table's areas must be of the fits' unit.
  std::string km = rbtest::slurp(s / "d.csv");
  for (std::size_t at = km.find(",ha\n"); at != std::string::npos; at = km.find(",ha\n", at))
    km.replace(at, 4, ",km2\n");
  s.write("dkm.csv", km);
  const PlotRun bad =
      runPlot(s, {"--csv", "e.csv", "--fits", "f.csv", "--days", "dkm.csv", "bad.svg"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "rangeplot: dkm.csv gives areas in km2, the fits table in ha: tables of different "
            "units\n");
}

}  // namespace

namespace {

// What xmllint's XPath makes of the picture file (an expression of a string or a number);
// the SVG's elements are matched by local-name(), the picture having a default namespace.
std::string xpath(const Scratch& s, const std::string& file, const std::string& expr) {
  const std::string cmd = "cd " + quoted(s.dir().string()) + " && xmllint --xpath " + quoted(expr) +
                          " " + quoted(file) + " > xpath.out 2>&1";
  if (std::system(cmd.c_str()) != 0) return "xmllint failed: " + s.read("xpath.out");
  std::string v = s.read("xpath.out");
  if (!v.empty() && v.back() == '\n') v.pop_back();
  return v;
}

std::string fixed(double v, int decimals) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}
std::string fixed(const std::string& v, int decimals) {
  return fixed(std::strtod(v.c_str(), nullptr), decimals);
}

// Two animals tracked by day in the example's layout: animal 1 resident in a disc of 40 km
// for 40 days (8 fixes a day), animal 2 walking east at 2 km a day for 24 days (6 fixes a
// day), its windows' areas growing in proportion to their days.
void writeDatedTrack(const Scratch& s) {
  std::string text;
  unsigned long long x = 88172645463325252ull;
  auto next = [&] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return static_cast<double>(x % 1000000) / 1e6;
  };
  char b[64];
  for (int d = 0; d < 40; ++d)
    for (int k = 0; k < 8; ++k) {
      const double r = 40000.0 * std::sqrt(next()), t = 6.283185307179586 * next();
      std::snprintf(b, sizeof b, " 1 %2d %2d 26 %7d %6d\n", 3 + d / 31, 1 + d % 31,
                    static_cast<int>(4500000 + r * std::cos(t)),
                    static_cast<int>(500000 + r * std::sin(t)));
      text += b;
    }
  for (int d = 0; d < 24; ++d)
    for (int k = 0; k < 6; ++k) {
      std::snprintf(b, sizeof b, " 2  3 %2d 26 %7d %6d\n", 1 + d, 4500000 + 2000 * d + 300 * k,
                    500000 + (k % 2 == 0 ? -1000 : 1000) + 37 * k);
      text += b;
    }
  s.write("track.dat", text);
}

TEST(PlotTables, TheDaysPanelDrawsTheThreeModelsTheBestMarkedAndTheVerdict) {
  RB_NEED_BOTH();
  Scratch s("days_models");
  writeSettings(s);
  writeDatedTrack(s);
  ASSERT_EQ(runBoot(s,
                    "--settings fast.def --seeds 3 4 --quiet --output t.out --report t.rpt "
                    "--csv t.csv --fits t.fits.csv --days t.days.csv track.dat"),
            0)
      << s.read("boot.log");
  auto fits = columnsOf(s.read("t.fits.csv"));
  ASSERT_EQ(fits["id"], (std::vector<std::string>{"1", "2"}));
  // The fixtures give the verdicts this test is about.
  const std::string v1 = fits["time_verdict"][0];
  ASSERT_EQ(v1.rfind("TRACKED LONG ENOUGH: 95% OF THE AREA IN ", 0), 0u) << v1;
  ASSERT_EQ(fits["time_verdict"][1], "NOT SETTLED: AREA STILL GROWING WITH TIME");
  ASSERT_EQ(fits["misses_means"][0], "true");
  ASSERT_EQ(fits["days_best"][1], "power");

  const PlotRun r =
      runPlot(s, {"--csv", "t.csv", "--fits", "t.fits.csv", "--days", "t.days.csv", "fig.svg"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = s.read("fig.svg");
  EXPECT_EQ(svgFault(svg), "");
  const std::string days1 = panelOf(svg, 2), days2 = panelOf(svg, 4);

  // The verdict in words, in the fine colour or the warning's.
  long long n = 0, span = 0;
  ASSERT_EQ(std::sscanf(v1.c_str(), "TRACKED LONG ENOUGH: 95%% OF THE AREA IN %lld DAYS OF %lld",
                        &n, &span),
            2);
  EXPECT_NE(days1.find("fill=\"#2f5f2f\">Tracked long enough: 95% of the area in " +
                       std::to_string(n) + " of " + std::to_string(span) + " days</text>"),
            std::string::npos)
      << days1;
  EXPECT_NE(days2.find("fill=\"#e6550d\">Not settled: area still growing with time (exponent " +
                       fixed(fits["days_pow_z"][1], 2) + ")</text>"),
            std::string::npos);

  // Each fitted model's curve with its hover text: the model, its parameters, its AICc.
  const std::map<std::string, std::string> formula{{"exponential", "Exponential A (1 - e^(-B w))"},
                                                   {"hyperbola", "Hyperbola A w / (K + w)"},
                                                   {"power", "Power law c w^z"}};
  const std::string best1 = fits["days_best"][0];
  ASSERT_TRUE(formula.count(best1)) << best1;
  const std::string expHover = "<title>Exponential A (1 - e^(-B w))" +
                               std::string(best1 == "exponential" ? ", the best" : "") +
                               ": A = " + fixed(fits["days_exp_a"][0], 2) + " (95% interval " +
                               fixed(fits["days_exp_a_low"][0], 2) + " to " +
                               fixed(fits["days_exp_a_high"][0], 2) + ")";
  EXPECT_NE(days1.find(expHover), std::string::npos) << expHover;
  EXPECT_NE(days1.find("; AICc " + fixed(fits["days_hyp_aicc"][0], 1) + "</title>"),
            std::string::npos);
  EXPECT_NE(days2.find("<title>Power law c w^z, the best: c = " + fixed(fits["days_pow_c"][1], 2) +
                       ", z = " + fixed(fits["days_pow_z"][1], 2) + "; AICc " +
                       fixed(fits["days_pow_aicc"][1], 1) + "</title>"),
            std::string::npos);
  // The best model named in the panel's key.
  EXPECT_NE(days1.find(">" + formula.at(best1) + ", best</text>"), std::string::npos);
  EXPECT_NE(days2.find(">Power law c w^z, best</text>"), std::string::npos);
  // No curve models on the bootstrap's panels, which keep their one fitted curve.
  EXPECT_EQ(panelOf(svg, 1).find("dmodel"), std::string::npos);

  // The bootstrap's panel: the fitted curve misses the means, the better model named.
  const bool hyp = std::strtod(fits["fixes_hyp_aicc"][0].c_str(), nullptr) <=
                   std::strtod(fits["fixes_pow_aicc"][0].c_str(), nullptr);
  const double lower =
      std::strtod(fits["fixes_exp_aicc"][0].c_str(), nullptr) -
      std::strtod(fits[hyp ? "fixes_hyp_aicc" : "fixes_pow_aicc"][0].c_str(), nullptr);
  const std::string misses = std::string("The fitted curve misses the means: the ") +
                             (hyp ? "hyperbola" : "power law") + " fits them better (AICc " +
                             "lower by " + fixed(lower, 1) + ")";
  // The verdict may be wrapped on the panel: its first words, and the whole in order.
  EXPECT_NE(panelOf(svg, 1).find(">The fitted curve misses the means: the "), std::string::npos);
  std::string verdicts1;
  for (std::size_t at = panelOf(svg, 1).find("class=\"verdict\""); at != std::string::npos;
       at = panelOf(svg, 1).find("class=\"verdict\"", at + 1)) {
    const std::string p = panelOf(svg, 1);
    const std::size_t b = p.find('>', at) + 1;
    verdicts1 += p.substr(b, p.find("</text>", b) - b) + " ";
  }
  EXPECT_NE(verdicts1.find(misses), std::string::npos) << verdicts1;

  if (haveXmllint()) {
    // As elements: three model curves in each days panel, exactly one marked best, the one
    // the table names.
    const std::string panel2 = "//*[local-name()='g'][@id='panel-2']";
    EXPECT_EQ(
        xpath(s, "fig.svg",
              "count(" + panel2 + "//*[local-name()='polyline'][starts-with(@class,'dmodel')])"),
        "3");
    EXPECT_EQ(xpath(s, "fig.svg",
                    "count(" + panel2 + "//*[local-name()='polyline'][contains(@class,' best')])"),
              "1");
    EXPECT_EQ(
        xpath(s, "fig.svg",
              "string(" + panel2 +
                  "//*[local-name()='polyline'][contains(@class,' best')]/@stroke-dasharray)"),
        "");
    EXPECT_EQ(xpath(s, "fig.svg",
                    "string(" + panel2 +
                        "//*[local-name()='polyline'][contains(@class,' best')]/@class)"),
              "dmodel " + best1.substr(0, 3) + " best");
    EXPECT_EQ(xpath(s, "fig.svg",
                    "count(//*[local-name()='g'][@id='panel-4']//*[local-name()='polyline'][@class="
                    "'dmodel pow best'])"),
              "1");
  }

  // The study figure marks each row's time verdict.
  const PlotRun st = runPlot(s, {"--study", "study.svg", "t.fits.csv"});
  ASSERT_EQ(st.status, 0) << st.err;
  const std::string study = s.read("study.svg");
  EXPECT_EQ(svgFault(study), "");
  EXPECT_NE(study.find(">Tracking time</text>"), std::string::npos);
  EXPECT_NE(study.find("class=\"timeverdict\" font-size=\"11\" fill=\"#2f5f2f\">tracked long "
                       "enough</text>"),
            std::string::npos);
  EXPECT_NE(study.find("class=\"timeverdict\" font-size=\"11\" fill=\"#b2182b\">not "
                       "settled</text>"),
            std::string::npos);
  EXPECT_NE(study.find("; the fitted curve misses the means; tracked long enough: 95% of the area "
                       "in " +
                       std::to_string(n) + " of " + std::to_string(span) + " days</title>"),
            std::string::npos);
  // A table without the columns of tracking time gets no such column.
  s.write("old.fits.csv", kFits);
  ASSERT_EQ(runPlot(s, {"--study", "old.svg", "old.fits.csv"}).status, 0);
  EXPECT_EQ(s.read("old.svg").find("Tracking time"), std::string::npos);
}

}  // namespace
