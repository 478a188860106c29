// The consecutive-days curve and the verdicts on tracking time as a user meets them: the
// --days table of a small track against a hand computation, the report's notes and the
// console's verdicts, the file rules of --days, and the verdicts on simulated resident and
// diffusing animals and on the example data.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "cli/command.hpp"
#include "cli/tracks.hpp"

namespace rbtest {
namespace {

// The fits table as maps from column name to field, one per set.
std::vector<std::map<std::string, std::string>> table(const std::string& text) {
  const auto rows = lines(text);
  std::vector<std::map<std::string, std::string>> t;
  if (rows.empty()) return t;
  const auto head = csvFields(rows[0]);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto f = csvFields(rows[i]);
    EXPECT_EQ(f.size(), head.size()) << rows[i];
    std::map<std::string, std::string> m;
    for (std::size_t k = 0; k < head.size() && k < f.size(); ++k) m[head[k]] = f[k];
    t.push_back(m);
  }
  return t;
}

// The example's saved defaults with 100 samples a size, for the long simulated tracks.
std::string quickDefaults() {
  std::string d = slurp(fs::path(RB_SOURCE_DIR) / "examples" / "defaults.def");
  const auto at = d.find(" 1000\n");
  return d.replace(at, 6, "  100\n");
}

// June 28 to July 3, 2024: June 28 a triangle of area 2, June 29 one fix, June 30 and July 1
// none, July 2 two fixes, July 3 a unit square apart from the rest.
const std::vector<TrackFix> kHandTrack = {
    {1, 6, 28, 24, 0, 0},  {1, 6, 28, 24, 2, 0}, {1, 6, 28, 24, 0, 2},  {1, 6, 29, 24, 2, 2},
    {1, 7, 2, 24, 4, 0},   {1, 7, 2, 24, 4, 1},  {1, 7, 3, 24, 10, 10}, {1, 7, 3, 24, 11, 10},
    {1, 7, 3, 24, 11, 11}, {1, 7, 3, 24, 10, 11}};

TEST(Days, TableOfASmallTrackIsTheHandComputation) {
  Scratch s("days_hand");
  s.copyExample("defaults.def");
  s.write("track.dat", locationRows(kHandTrack));
  const CmdResult r = runArgs(s,
                              "--settings defaults.def --seeds 11 22 --output out.txt --report "
                              "rpt.txt --fits fits.csv --days days.csv track.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  // Each window's hull by hand, by first day (a window of June 30 and July 1 alone holds no
  // fix and is left out):
  //   w 1: 28 triangle 2; 29 one fix 0; July 2 two fixes 0; July 3 square 1.
  //   w 2: 28-29 square of side 2, 4; 29-30 0; 1-2 0; 2-3 (4,0) (11,10) (11,11) (10,11)
  //        (4,1), 12 by the shoelace.
  //   w 3: 28-30 4; 29-1 0; 30-2 0; 1-3 12.
  //   w 4: 28-1 4; 29-2 the triangle (2,2) (4,0) (4,1), 1; 30-3 12.
  //   w 5: 28-2 (0,0) (4,0) (4,1) (2,2) (0,2), 7; 29-3 (2,2) (4,0) (11,10) (11,11) (10,11), 26.
  //   w 6: all fixes, (0,0) (4,0) (11,10) (11,11) (10,11) (0,2), 41.
  // The sd is the sample standard deviation, empty for one window.
  const std::string lead = "1,,track.dat,24-06-28,24-07-03,4,6,";
  EXPECT_EQ(lines(s.read("days.csv")),
            (std::vector<std::string>{
                "id,name,file,first_date,last_date,days_with_fixes,span_days,w,windows,mean,sd,"
                "min,max,unit",
                lead + "1,4,0.75,0.9574271077563381,0,2,", lead + "2,4,4,5.6568542494923806,0,12,",
                lead + "3,4,4,5.6568542494923806,0,12,",
                lead + "4,3,5.666666666666667,5.6862407030773268,1,12,",
                lead + "5,2,16.5,13.435028842544403,7,26,", lead + "6,1,41,,41,41,"}));
  // The polygon of all fixes is the bootstrap's too.
  const auto out = lines(s.read("out.txt"));
  ASSERT_FALSE(out.empty());
  EXPECT_NE(out.back().find("41.00"), std::string::npos) << out.back();
  // Below the floor of ten days: the notes say so after the design's lines, no verdict.
  const auto rpt = lines(s.read("rpt.txt"));
  const auto at = std::find(rpt.begin(), rpt.end(), "              COMPUTED ABOVE");
  ASSERT_NE(at, rpt.end());
  EXPECT_EQ(std::vector<std::string>(at + 1, std::min(at + 4, rpt.end())),
            (std::vector<std::string>{
                "0DAYS: ONLY 4 DAYS WITH FIXES, FEWER THAN 10: NO VERDICT ON TRACKING TIME",
                "0DAYS: 2 OF 4 DAYS HAVE FEWER THAN 3 FIXES",
                "0CONSECUTIVE DAYS: 6 DAYS TRACKED, 4 WITH FIXES"}));
  const auto fits = table(s.read("fits.csv"));
  ASSERT_EQ(fits.size(), 1u);
  EXPECT_EQ(fits[0].at("days_with_fixes"), "4");
  EXPECT_EQ(fits[0].at("span_days"), "6");
  EXPECT_EQ(fits[0].at("time_verdict"), "");
  EXPECT_EQ(fits[0].at("days_best"), "");
}

TEST(Days, FileRulesOfTheOtherTables) {
  Scratch s("days_files");
  s.copyExample("defaults.def");
  s.write("track.dat", locationRows(kHandTrack));
  const std::string base =
      "--settings defaults.def --seeds 11 22 --output out.txt --report rpt.txt ";
  s.write("days.csv", "earlier\n");
  // An existing file is not replaced without --replace, and nothing is written.
  CmdResult r = runArgs(s, base + "--days days.csv track.dat");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "rangeboot: --days days.csv exists already (--replace replaces it); nothing is "
            "written\n");
  EXPECT_EQ(s.read("days.csv"), "earlier\n");
  EXPECT_FALSE(fs::exists(s / "out.txt"));
  // Nor may it be another table of the run.
  r = runArgs(s, base + "--replace --fits days.csv --days days.csv track.dat");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "rangeboot: --days days.csv is the same file as --fits days.csv\n");
  r = runArgs(s, base + "--days");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "rangeboot: --days needs a file name\n");
  r = runArgs(s, base + "--replace --days days.csv track.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(s.read("days.csv")).size(), 7u);
}

