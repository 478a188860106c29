/*
 * Calls the rangeplot entry point inside the test process and checks its status, its error text
 * and what is left on disk. Each test builds a matching output file and report, passes their paths
 * through one helper and compares the result. Status 2 stands for a refused command line or an
 * existing picture, 1 for an input file that cannot be opened or parsed, 0 for a picture written.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "plot/check.hpp"
#include "plot/plot.hpp"
#include "plot/support.hpp"

namespace {

using namespace plottest;

// Must stay 19 characters wide: outRow adds 11 characters around it and six fields of 10, which
// gives the 90 columns a row needs.
const std::string PER = " 3/ 5/89 -  4/12/89";

struct Call {
  int status;
  std::string err;
};

Call run(std::vector<std::string> args) {
  args.insert(args.begin(), "rangeplot");
  std::vector<const char*> argv;
  // The pointers borrow from args, so the program name goes in before this loop and args must not
  // change until the call returns.
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int st = rb::rangeplot(static_cast<int>(argv.size()), argv.data(), out, err);
  return {st, err.str()};
}

// Ten rows, sample sizes 3 to 11 and all 12 locations, go into both files from the same steps, so
// they agree. TempFile creates its file at once, so the picture path exists, empty, before any
// run.
struct Files {
  TempFile out{"out"}, rpt{"rpt"}, svg{"svg"};
  Files() {
    Lines o, r;
    const auto steps = curveSteps(100.0, 0.1, 3, 12);
    for (const Step& s : steps) o.push_back(outRow(7, PER, 12, s));
    reportSet(r, 7, PER, 12, steps, true);
    reportFit(r, 100.0, 2.0, 2.0, 0.1);
    reportNotes(r);
    out.write(o);
    rpt.write(r);
  }
};

TEST(Command, WritesThePictureAndReplacesAnOldOneOnlyWhenTold) {
  Files f;
  f.svg.write({"old picture"});
  const Call refused = run({f.out.path(), f.rpt.path(), f.svg.path()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "rangeplot: " + f.svg.path() +
                             ": exists already (--replace replaces it); nothing is written\n");
  EXPECT_EQ(f.svg.read(), "old picture\n");
  const Call c = run({f.out.path(), f.rpt.path(), f.svg.path(), "--replace"});
  EXPECT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.err, "");
  const std::string svg = f.svg.read();
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_EQ(svgFault(svg), "");
  EXPECT_NE(svg.find("class=\"curve\""), std::string::npos);
}

TEST(Command, WrongUsageIsRefused) {
  Files f;
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {f.out.path(), f.rpt.path()},
                                               {f.out.path(), f.rpt.path(), f.svg.path(), "x"},
                                               {f.out.path(), f.rpt.path(), ""}}) {
    const Call c = run(args);
    EXPECT_EQ(c.status, 2);
    EXPECT_NE(c.err.find("usage: rangeplot [OPTIONS] OUTPUT-FILE REPORT-FILE PICTURE"),
              std::string::npos)
        << c.err;
  }
  // The picture must not take the place of a file it reads.
  const Call c = run({f.out.path(), f.rpt.path(), f.rpt.path()});
  EXPECT_EQ(c.status, 2);
  EXPECT_NE(f.rpt.read().find("ANIMAL ID"), std::string::npos);
}

TEST(Command, MissingAndMalformedFilesAreNamed) {
  Files f;  // its picture exists (empty): each run may replace it
  Call c = run({"/nonexistent/o.txt", f.rpt.path(), f.svg.path(), "--replace"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(
      c.err,
      "rangeplot: output file /nonexistent/o.txt: cannot be opened (No such file or directory)\n");
  c = run({f.out.path(), "/nonexistent/r.txt", f.svg.path(), "--replace"});
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.err,
            "rangeplot: report /nonexistent/r.txt: cannot be opened (No such file or directory)\n");
  // The files given the wrong way round.
  c = run({f.rpt.path(), f.out.path(), f.svg.path(), "--replace"});
  EXPECT_EQ(c.status, 1);
  // The report's first line ends in a time and two blanks: 70 characters, the last non-blank in
  // column 68.
  EXPECT_EQ(c.err, "rangeplot: " + f.rpt.path() +
                       ", line 1: not a row of the output file (90 columns expected, the last "
                       "non-blank is in column 68)\n");
  // A spoilt row.
  std::string text = f.out.read();
  text.replace(91 + 40, 1, "x");  // line 2, column 41
  {
    // The inner block closes the stream, so the spoilt text is on disk before the next run reads
    // it.
    std::ofstream o(f.out.path(), std::ios::binary);
    o << text;
  }
  c = run({f.out.path(), f.rpt.path(), f.svg.path(), "--replace"});
  EXPECT_EQ(c.status, 1);
  EXPECT_NE(c.err.find(f.out.path() + ", line 2: the standard error in columns 41-50"),
            std::string::npos)
      << c.err;
  EXPECT_EQ(f.svg.read(), "");  // nothing written
}

}  // namespace
