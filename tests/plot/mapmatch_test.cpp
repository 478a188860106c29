// The names map rangeplot takes the unit and the names from belongs to the run drawn: one
// of another study in the current folder, or given by mistake, must not relabel the axes.
#include <gtest/gtest.h>

#include "plot/check.hpp"
#include "plot/process.hpp"
#include "plot/support.hpp"

namespace {

using namespace plottest;

const std::string PER = " 3/ 5/89 -  4/12/89";

// Animal 7 with 12 fixes and animal 8 with 10, the report naming LOCS.DAT, in folder dir.
void writeRunIn(const Scratch& s, const std::string& dir) {
  Lines out, rpt;
  const auto a = curveSteps(100.0, 0.1, 3, 12);
  for (const Step& st : a) out.push_back(outRow(7, PER, 12, st));
  reportSet(rpt, 7, PER, 12, a, true);
  reportFit(rpt, 100.0, 2.0, 2.0, 0.1);
  reportNotes(rpt);
  const auto b = curveSteps(50.0, 0.3, 3, 10);
  for (const Step& st : b) out.push_back(outRow(8, PER, 10, st));
  reportSet(rpt, 8, PER, 10, b, true);
  reportFit(rpt, 50.0, 2.0, 2.0, 0.3);
  reportNotes(rpt);
  rpt.push_back("0NORMAL TERMINATION.  03-07-26  09:05:00  ");
  fs::create_directories(s.dir() / dir);
  s.write(dir + "/out.txt", out);
  s.write(dir + "/rep.txt", rpt);
}

const std::string kThisRun = "number,name,fixes,unit\n7,Elk,12,ha\n8,Roe,10,ha\n";
const std::string kOtherStudy = "number,name,fixes,unit\n7,BEAR,45,km2\n8,WOLF,30,km2\n";

TEST(PlotNamesMap, AMapOfAnotherStudyNeverLabelsTheRun) {
  RB_NEED_RANGEPLOT();
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> maps;
    std::string label;
    std::string remark;  // "" when none
  } cases[] = {
      // The run's map beside its report wins over another study's in the current folder.
      {"both", {{"LOCS-names.csv", kOtherStudy}, {"run/LOCS-names.csv", kThisRun}}, "ha", ""},
      // Another study's map alone is not taken for the run's.
      {"the other alone",
       {{"LOCS-names.csv", kOtherStudy}},
       "SQUARE COORDINATE UNITS",
       ">THE UNIT OF THE AREAS IS NOT KNOWN: LOCS-names.csv names number 7 (BEAR) with "
       "45</text>"},
      // The run's map in the current folder, where the run was made, matches and is taken.
      {"the run's here", {{"LOCS-names.csv", kThisRun}}, "ha", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s("mapmatch");
    writeRunIn(s, "run");
    for (const auto& [name, text] : c.maps) s.write(name, text);
    const PlotRun r = runPlot(s, {"run/out.txt", "run/rep.txt", "pic.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = s.read("pic.svg");
    EXPECT_EQ(count(svg, ">AREA (" + c.label + ")</text>"), 2);
    if (c.remark.empty())
      EXPECT_EQ(count(svg, "class=\"remark\""), 0);
    else
      EXPECT_EQ(count(svg, c.remark), 1) << svg.substr(0, 4000);
  }
}

TEST(PlotNamesMap, AMapGivenThatContradictsTheRunIsRefused) {
  RB_NEED_RANGEPLOT();
  Scratch s("mapgiven");
  writeRunIn(s, "run");
  s.write("other.csv", kOtherStudy);
  const PlotRun r = runPlot(s, {"--names", "other.csv", "run/out.txt", "run/rep.txt", "pic.svg"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "rangeplot: other.csv names number 7 (BEAR) with 45 fixes, but the set of animal 7 has "
            "12: the map is of another location file\n");
  EXPECT_FALSE(fs::exists(s / "pic.svg"));
  s.write("this.csv", kThisRun);
  const PlotRun ok = runPlot(s, {"--names", "this.csv", "run/out.txt", "run/rep.txt", "pic.svg"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(count(s.read("pic.svg"), ">AREA (ha)</text>"), 2);
}

}  // namespace