// Resident animals are told they were tracked long enough; diffusing ones never are: the
// power law wins on their curve, or an asymptote far beyond the days tracked.
TEST(Days, VerdictsOnSimulatedResidentAndDiffusingTracks) {
  Scratch s("days_sim");
  s.write("quick.def", quickDefaults());
  int notSettled = 0;
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<TrackFix> t = simulatedTrack(1, true, seed);
    const std::vector<TrackFix> brown = simulatedTrack(2, false, seed + 100);
    t.insert(t.end(), brown.begin(), brown.end());
    s.write("sim.dat", locationRows(t));
    const CmdResult r = runArgs(s,
                                "--settings quick.def --seeds 5 6 --sizes log:8 --replace --output "
                                "out.txt --report rpt.txt --fits fits.csv --days days.csv sim.dat");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto fits = table(s.read("fits.csv"));
    ASSERT_EQ(fits.size(), 2u);
    EXPECT_EQ(fits[0].at("span_days"), "60");
    EXPECT_TRUE(fits[0].at("time_verdict").starts_with("TRACKED LONG ENOUGH: 95% OF THE AREA IN "))
        << fits[0].at("time_verdict");
    EXPECT_NE(fits[0].at("days_best"), "power");
    const std::string& v = fits[1].at("time_verdict");
    if (v == "NOT SETTLED: AREA STILL GROWING WITH TIME") {
      ++notSettled;
      EXPECT_EQ(fits[1].at("days_best"), "power");
      // A Brownian walk's hull grows about in proportion to time.
      const double z = std::stod(fits[1].at("days_pow_z"));
      EXPECT_GT(z, 0.7);
      EXPECT_LT(z, 2.0);
    } else {
      EXPECT_TRUE(v.starts_with("TRACKED TOO SHORT: 95% OF THE AREA NEEDS ")) << v;
      // Far beyond the 60 days tracked.
      EXPECT_GT(std::stod(fits[1].at("days_exp_n95")), 80.0) << v;
    }
    // The console gives each verdict below the set's line.
    const auto out = lines(r.out);
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out[2], "      " + fits[0].at("time_verdict"));
  }
  EXPECT_GE(notSettled, 2);
}

