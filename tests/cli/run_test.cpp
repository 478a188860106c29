// Whole runs of the command line on the example: the same files as the dialogue, tables
// that hold the files' numbers at full precision and that R and Python read, and results
// that do not depend on the thread count or on other runs beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "cli/command.hpp"
#include "console/records.hpp"

namespace rbtest {
namespace {

const std::string kRun =
    "--settings defaults.def --output output.txt --report report.txt --csv entries.csv "
    "--fits fits.csv locations.dat";

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

double num(const std::string& f) {
  return std::strtod(f.c_str(), nullptr);
}

// A printed field holds the value to its printed precision: the value edited in the same
// width and decimals gives the same text.
void expectPrinted(const std::string& printed, const std::string& field, const std::string& where) {
  const auto dot = printed.find('.');
  ASSERT_NE(dot, std::string::npos) << where;
  const int decimals = static_cast<int>(printed.size() - dot - 1);
  // One column more than the printed text, which must then start with a blank.
  EXPECT_EQ(rb::editF(static_cast<int>(printed.size()) + 1, decimals, num(field)), " " + printed)
      << where << ": " << field;
}

class Run : public ::testing::Test {
 protected:
  Run() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    s.copyExample("locations.dat");
    s.copyExample("defaults.def");
  }
  Scratch s;
};

TEST_F(Run, GivesTheDialoguesFilesByteForByte) {
  Scratch d("dialogue_both_ways");
  d.copyExample("locations.dat");
  d.copyExample("defaults.def");
  // The example session's answers, as the README gives them.
  const RunResult dr = d.run(slurp(fs::path(RB_SOURCE_DIR) / "examples" / "answers.txt"));
  ASSERT_EQ(dr.status, 0) << dr.console;
  const CmdResult r =
      runArgs(s, "--settings defaults.def --output output.txt --report report.txt locations.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(s.read("report.txt").empty());
  EXPECT_EQ(mask(s.read("report.txt")), mask(d.read("report.txt")));
  EXPECT_EQ(s.read("output.txt"), d.read("output.txt"));
  EXPECT_EQ(r.stdinLeft, kStdinText);
}

TEST_F(Run, ConsoleShowsALinePerSetAndNoDialogue) {
  const CmdResult r = runArgs(s, kRun);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The closing summary's heading, then its lines.
  const std::vector<std::string> want{
      "  1   1/ 1/26 -  6/28/26    72    345.21    350.46    347.05 -    353.87   63.1",
      "  2   3/ 1/26 -  5/29/26    48    113.98    116.93    114.97 -    118.89   43.4",
      "  3   5/ 1/26 -  8/27/26    36    718.65    964.51    914.53 -   1014.49   80.1  95% SAMPLE "
      "SIZE ABOVE THE FIXES"};
  auto got = lines(r.out);
  ASSERT_FALSE(got.empty());
  EXPECT_TRUE(got[0].starts_with(" ID       FROM - TO      FIXES  AREA ALL     INDEX")) << got[0];
  got.erase(got.begin());
  EXPECT_EQ(got, want);
  const CmdResult q = runArgs(s, "--replace --quiet " + kRun);
  EXPECT_EQ(q.status, 0);
  EXPECT_EQ(q.out, "");
  EXPECT_EQ(q.err, "");
}

TEST_F(Run, TablesHoldTheNumbersOfTheOutputFileAndTheReport) {
  const CmdResult r = runArgs(s, kRun);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto out = lines(s.read("output.txt"));
  const auto csv = lines(s.read("entries.csv"));
  ASSERT_EQ(csv.size(), out.size() + 1);
  EXPECT_EQ(csv[0],
            "id,name,first_date,last_date,fixes,sample_size,estimate,std_err,x_low,x_high,y_low,"
            "y_high,unit,file");
  // The report's entries: the X line holds the estimate, standard error and interval X,
  // the Y line below it interval Y.
  const auto rpt = lines(s.read("report.txt"));
  std::vector<std::vector<std::string>> xs, ys;
  for (const auto& l : rpt) {
    if (l.find(" <= X <= ") != std::string::npos && !l.starts_with("0HOME RANGE SIZE INDEX"))
      xs.push_back(words(l));
    if (l.find(" <= Y <= ") != std::string::npos) ys.push_back(words(l));
  }
  ASSERT_EQ(xs.size(), out.size());
  ASSERT_EQ(ys.size(), out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto f = csvFields(csv[i + 1]);
    ASSERT_EQ(f.size(), 14u) << csv[i + 1];
    EXPECT_EQ(f[13], "locations.dat") << csv[i + 1];  // the input file as the command names it
    const auto o = words(out[i]);
    const std::string where = "row " + std::to_string(i + 1);
    EXPECT_EQ(f[0], o[0]) << where;
    EXPECT_EQ(f[1], "") << where;
    EXPECT_EQ(f[4], o[o.size() - 8]) << where;
    EXPECT_EQ(f[5], o[o.size() - 7]) << where;
    for (int k = 0; k < 6; ++k)
      expectPrinted(o[o.size() - 6 + static_cast<std::size_t>(k)],
                    f[6 + static_cast<std::size_t>(k)], where + " output");
    const auto& x = xs[i];
    // ... EST SE XLO <= X <= XHI
    expectPrinted(x[x.size() - 7], f[6], where + " report");
    expectPrinted(x[x.size() - 6], f[7], where + " report");
    expectPrinted(x[x.size() - 5], f[8], where + " report");
    expectPrinted(x[x.size() - 1], f[9], where + " report");
    expectPrinted(ys[i][0], f[10], where + " report");
    expectPrinted(ys[i][4], f[11], where + " report");
  }
  // The fits: one row per set against the report's index, coefficients and 95% figures.
  const auto fits = lines(s.read("fits.csv"));
  ASSERT_EQ(fits.size(), 4u);
  EXPECT_EQ(fits[0],
            "id,name,first_date,last_date,fixes,area_all,index,index_low,index_high,b,b_low,b_high,"
            "n95,area_at_n95,iterations,status,n95_above_fixes,area_all_above_index,unit,file,"
            "fixes_exp_a,fixes_exp_a_low,fixes_exp_a_high,fixes_exp_b,fixes_exp_n95,fixes_exp_aicc,"
            "fixes_hyp_a,fixes_hyp_a_low,fixes_hyp_a_high,fixes_hyp_k,fixes_hyp_n95,fixes_hyp_aicc,"
            "fixes_pow_c,fixes_pow_z,fixes_pow_aicc,fixes_best,days_exp_a,days_exp_a_low,"
            "days_exp_a_high,days_exp_b,days_exp_n95,days_exp_aicc,days_hyp_a,days_hyp_a_low,"
            "days_hyp_a_high,days_hyp_k,days_hyp_n95,days_hyp_aicc,days_pow_c,days_pow_z,"
            "days_pow_aicc,days_best,misses_means,days_with_fixes,span_days,time_verdict");
  std::vector<std::vector<std::string>> index, a, b, n95, area95;
  for (const auto& l : rpt) {
    if (l.starts_with("0HOME RANGE SIZE INDEX")) index.push_back(words(l));
    if (l.starts_with("   A =")) a.push_back(words(l));
    if (l.starts_with("   B =")) b.push_back(words(l));
    if (l.starts_with("0      AT 95% OF INDEX, SAMPLE SIZE")) n95.push_back(words(l));
    if (l.find("HOME RANGE AREA =") != std::string::npos) area95.push_back(words(l));
  }
  ASSERT_EQ(index.size(), 3u);
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(area95.size(), 3u);
  const std::vector<std::string> dates{"26-01-01,26-06-28", "26-03-01,26-05-29",
                                       "26-05-01,26-08-27"};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto f = csvFields(fits[i + 1]);
    ASSERT_EQ(f.size(), 56u) << fits[i + 1];
    EXPECT_EQ(f[19], "locations.dat") << fits[i + 1];
    const std::string where = "set " + std::to_string(i + 1);
    EXPECT_EQ(f[0], std::to_string(i + 1));
    EXPECT_EQ(f[2] + "," + f[3], dates[i]);
    // The area of all locations is the set's last entry (all its locations).
    std::string lastEntry;
    for (const auto& row : csv)
      if (csvFields(row)[0] == f[0]) lastEntry = csvFields(row)[6];
    EXPECT_EQ(f[5], lastEntry) << where;
    expectPrinted(index[i][4], f[6], where);
    expectPrinted(index[i][6], f[7], where);
    expectPrinted(index[i][10], f[8], where);
    expectPrinted(a[i][2], f[6], where);
    expectPrinted(b[i][2], f[9], where);
    expectPrinted(n95[i].back(), f[12], where);
    expectPrinted(area95[i].back(), f[13], where);
    EXPECT_EQ(f[15], "converged") << where;
  }
}

TEST_F(Run, NamesFillTheNameColumn) {
  s.write("names.csv", "number,name,fixes\n1,\"Ann, the fisher\"\n3,Bo\n");
  const CmdResult r = runArgs(s, "--names names.csv " + kRun);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto fits = lines(s.read("fits.csv"));
  ASSERT_EQ(fits.size(), 4u);
  EXPECT_TRUE(fits[1].starts_with("1,\"Ann, the fisher\",26-01-01,")) << fits[1];
  EXPECT_TRUE(fits[2].starts_with("2,,26-03-01,")) << fits[2];
  EXPECT_TRUE(fits[3].starts_with("3,Bo,26-05-01,")) << fits[3];
  // The console names them too, in a column as wide as the longest name of the map (in
  // characters: "é" takes one column), an animal without a name left blank.
  s.write("names2.csv", "number,name\n1,Zoé\n3,Bartholomew\n");
  const CmdResult n = runArgs(s, "--replace --names names2.csv " + kRun);
  ASSERT_EQ(n.status, 0) << n.err;
  const std::vector<std::string> want{
      " ID  NAME              FROM - TO      FIXES  AREA ALL     INDEX     95% INTERVAL       N "
      "95%",
      "  1  Zoé           1/ 1/26 -  6/28/26    72    345.21    350.46    347.05 -    353.87   "
      "63.1",
      "  2                3/ 1/26 -  5/29/26    48    113.98    116.93    114.97 -    118.89   "
      "43.4",
      "  3  Bartholomew   5/ 1/26 -  8/27/26    36    718.65    964.51    914.53 -   1014.49   80.1"
      "  95% SAMPLE SIZE ABOVE THE FIXES"};
  EXPECT_EQ(lines(n.out), want);
}

TEST_F(Run, RAndPythonReadTheTables) {
  const CmdResult r = runArgs(s, kRun);
  ASSERT_EQ(r.status, 0) << r.err;
  // Each reader writes the estimates and indices back with 17 digits; they must be the
  // doubles of the tables.
  std::vector<std::string> want;
  for (const auto& row : lines(s.read("entries.csv"))) want.push_back(csvFields(row)[6]);
  want.erase(want.begin());
  // R's own reading of decimal text is not always correctly rounded (it reads
  // "168.4753484000057" one unit in the last place high), so R may be one ulp off;
  // Python's reading is exact.
  const auto check = [&](const std::string& file, int ulps = 0) {
    const auto got = lines(s.read(file));
    ASSERT_EQ(got.size(), want.size()) << file;
    for (std::size_t i = 0; i < want.size(); ++i) {
      double g = num(got[i]);
      const double w = num(want[i]);
      for (int k = 0; k < ulps && g != w; ++k) g = std::nextafter(g, w);
      EXPECT_EQ(g, w) << file << " " << got[i] << " " << want[i];
    }
  };
  if (haveCommand("Rscript")) {
    s.write(
        "read.R",
        "e <- read.csv('entries.csv'); f <- read.csv('fits.csv')\n"
        "stopifnot(nrow(e) == 150, ncol(e) == 14, is.numeric(e$estimate), !anyNA(e$y_high),\n"
        "          nrow(f) == 3, ncol(f) == 56, is.numeric(f$n95), all(f$status == 'converged'))\n"
        "writeLines(sprintf('%.17g', e$estimate), 'r.txt')\n");
    ASSERT_EQ(std::system(("cd '" + s.dir().string() + "' && Rscript read.R").c_str()), 0);
    check("r.txt");
  } else {
    std::cout << "Rscript is not installed (Debian: r-base-core): the R reading is not tested\n";
  }
  if (haveCommand("python3")) {
    s.write("read.py",
            "import csv\n"
            "e = list(csv.DictReader(open('entries.csv', newline='', encoding='utf-8')))\n"
            "f = list(csv.DictReader(open('fits.csv', newline='', encoding='utf-8')))\n"
            "assert len(e) == 150 and len(e[0]) == 14 and len(f) == 3 and len(f[0]) == 56\n"
            "assert all(r['status'] == 'converged' for r in f)\n"
            "open('py.txt', 'w').write(''.join(repr(float(r['estimate'])) + '\\n' for r in e))\n");
    ASSERT_EQ(std::system(("cd '" + s.dir().string() + "' && python3 read.py").c_str()), 0);
    check("py.txt", 0);
  } else {
    std::cout << "python3 is not installed: the Python reading is not tested\n";
  }
}

TEST_F(Run, ThreadCountsGiveIdenticalFiles) {
  const CmdResult one = runArgs(s, "--threads 1 " + kRun);
  ASSERT_EQ(one.status, 0) << one.err;
  // Four threads draw from candidates made ahead, nine split the sample sizes ahead.
  for (const char* threads : {"4", "9"}) {
    SCOPED_TRACE(threads);
    Scratch m(std::string("threads_") + threads);
    m.copyExample("locations.dat");
    m.copyExample("defaults.def");
    const CmdResult many = runArgs(m, kRun, std::string("RANGEBOOT_THREADS=") + threads);
    ASSERT_EQ(many.status, 0) << many.err;
    for (const char* f : {"output.txt", "entries.csv", "fits.csv"})
      EXPECT_EQ(s.read(f), m.read(f)) << f;
    EXPECT_EQ(mask(s.read("report.txt")), mask(m.read("report.txt")));
    EXPECT_EQ(one.out, many.out);
  }
}

TEST_F(Run, FilesRunThroughGnuParallelAreReproducibleOnTheirOwn) {
  if (!haveCommand("parallel")) {
    GTEST_SKIP() << "GNU parallel is not installed (Debian: parallel)";
  }
  // Two location files: the example, and its third animal alone.
  std::string third;
  for (const auto& l : lines(s.read("locations.dat")))
    if (l.starts_with(" 3")) third += l + "\n";
  s.write("b.dat", third);
  fs::rename(s / "locations.dat", s / "a.dat");
  const std::string each =
      "--settings defaults.def --seeds 321 654 --output {.}.out --report {.}.rpt --csv {.}.csv "
      "--quiet {}";
  const std::string cmd = "cd '" + s.dir().string() + "' && parallel --will-cite '" RB_EXE "' " +
                          each + " ::: a.dat b.dat < /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Each file alone, in a folder of its own, gives the same results.
  for (const char* name : {"a", "b"}) {
    Scratch alone(std::string("parallel_alone_") + name);
    alone.copyExample("defaults.def");
    alone.write(std::string(name) + ".dat", s.read(std::string(name) + ".dat"));
    const std::string n = name;
    const CmdResult r =
        runArgs(alone, "--settings defaults.def --seeds 321 654 --output " + n + ".out --report " +
                           n + ".rpt --csv " + n + ".csv " + n + ".dat");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string ext : {".out", ".csv"})
      EXPECT_EQ(alone.read(n + ext), s.read(n + ext)) << n + ext;
    EXPECT_EQ(mask(alone.read(n + ".rpt")), mask(s.read(n + ".rpt")));
    EXPECT_FALSE(alone.read(n + ".out").empty());
  }
}

}  // namespace
}  // namespace rbtest