// An animal pulled hard to its centre, with no boundary to meet, has settled: its hull still
// grows, as the hull of any track without a wall does, but slowly (a power law's exponent
// of about 0.2, where a random walk's is about 1). It is never told NOT SETTLED; the
// verdict is the best asymptotic model's, and the report says why.
TEST(Days, AnAnimalPulledHardToItsCentreHasSettled) {
  Scratch s("days_pulled");
  s.write("quick.def", quickDefaults());
  for (const double pull : {0.2, 0.5}) {
    std::vector<TrackFix> t;
    for (int id = 1; id <= 4; ++id) {
      const auto one = simulatedTrack(id, true, 40 + id, 60, pull, 0.0);
      t.insert(t.end(), one.begin(), one.end());
    }
    s.write("sim.dat", locationRows(t));
    const CmdResult r = runArgs(s,
                                "--settings quick.def --seeds 5 6 --sizes log:8 --replace --output "
                                "out.txt --report rpt.txt --fits fits.csv --days days.csv sim.dat");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto fits = table(s.read("fits.csv"));
    ASSERT_EQ(fits.size(), 4u);
    const auto rpt = lines(s.read("rpt.txt"));
    for (const auto& f : fits) {
      SCOPED_TRACE("pull " + std::to_string(pull) + ", animal " + f.at("id"));
      EXPECT_EQ(f.at("days_best"), "power");
      EXPECT_LT(std::stod(f.at("days_pow_z")), 0.5);
      const std::string& v = f.at("time_verdict");
      EXPECT_TRUE(v.starts_with("TRACKED LONG ENOUGH: 95% OF THE AREA IN ") ||
                  v.starts_with("TRACKED TOO SHORT: 95% OF THE AREA NEEDS "))
          << v;
      // The report gives the exponent and the model whose verdict it is, before the verdict.
      const auto at = std::find(rpt.begin(), rpt.end(), "0" + v);
      ASSERT_NE(at, rpt.end()) << v;
      ASSERT_NE(at, rpt.begin());
      EXPECT_TRUE(at[-1].starts_with(" POWER LAW'S EXPONENT ")) << at[-1];
      EXPECT_TRUE(at[-1].ends_with(", BELOW .50: SLOW GROWTH; VERDICT OF THE HYPERBOLA") ||
                  at[-1].ends_with(", BELOW .50: SLOW GROWTH; VERDICT OF THE EXPONENTIAL"))
          << at[-1];
    }
  }
}

// Dates that span more than ten years are no track's days: two-digit years across the turn
// of a century (99 then 00: a century apart, since none is guessed) or a year mistyped. Such
// a set gets no curve and no verdict, and the report says why, instead of a curve over every
// day of the century (a verdict on 36 525 days tracked; a millennium of days took minutes).
TEST(Days, DatesSpanningMoreThanTenYearsGetNoCurve) {
  Scratch s("days_span");
  s.copyExample("defaults.def");
  std::vector<TrackFix> t;
  // Animal 1: December 10, 1999 to January 8, 2000 in two-digit years; animal 2: 30 days
  // of May 2024; animal 3: June 1 to 12, 2024 and a last fix mistyped 99 for 24.
  for (int d = 0; d < 30; ++d) {
    const bool dec = d < 22;
    for (int k = 0; k < 4; ++k)
      t.push_back({1, dec ? 12 : 1, dec ? 10 + d : d - 21, dec ? 99 : 0, 4500.0 + k % 2,
                   500.0 + d + k / 2});
  }
  for (int d = 0; d < 30; ++d)
    for (int k = 0; k < 4; ++k) t.push_back({2, 5, 1 + d, 24, 4500.0 + k % 2, 500.0 + d + k / 2});
  std::vector<std::string> rows = locationRows(t);
  rows.push_back(" 3  6  1 24 4500.00 500.00");
  for (int d = 1; d <= 12; ++d)
    rows.push_back(" 3  6 " + std::string(d < 10 ? " " : "") + std::to_string(d) +
                   " 24 4501.00 50" + std::to_string(d % 10) + ".00");
  rows.push_back(" 3  6 13 99 4502.00 503.00");  // 1999 for 2024: 75 years back
  s.write("span.dat", rows);
  const CmdResult r = runArgs(s,
                              "--settings defaults.def --seeds 11 22 --sizes 3,5,8 --output "
                              "out.txt --report rpt.txt --fits fits.csv --days days.csv span.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto days = lines(s.read("days.csv"));
  ASSERT_EQ(days.size(), 31u);  // the header and animal 2's 30 days only
  EXPECT_TRUE(days[1].starts_with("2,,span.dat,24-05-01,24-05-30,30,30,1,30,")) << days[1];
  const auto fits = table(s.read("fits.csv"));
  ASSERT_EQ(fits.size(), 3u);
  EXPECT_EQ(fits[0].at("time_verdict"), "");
  EXPECT_EQ(fits[0].at("days_best"), "");
  EXPECT_EQ(fits[0].at("span_days"), "36525");
  EXPECT_FALSE(fits[1].at("time_verdict").empty());
  EXPECT_EQ(fits[2].at("time_verdict"), "");
  const auto rpt = lines(s.read("rpt.txt"));
  for (const std::string span : {"36525", "27406"}) {
    const std::string note =
        "0DAYS: THE DATES SPAN " + span + " DAYS, MORE THAN 3653: NO CURVE OF CONSECUTIVE DAYS";
    const auto at = std::find(rpt.begin(), rpt.end(), note);
    ASSERT_NE(at, rpt.end()) << note;
    ASSERT_NE(at + 1, rpt.end());
    EXPECT_EQ(at[1], "0DAYS: A TWO-DIGIT YEAR IS GIVEN NO CENTURY: WRITE FOUR-DIGIT YEARS");
  }
}

// Fixes on one line, many at repeated places (a fence, a river bank, a column read twice):
// the repeats moved by the smallest step give polygons of nanometres' width, and no verdict
// on tracking time may be read from them.
TEST(Days, FixesOnALineGetNoVerdict) {
  Scratch s("days_line");
  s.copyExample("defaults.def");
  std::vector<TrackFix> t;
  SplitMix g(9);
  for (int d = 0; d < 20; ++d)
    for (int k = 0; k < 24; ++k) {
      const double x = std::floor(g.uniform() * 200.0) / 10.0;  // 200 places, each many times
      t.push_back({1, 5, 1 + d, 24, 4500.0 + 2.0 * x, 500.0 + x});
    }
  s.write("line.dat", locationRows(t));
  const CmdResult r = runArgs(s,
                              "--settings defaults.def --seeds 11 22 --sizes log:6 --output "
                              "out.txt --report rpt.txt --fits fits.csv --days days.csv line.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto fits = table(s.read("fits.csv"));
  ASSERT_EQ(fits.size(), 1u);
  EXPECT_EQ(fits[0].at("time_verdict"), "");
  EXPECT_EQ(fits[0].at("days_best"), "");
  const auto rpt = lines(s.read("rpt.txt"));
  EXPECT_NE(std::find(rpt.begin(), rpt.end(),
                      "0DAYS: THE FIXES LIE ON A LINE: NO VERDICT ON TRACKING TIME"),
            rpt.end());
  // The curve itself is given, its areas as computed.
  EXPECT_EQ(lines(s.read("days.csv")).size(), 21u);
}

// The example data: its verdicts on the console and its notes in the report, which is
// otherwise the report of a run without --days, line for line.
TEST(Days, ExampleData) {
  Scratch s("days_example");
  s.copyExample("locations.dat");
  s.copyExample("defaults.def");
  const std::string base = "--settings defaults.def --output out.txt --report rpt.txt ";
  const CmdResult r = runArgs(s, base + "--days days.csv locations.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto out = lines(r.out);
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[2], "      TRACKED LONG ENOUGH: 95% OF THE AREA IN 136 DAYS OF 179");
  EXPECT_EQ(out[4], "      TRACKED LONG ENOUGH: 95% OF THE AREA IN 86 DAYS OF 90");
  EXPECT_EQ(out[6], "      TRACKED TOO SHORT: 95% OF THE AREA NEEDS 239 DAYS, TRACKED 119");
  const auto with = lines(mask(s.read("rpt.txt")));
  const std::vector<std::string> notes1{
      "0DAYS: 72 OF 72 DAYS HAVE FEWER THAN 3 FIXES",
      "0CONSECUTIVE DAYS: 179 DAYS TRACKED, 72 WITH FIXES",
      " AICC: EXPONENTIAL 845.0, HYPERBOLA 867.6, POWER LAW 1116.9", " BEST: EXPONENTIAL",
      "0TRACKED LONG ENOUGH: 95% OF THE AREA IN 136 DAYS OF 179"};
  const auto at = std::search(with.begin(), with.end(), notes1.begin(), notes1.end());
  EXPECT_NE(at, with.end());
  const CmdResult plain = runArgs(s, base + "--replace locations.dat");
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::vector<std::string> stripped;
  bool inNotes = false;
  for (const auto& l : with) {
    // The notes on tracking time begin at a DAYS or CONSECUTIVE DAYS note and run to the
    // next page.
    if (l.starts_with("0DAYS: ") || l.starts_with("0CONSECUTIVE DAYS: ")) inNotes = true;
    if (l.starts_with("1")) inNotes = false;
    if (l.starts_with("0NORMAL TERMINATION")) inNotes = false;
    if (!inNotes) stripped.push_back(l);
  }
  EXPECT_EQ(stripped, lines(mask(s.read("rpt.txt"))));
}

// A run that stops at a data error leaves the days table at the same set as every other file.
TEST(Days, ARunThatStopsLeavesTheTableAtTheSetBefore) {
  Scratch s("days_stop");
  s.copyExample("defaults.def");
  auto recs = lines(slurp(fs::path(RB_SOURCE_DIR) / "examples" / "locations.dat"));
  recs[124][14] = 'x';  // a letter in the third animal's fifth fix
  s.write("locations.dat", recs);
  const CmdResult r = runArgs(s,
                              "--settings defaults.def --output out.txt --report rpt.txt --fits "
                              "fits.csv --days days.csv locations.dat");
  EXPECT_EQ(r.status, 1);
  const auto days = lines(s.read("days.csv"));
  ASSERT_EQ(days.size(), 1u + 179u + 90u);  // the first two animals' days
  EXPECT_TRUE(days[179].starts_with("1,,locations.dat,26-01-01,26-06-28,72,179,179,1,"));
  EXPECT_TRUE(days.back().starts_with("2,,locations.dat,26-03-01,26-05-29,48,90,90,1,"));
  EXPECT_EQ(lines(s.read("fits.csv")).size(), 3u);
}

}  // namespace
}  // namespace rbtest
