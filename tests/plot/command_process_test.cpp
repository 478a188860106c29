// rangeplot as a user runs it: the built command, real files in a scratch folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <thread>

#include "plot/check.hpp"
#include "plot/process.hpp"
#include "plot/support.hpp"

namespace {

using namespace plottest;

const std::string PER = " 3/ 5/89 -  4/12/89";
const std::string kNormalEnd = "0NORMAL TERMINATION.  03-07-26  09:05:00  ";
const std::string kNotLevelledNote =
    "0THE AREA OF ALL LOCATIONS IS ABOVE THE INDEX'S INTERVAL: THE CURVE HAS NOT LEVELLED OFF AS "
    "FITTED";

// Two sets: animal 7 on a curve that has levelled off, animal 8 whose area of all locations
// (58.00) lies above the upper end of its index's interval (50 + 2 = 52.00).
void writeRun(const Scratch& s, bool noteFor8 = true, double all8 = 58.0) {
  Lines out, rpt;
  const auto a = curveSteps(100.0, 0.1, 3, 12);
  for (const Step& st : a) out.push_back(outRow(7, PER, 12, st));
  reportSet(rpt, 7, PER, 12, a, true);
  reportFit(rpt, 100.0, 2.0, 2.0, 0.1);
  reportNotes(rpt);
  auto b = curveSteps(50.0, 0.3, 3, 10);
  b.back() = {10, all8, 0.0, all8, all8, all8, all8};
  for (const Step& st : b) out.push_back(outRow(8, PER, 10, st));
  reportSet(rpt, 8, PER, 10, b, true);
  reportFit(rpt, 50.0, 2.0, 2.0, 0.3);
  if (noteFor8) rpt.push_back(kNotLevelledNote);
  reportNotes(rpt);
  rpt.push_back(kNormalEnd);
  s.write("out.txt", out);
  s.write("rep.txt", rpt);
}

bool isFifo(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST(PlotProcess, HelpAndVersion) {
  RB_NEED_RANGEPLOT();
  Scratch s("help");
  const PlotRun h = runPlot(s, {"--help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.err, "");
  const std::vector<std::string> lines = rbtest::lines(h.out);
  ASSERT_FALSE(lines.empty());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "usage: rangeplot [OPTIONS] OUTPUT-FILE REPORT-FILE PICTURE");
  EXPECT_EQ(lines[1], "       rangeplot [OPTIONS] --csv ENTRIES --fits FITS PICTURE");
  EXPECT_EQ(lines[2], "       rangeplot [OPTIONS] --study PICTURE FITS...");
  EXPECT_EQ(lines.back(), "see README.md for running on own data and reading the picture");
  for (const char* want : {
           "  OUTPUT-FILE  the output file the run wrote (one row per sample size and set)",
           "  REPORT-FILE  the report the run wrote (the printed output saved to a file)",
           "  PICTURE      the picture to write: .svg, .pdf or .png by its extension (SVG for any",
           "  --replace     replace an existing PICTURE once the new picture is complete",
           "  --columns N   panels side by side, N of them a row (1 to 12)",
           "options (before or after the files):",
           "  --names FILE  panel titles show each animal's name from FILE, the CSV map",
           "  --unit TEXT   the unit of the areas for the axis labels, e.g. --unit ha; without it",
           "  --help        this text",
           "  --version     the version",
       })
    EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;

  const PlotRun v = runPlot(s, {"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.err, "");
  EXPECT_EQ(v.out, std::string("rangeplot ") + RB_VERSION + "\n");
  EXPECT_EQ(s.names(), std::vector<std::string>{});  // nothing written
}

TEST(PlotProcess, WrongCommandLinesAreRefused) {
  RB_NEED_RANGEPLOT();
  Scratch s("usage");
  writeRun(s);
  struct Case {
    std::vector<std::string> args;
    std::string first;  // the message's first line
  };
  const Case cases[] = {
      {{"--colour", "red", "out.txt", "rep.txt", "pic.svg"}, "rangeplot: unknown option --colour"},
      {{"out.txt", "rep.txt", "pic.svg", "-x"}, "rangeplot: unknown option -x"},
      {{"out.txt", "rep.txt", "pic.svg", "--names"}, "rangeplot: --names needs a value"},
      {{"--unit=", "out.txt", "rep.txt", "pic.svg"},
       "rangeplot: --unit needs a text of 1 to 24 characters"},
      {{"out.txt", "rep.txt"}, "rangeplot: expected 3 file arguments, got 2"},
      {{"out.txt", "rep.txt", "pic.svg", "more.svg"},
       "rangeplot: expected 3 file arguments, got 4"},
      {{"--columns", "0", "out.txt", "rep.txt", "pic.svg"},
       "rangeplot: --columns needs a whole number from 1 to 12"},
      {{"--columns=2x", "out.txt", "rep.txt", "pic.svg"},
       "rangeplot: --columns needs a whole number from 1 to 12"},
      {{"--width", "100", "out.txt", "rep.txt", "pic.svg"},
       "rangeplot: --width needs a whole number of pixels from 300 to 20000"},
      {{"--only", ",", "out.txt", "rep.txt", "pic.svg"},
       "rangeplot: --only needs ids or names, separated by commas"},
      {{"--csv", "out.txt", "pic.svg"},
       "rangeplot: the tables need both --csv ENTRIES and --fits FITS"},
      {{"--csv", "out.txt", "--fits", "rep.txt", "a.svg", "pic.svg"},
       "rangeplot: with --csv and --fits, expected 1 file argument (the picture), got 2"},
      {{"--study", "pic.svg"}, "rangeplot: --study needs one or more fits tables"},
      {{"--study", "pic.svg", "--fits", "rep.txt", "out.txt"},
       "rangeplot: --study takes the fits tables after the options, not --csv or --fits"},
      {{"--order", "size", "--study", "pic.svg", "out.txt"},
       "rangeplot: --order takes index or given"},
      {{"--days", "d.csv", "out.txt", "rep.txt", "pic.svg"},
       "rangeplot: --days draws beside the tables: give --csv ENTRIES and --fits FITS too"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    const PlotRun r = runPlot(s, c.args);
    EXPECT_EQ(r.status, 2);
    const std::vector<std::string> lines = rbtest::lines(r.err);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], c.first);
    EXPECT_EQ(lines[1], "usage: rangeplot [OPTIONS] OUTPUT-FILE REPORT-FILE PICTURE");
    EXPECT_FALSE(fs::exists(s / "pic.svg"));
  }
}

// The animal's name in the panel title, the unit in the axis label, wherever the options
// stand on the command line.
TEST(PlotProcess, NamesAndUnitReachThePicture) {
  RB_NEED_RANGEPLOT();
  Scratch s("names");
  writeRun(s);
  s.write("names.csv", "number,name,fixes\n7,\"Elk, 17 & Ola\",12\n8,Mouflon <B>,10\n");
  const std::vector<std::vector<std::string>> orders = {
      {"--names", "names.csv", "--unit", "ha", "out.txt", "rep.txt", "pic.svg"},
      {"out.txt", "rep.txt", "pic.svg", "--unit=ha", "--replace", "--names=names.csv"},
      {"out.txt", "--unit", "ha", "rep.txt", "--names", "names.csv", "pic.svg", "--replace"},
  };
  std::string first;
  for (const auto& args : orders) {
    const PlotRun r = runPlot(s, args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string svg = s.read("pic.svg");
    if (first.empty()) first = svg;
    EXPECT_EQ(svg, first);  // the same picture whatever the order
  }
  EXPECT_EQ(svgFault(first), "");
  EXPECT_NE(panelOf(first, 1).find(">Elk, 17 &amp; Ola (ANIMAL 7)  3/5/89 - 4/12/89</text>"),
            std::string::npos);
  EXPECT_NE(panelOf(first, 2).find(">Mouflon &lt;B&gt; (ANIMAL 8)  3/5/89 - 4/12/89</text>"),
            std::string::npos);
  for (int k = 1; k <= 2; ++k) EXPECT_EQ(count(panelOf(first, k), ">AREA (ha)</text>"), 1);
  EXPECT_NE(first.find(">INDEX A = 100.00  (98.00 TO 102.00) ha</text>"), std::string::npos);

  // Without the options: the animal number and the unit the coordinates give.
  ASSERT_EQ(runPlot(s, {"out.txt", "rep.txt", "plain.svg"}).status, 0);
  const std::string plain = s.read("plain.svg");
  EXPECT_NE(plain.find(">ANIMAL 7  3/5/89 - 4/12/89</text>"), std::string::npos);
  EXPECT_EQ(count(plain, ">AREA (SQUARE COORDINATE UNITS)</text>"), 2);

  // A names file that is not a map: named, and nothing written.
  s.write("bad.csv", "animal,label\n7,Elk\n");
  const PlotRun bad = runPlot(s, {"out.txt", "rep.txt", "bad.svg", "--names", "bad.csv"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("bad.csv"), std::string::npos) << bad.err;
  EXPECT_FALSE(fs::exists(s / "bad.svg"));
}

// One fitted set of npts fixes on the curve A (1 - exp(-B n)), whose area of all fixes is
// `all`; the index's interval is A +- 2. notes: records after the coefficients; n95: the
// text of the 95% sample size's field, when not the one B gives.
void writeSet(const Scratch& s, double A, double B, int npts, double all, const Lines& notes = {},
              const std::string& n95 = "") {
  Lines out, rpt;
  auto steps = curveSteps(A, B, 3, npts);
  steps.back() = {npts, all, 0.0, all, all, all, all};
  for (const Step& st : steps) out.push_back(outRow(7, PER, npts, st));
  reportSet(rpt, 7, PER, npts, steps, true);
  reportFit(rpt, A, 2.0, 2.0, B);
  if (!n95.empty()) rpt[rpt.size() - 2].replace(42, 8, n95);
  rpt.insert(rpt.end(), notes.begin(), notes.end());
  reportNotes(rpt);
  rpt.push_back(kNormalEnd);
  s.write("out.txt", out);
  s.write("rep.txt", rpt);
}

// Both verdicts on tracking time, each alone, together and neither, from the printed
// numbers and from the report's note; each in its own words, and the report's note of the
// second not repeated beside it.
TEST(PlotProcess, BothTrackingVerdictsStandInThePanel) {
  RB_NEED_RANGEPLOT();
  const std::string kN95 = ">95% SAMPLE SIZE ABOVE THE FIXES";
  const std::string kArea = ">AREA OF ALL FIXES ABOVE THE INDEX&apos;S INTERVAL";
  const std::string kNoAsymptote =
      "0B IS NOT POSITIVE: THE FITTED CURVE HAS NO ASYMPTOTE AND NO SAMPLE SIZE AT 95%";
  struct Case {
    std::string what;
    double A, B;
    int npts;
    double all;
    Lines notes;
    std::string n95;
    std::string n95Line, areaLine;  // the verdict lines' texts, "" when not shown
    bool ring;
  };
  const Case cases[] = {
      {"neither", 50, 0.5, 10, 50.0, {}, "", "", "", false},
      {"95% sample size alone",
       100,
       0.1,
       12,
       69.0,
       {},
       "",
       kN95 + ": 30.0 AGAINST 12 FIXES<",
       "",
       false},
      {"area alone",
       50,
       0.5,
       10,
       58.0,
       {kNotLevelledNote},
       "",
       "",
       kArea + ": 58.00 AGAINST 52.00<",
       true},
      {"area alone, the note left out",
       50,
       0.5,
       10,
       58.0,
       {},
       "",
       "",
       kArea + ": 58.00 AGAINST 52.00<",
       true},
      {"both",
       50,
       0.05,
       10,
       58.0,
       {kNotLevelledNote},
       "",
       kN95 + ": 59.9 AGAINST 10 FIXES<",
       kArea + ": 58.00 AGAINST 52.00<",
       true},
      // Above in full precision, equal as printed: the report's note tells.
      {"area equal as printed, with the note",
       50,
       0.5,
       10,
       52.0,
       {kNotLevelledNote},
       "",
       "",
       kArea + "<",
       true},
      {"area equal as printed", 50, 0.5, 10, 52.0, {}, "", "", "", false},
      {"95% sample size equal to the fixes", 50, 0.29957, 10, 50.0, {}, "", "", "", false},
      {"95% sample size too large for its field",
       50,
       0.000002,
       10,
       50.0,
       {},
       "********",
       kN95 + ": 1000000 OR MORE AGAINST 10 FIXES<",
       "",
       false},
      {"no asymptote", 50, -0.1, 10, 58.0, {kNoAsymptote}, "********", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s("verdicts");
    writeSet(s, c.A, c.B, c.npts, c.all, c.notes, c.n95);
    const PlotRun r = runPlot(s, {"out.txt", "rep.txt", "pic.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = s.read("pic.svg");
    EXPECT_EQ(svgFault(svg), "");
    const std::string p = panelOf(svg, 1);
    EXPECT_EQ(count(p, "class=\"verdict\""), int{!c.n95Line.empty()} + int{!c.areaLine.empty()});
    if (!c.n95Line.empty()) {
      EXPECT_EQ(count(p, c.n95Line), 1) << p;
    }
    if (!c.areaLine.empty()) {
      EXPECT_EQ(count(p, c.areaLine), 1) << p;
    }
    EXPECT_EQ(count(p, "class=\"levelmark\""), c.ring ? 1 : 0);
    EXPECT_EQ(count(svg, "class=\"keylevel\""), c.ring ? 1 : 0);
    EXPECT_EQ(p.find("LEVELLED OFF"), std::string::npos);
  }
}

// The picture rendered: the ring of the mark is drawn where the all-locations point lies.
TEST(PlotProcess, MarkedPictureRenders) {
  RB_NEED_RANGEPLOT();
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert is not installed (Debian package librsvg2-bin)";
  if (zlibUncompress() == nullptr) GTEST_SKIP() << "libz.so.1 cannot be loaded";
  Scratch s("render");
  writeRun(s);
  s.write("names.csv", "number,name,fixes\n8,Mouflon,10\n");
  ASSERT_EQ(runPlot(s, {"out.txt", "rep.txt", "pic.svg", "--names", "names.csv"}).status, 0);
  const std::string cmd =
      "rsvg-convert -f png -o " + quoted(s / "pic.png") + " " + quoted(s / "pic.svg");
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  Image img;
  ASSERT_EQ(decodePng(s / "pic.png", img), "");
  // Orange (#e6550d) pixels: the ring in the second panel, none in the first (the legend's
  // key lies above both panels, which start at y 120).
  int first = 0, second = 0;
  const int split = img.h / 2;
  for (int y = 120; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const std::uint8_t* p = img.at(x, y);
      if (p[0] > 200 && p[1] > 60 && p[1] < 120 && p[2] < 60) ++(y < split ? first : second);
    }
  EXPECT_GT(second, 40);
  EXPECT_EQ(first, 0);
}

// Nothing the command did not create is deleted or replaced.
TEST(PlotProcess, FilesItDidNotCreateStayAsTheyAre) {
  RB_NEED_RANGEPLOT();
  {  // An input named like a temporary file, and a picture named like the input without it.
    Scratch s("tmpname");
    writeRun(s);
    fs::copy_file(s / "out.txt", s / "res.tmp");
    const std::string before = s.read("res.tmp");
    const PlotRun r = runPlot(s, {"res.tmp", "rep.txt", "res"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s.read("res.tmp"), before);
    EXPECT_EQ(s.read("res").rfind("<?xml", 0), 0u);
    EXPECT_EQ(s.names(), (std::vector<std::string>{"out.txt", "rep.txt", "res", "res.tmp"}));
  }
  {  // An existing pic.svg.tmp is not the command's: it stays; an old picture is replaced
     // only when the command is told to.
    Scratch s("oldtmp");
    writeRun(s);
    s.write("pic.svg.tmp", "someone's file\n");
    s.write("pic.svg", "old picture\n");
    const PlotRun kept = runPlot(s, {"out.txt", "rep.txt", "pic.svg"});
    EXPECT_EQ(kept.status, 2);
    EXPECT_EQ(s.read("pic.svg"), "old picture\n");
    const PlotRun r = runPlot(s, {"out.txt", "rep.txt", "pic.svg", "--replace"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s.read("pic.svg.tmp"), "someone's file\n");
    EXPECT_EQ(s.read("pic.svg").rfind("<?xml", 0), 0u);
    EXPECT_EQ(s.names(),
              (std::vector<std::string>{"out.txt", "pic.svg", "pic.svg.tmp", "rep.txt"}));
  }
  {  // The picture's name leads to an input: by a hard link, a symlink, or the same name.
    Scratch s("input");
    writeRun(s);
    fs::create_hard_link(s / "rep.txt", s / "hard.svg");
    fs::create_symlink("out.txt", s / "soft.svg");
    fs::create_symlink("names.csv", s / "names.svg");
    s.write("names.csv", "number,name,fixes\n7,Elk,12\n");
    const std::string out = s.read("out.txt"), rep = s.read("rep.txt");
    const std::vector<std::vector<std::string>> cases = {
        {"out.txt", "rep.txt", "hard.svg"},
        {"out.txt", "rep.txt", "soft.svg"},
        {"out.txt", "rep.txt", "rep.txt"},
        {"out.txt", "rep.txt", "names.svg", "--names", "names.csv"}};
    for (const auto& args : cases) {
      SCOPED_TRACE(args[2]);
      const PlotRun r = runPlot(s, args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "rangeplot: " + args[2] +
                           ": is one of the files read; the picture needs a name of its own\n");
    }
    EXPECT_EQ(s.read("out.txt"), out);
    EXPECT_EQ(s.read("rep.txt"), rep);
    EXPECT_TRUE(fs::is_symlink(s / "soft.svg"));
    EXPECT_EQ(s.names().size(), 6u);
  }
}

// A symlink to a FIFO given as the picture: the picture goes down the FIFO, and the link
// and the FIFO stay.
TEST(PlotProcess, SymlinkToAFifoIsWrittenThrough) {
  RB_NEED_RANGEPLOT();
  Scratch s("fifo");
  writeRun(s);
  ASSERT_EQ(::mkfifo((s / "pipe").c_str(), 0600), 0);
  fs::create_symlink("pipe", s / "pic.svg");
  // The FIFO has its reader before the command starts (a FIFO without one is refused rather
  // than waited on), and a writer of the test's own until the command has ended, so that the
  // reader meets the end of the data only after the command's last byte: no timing involved.
  const int rd = ::open((s / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(rd, 0);
  const int hold = ::open((s / "pipe").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(hold, 0);
  ASSERT_EQ(::fcntl(rd, F_SETFL, ::fcntl(rd, F_GETFL) & ~O_NONBLOCK), 0);
  std::string got;
  std::thread reader([&] {
    char buf[4096];
    for (ssize_t n; (n = ::read(rd, buf, sizeof buf)) != 0;)
      if (n > 0)
        got.append(buf, static_cast<std::size_t>(n));
      else if (errno != EINTR)
        break;
  });
  const PlotRun r = runPlot(s, {"out.txt", "rep.txt", "pic.svg"});
  ::close(hold);
  reader.join();
  ::close(rd);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(got.rfind("<?xml", 0), 0u);
  EXPECT_NE(got.find("</svg>\n"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(s / "pic.svg"));
  EXPECT_TRUE(isFifo(s / "pipe"));
}

// Device nodes (made here, as root only) as the picture: written in place, never replaced;
// a device that fails the write (like /dev/full) gives a message and exit 1.
TEST(PlotProcess, DeviceNodeAsThePictureIsWrittenInPlace) {
  RB_NEED_RANGEPLOT();
  if (::geteuid() != 0) GTEST_SKIP() << "making device nodes needs root";
  Scratch s("device");
  writeRun(s);
  ASSERT_EQ(::mknod((s / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(::mknod((s / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  const PlotRun ok = runPlot(s, {"out.txt", "rep.txt", "null"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  const PlotRun full = runPlot(s, {"out.txt", "rep.txt", "full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err.rfind("rangeplot: ", 0), 0u) << full.err;
  EXPECT_NE(full.err.find("full"), std::string::npos) << full.err;
  for (const char* n : {"null", "full"}) {
    struct stat st {};
    ASSERT_EQ(::lstat((s / n).c_str(), &st), 0) << n;
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << n;
  }
  EXPECT_EQ(s.names(), (std::vector<std::string>{"full", "null", "out.txt", "rep.txt"}));
}

// Inputs that would block or never end are refused at once, each named.
TEST(PlotProcess, InputsThatAreNotRegularFilesAreRefused) {
  RB_NEED_RANGEPLOT();
  Scratch s("inputs");
  writeRun(s);
  ASSERT_EQ(::mkfifo((s / "fifo").c_str(), 0600), 0);
  fs::create_directory(s / "folder");
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::mknod((s / "zero").c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
  }
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  std::vector<Case> cases = {
      {{"fifo", "rep.txt", "pic.svg"},
       "rangeplot: output file fifo: is a FIFO, not a regular file; give the file the run wrote\n"},
      {{"out.txt", "fifo", "pic.svg"},
       "rangeplot: report fifo: is a FIFO, not a regular file; give the file the run wrote\n"},
      {{"out.txt", "folder", "pic.svg"},
       "rangeplot: report folder: is a folder, not a regular file; give the file the run wrote\n"},
      {{"out.txt", "rep.txt", "pic.svg", "--names", "fifo"},
       "rangeplot: names file fifo: is a FIFO, not a regular file; give the file the run "
       "wrote\n"},
  };
  if (root)
    cases.push_back({{"zero", "rep.txt", "pic.svg"},
                     "rangeplot: output file zero: is a character device, not a regular file; "
                     "give the file the run wrote\n"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const PlotRun r = runPlot(s, c.args);
    EXPECT_EQ(r.status, 1);  // not 124: it did not hang
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(fs::exists(s / "pic.svg"));
  }
}

// A line past 64 KiB, or a NUL byte, ends the reading with the file and line named.
TEST(PlotProcess, OverlongLinesAndBinaryBytesAreNamed) {
  RB_NEED_RANGEPLOT();
  Scratch s("long");
  writeRun(s);
  const std::string rep = s.read("rep.txt");
  const std::string firstLine = rep.substr(0, rep.find('\n') + 1);
  struct Case {
    std::string text;
    std::string err;
  };
  const Case cases[] = {
      {firstLine + std::string(65536, ' ') + "\n" + rep,
       ""},  // exactly at the bound: a blank line of the report, read past
      {firstLine + std::string(65537, 'x') + "\n" + rep,
       "rangeplot: bad.txt, line 2: longer than 65536 bytes: not a line of the run's files\n"},
      {firstLine + std::string(5'000'000, 'x'),
       "rangeplot: bad.txt, line 2: longer than 65536 bytes: not a line of the run's files\n"},
      {firstLine + "0AB" + std::string(1, '\0') + "C\n",
       "rangeplot: bad.txt, line 2: a NUL byte: not a text file of the run\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    s.write("bad.txt", c.text);
    const PlotRun r = runPlot(s, {"out.txt", "bad.txt", "pic.svg"});
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(fs::exists(s / "pic.svg"), c.err.empty());
    fs::remove(s / "pic.svg");
  }
}

// A run that ended abnormally, or a report cut at a set boundary: the sets the files hold
// are drawn, and the picture says how the run ended.
TEST(PlotProcess, ReportsOfUnfinishedRunsStillPlot) {
  RB_NEED_RANGEPLOT();
  Scratch s("abnormal");
  writeRun(s);
  Lines rep = rbtest::lines(s.read("rep.txt"));
  ASSERT_EQ(rep.back(), kNormalEnd);
  rep.pop_back();
  struct Case {
    Lines tail;
    std::string remark;
  };
  const Case cases[] = {
      {{" RUN INTERRUPTED BY SIGNAL 2 (SIGINT)", " ", " ", " ", "0ABNORMAL TERMINATION."},
       ">THE RUN ENDED ABNORMALLY: RUN INTERRUPTED BY SIGNAL 2 (SIGINT)</text>"},
      {{}, ">THE REPORT HAS NO CLOSING RECORD (THE RUN MAY HAVE BEEN STOPPED): THE SETS IT</text>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remark);
    Lines r = rep;
    r.insert(r.end(), c.tail.begin(), c.tail.end());
    s.write("cut.txt", r);
    const PlotRun p = runPlot(s, {"out.txt", "cut.txt", "pic.svg", "--replace"});
    ASSERT_EQ(p.status, 0) << p.err;
    const std::string svg = s.read("pic.svg");
    EXPECT_EQ(svgFault(svg), "");
    EXPECT_EQ(count(svg, "class=\"panel\""), 2);
    EXPECT_NE(svg.find(c.remark), std::string::npos);
    // The reason is the run's, not a note of the last set.
    EXPECT_EQ(panelOf(svg, 2).find("RUN INTERRUPTED"), std::string::npos);
  }
}

// An existing file is never written over unasked; with --replace it is, once the new picture
// is whole, except for the run's own location file and the map beside it, which the report
// names, looked for as the run knew them and from the report's folder.
TEST(PlotProcess, AnExistingFileIsReplacedOnlyWhenToldAndTheRunsInputsNever) {
  RB_NEED_RANGEPLOT();
  Scratch s("replace");
  writeRun(s);
  s.write("LOCS.DAT", " 7  3  5 89 4512351 511940\n");
  s.write("LOCS-names.csv", "number,name,fixes\n7,Elk,12\n");
  fs::create_directory(s / "sub");
  fs::copy_file(s / "out.txt", s / "sub/out.txt");
  fs::copy_file(s / "rep.txt", s / "sub/rep.txt");
  s.write("sub/LOCS.DAT", " 7  3  5 89 4512351 511940\n");
  s.write("old.svg", "old picture\n");
  fs::create_symlink("old.svg", s / "link.svg");
  const std::string refused = ": exists already (--replace replaces it); nothing is written\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"out.txt", "rep.txt", "old.svg"}, 2, "rangeplot: old.svg" + refused},
      {{"out.txt", "rep.txt", "link.svg"}, 2, "rangeplot: link.svg" + refused},
      {{"out.txt", "rep.txt", "LOCS.DAT"}, 2, "rangeplot: LOCS.DAT" + refused},
      {{"--replace", "out.txt", "rep.txt", "LOCS.DAT"},
       2,
       "rangeplot: LOCS.DAT: is the file LOCS.DAT of the run the report tells of; the picture "
       "needs a name of its own\n"},
      {{"--replace", "out.txt", "rep.txt", "LOCS-names.csv"},
       2,
       "rangeplot: LOCS-names.csv: is the file LOCS-names.csv of the run the report tells of; the "
       "picture needs a name of its own\n"},
      {{"--replace", "sub/out.txt", "sub/rep.txt", "sub/LOCS.DAT"},
       2,
       "rangeplot: sub/LOCS.DAT: is the file sub/LOCS.DAT of the run the report tells of; the "
       "picture needs a name of its own\n"},
  };
  const std::vector<std::string> before = s.names();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const PlotRun r = runPlot(s, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(s.names(), before);
  EXPECT_EQ(s.read("old.svg"), "old picture\n");
  EXPECT_EQ(s.read("LOCS.DAT"), " 7  3  5 89 4512351 511940\n");
  EXPECT_EQ(s.read("sub/LOCS.DAT"), " 7  3  5 89 4512351 511940\n");
  EXPECT_EQ(s.read("LOCS-names.csv"), "number,name,fixes\n7,Elk,12\n");

  // Told to: the old picture, and the file behind the link, which stays a link.
  for (const char* name : {"old.svg", "link.svg"}) {
    SCOPED_TRACE(name);
    const PlotRun r = runPlot(s, {"out.txt", "rep.txt", name, "--replace"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(svgFault(s.read(name)), "");
  }
  EXPECT_TRUE(fs::is_symlink(s / "link.svg"));
  EXPECT_EQ(s.names(), before);
}

// The output file and the report of two runs on the same data with other seeds: refused,
// naming both files and the first row that differs; each run's own pair is drawn.
TEST(PlotProcess, FilesOfTwoRunsAreRefused) {
  RB_NEED_RANGEPLOT();
  const fs::path boot = fs::path(RB_BINARY_DIR) / "rangeboot";
  if (!fs::exists(boot)) GTEST_SKIP() << "rangeboot is not built at " << boot.string();
  Scratch s("tworuns");
  const fs::path ex = fs::path(RB_SOURCE_DIR) / "examples";
  fs::copy_file(ex / "locations.dat", s / "locations.dat");
  fs::copy_file(ex / "defaults.def", s / "defaults.def");
  for (const char* run : {"1", "2"}) {
    const std::string cmd = "cd " + quoted(s.dir().string()) + " && " + quoted(boot.string()) +
                            " --settings defaults.def --seeds " +
                            (run[0] == '1' ? "11 22" : "13 27") + " --output out" + run +
                            ".txt --report rep" + run + ".txt --quiet --threads 1 locations.dat";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  for (const char* run : {"1", "2"}) {
    const std::string r = run;
    const PlotRun p = runPlot(s, {"out" + r + ".txt", "rep" + r + ".txt", "own" + r + ".svg"});
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(svgFault(s.read("own" + r + ".svg")), "");
  }
  const std::vector<std::string> before = s.names();
  const PlotRun mixed = runPlot(s, {"out2.txt", "rep1.txt", "mixed.svg"});
  EXPECT_EQ(mixed.status, 1);
  const std::string rep1 = s.read("rep1.txt");
  // The first entry of the report: the first animal's first sample size.
  const std::vector<std::string> lines = rbtest::lines(rep1);
  int entry = 0;
  for (std::size_t i = 0; i < lines.size() && entry == 0; ++i)
    if (lines[i].size() >= 70 && lines[i][0] == ' ' && lines[i].compare(61, 9, " <= X <= ") == 0)
      entry = static_cast<int>(i) + 1;
  const std::string out2 = s.read("out2.txt"), est2 = out2.substr(30, 10);
  const std::string est1 = lines[static_cast<std::size_t>(entry - 1)].substr(31, 10);
  ASSERT_NE(est1, est2);  // other seeds: other mean areas from the first sample size on
  auto trim = [](std::string t) {
    t.erase(0, t.find_first_not_of(' '));
    return t;
  };
  EXPECT_EQ(mixed.err,
            "rangeplot: out2.txt, line 1: the row of animal 1, sample size 3, has the "
            "estimate " +
                trim(est2) + " where the results-table entry at rep1.txt, line " +
                std::to_string(entry) + " has " + trim(est1) +
                ": the output file and the report are of different runs\n");
  EXPECT_EQ(s.names(), before);
}

// Files as other tools rewrite them give the same picture: CR-LF or CR line ends, a byte
// order mark, blank lines at the end.
TEST(PlotProcess, FilesAsOtherToolsRewriteThemPlotAlike) {
  RB_NEED_RANGEPLOT();
  Scratch s("rewritten");
  writeRun(s);
  ASSERT_EQ(runPlot(s, {"out.txt", "rep.txt", "plain.svg"}).status, 0);
  const std::string plain = s.read("plain.svg");
  const std::string out = s.read("out.txt"), rep = s.read("rep.txt");
  auto ends = [](const std::string& t, const std::string& end) {
    std::string r;
    for (char c : t) r += c == '\n' ? end : std::string(1, c);
    return r;
  };
  struct Form {
    const char* what;
    std::function<std::string(const std::string&)> make;
  };
  const Form forms[] = {
      {"CR-LF", [&](const std::string& t) { return ends(t, "\r\n"); }},
      {"CR", [&](const std::string& t) { return ends(t, "\r"); }},
      {"byte order mark", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
      {"blank lines at the end", [](const std::string& t) { return t + "\n   \n"; }},
      {"no line end at the end", [](const std::string& t) { return t.substr(0, t.size() - 1); }},
      {"CR-LF and a byte order mark",
       [&](const std::string& t) { return "\xEF\xBB\xBF" + ends(t, "\r\n") + "\r\n"; }},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.what);
    s.write("out.txt", f.make(out));
    s.write("rep.txt", f.make(rep));
    const PlotRun r = runPlot(s, {"out.txt", "rep.txt", "pic.svg", "--replace"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s.read("pic.svg"), plain);
  }
}

// Names that are not UTF-8 (a Latin-1 map) or hold characters XML does not allow reach the
// picture as U+FFFD, and the picture parses.
TEST(PlotProcess, NamesThatAreNotUtf8LeaveThePictureReadable) {
  RB_NEED_RANGEPLOT();
  Scratch s("latin1");
  writeRun(s);
  s.write("names.csv",
          "number,name,fixes\n7,Bj\xF6rn \xEF\xBF\xBE,12\n8,\xED\xA0\x80 \xC0\xAF,10\n");
  const PlotRun r = runPlot(s, {"out.txt", "rep.txt", "pic.svg", "--names", "names.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = s.read("pic.svg");
  EXPECT_EQ(svgFault(svg), "");
  const std::string R = "\xEF\xBF\xBD";
  EXPECT_NE(panelOf(svg, 1).find(">Bj" + R + "rn " + R + R + R + " (ANIMAL 7)"), std::string::npos);
  EXPECT_NE(panelOf(svg, 2).find(">" + R + R + R + " " + R + R + " (ANIMAL 8)"), std::string::npos);
}

// The unit of the axes: --unit, else the unit column of the map given with --names, else of
// the map rangeprep wrote beside the location file the report names (from here or from the
// report's folder), else not known.
TEST(PlotProcess, TheUnitComesFromTheOptionOrTheNamesMap) {
  RB_NEED_RANGEPLOT();
  const std::string mapHa = "number,name,fixes,unit\n7,Elk,12,ha\n8,Roe,10,ha\n";
  const std::string mapKm = "number,name,fixes,unit\n7,Elk,12,km2\n8,Roe,10,km2\n";
  struct Case {
    std::string what;
    std::vector<std::pair<std::string, std::string>> files;  // beside the run's files
    std::vector<std::string> options;
    std::string rptFolder;  // where the report is, "" for here
    std::string label;
    std::string remark;  // "" when none
  };
  const Case cases[] = {
      {"nothing", {}, {}, "", "SQUARE COORDINATE UNITS", ""},
      {"--unit", {{"LOCS-names.csv", mapKm}}, {"--unit", "ha"}, "", "ha", ""},
      {"--names",
       {{"m.csv", mapKm}, {"LOCS-names.csv", mapHa}},
       {"--names", "m.csv"},
       "",
       "km2",
       ""},
      {"beside the location file", {{"LOCS-names.csv", mapKm}}, {}, "", "km2", ""},
      {"beside it in the report's folder", {{"sub/LOCS-names.csv", mapKm}}, {}, "sub", "km2", ""},
      {"a map of before, without the column",
       {{"LOCS-names.csv", "number,name,fixes\n7,Elk,12\n"}},
       {},
       "",
       "SQUARE COORDINATE UNITS",
       ""},
      {"two units",
       {{"LOCS-names.csv", "number,name,fixes,unit\n7,Elk,12,ha\n8,Roe,10,km2\n"}},
       {},
       "",
       "SQUARE COORDINATE UNITS",
       ">THE UNIT OF THE AREAS IS NOT KNOWN: LOCS-names.csv, line 3: the unit "
       "&quot;km2&quot;</text>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s("unit");
    fs::create_directory(s / "sub");
    writeRun(s);
    const std::string dir = c.rptFolder.empty() ? "" : c.rptFolder + "/";
    if (!dir.empty()) {
      fs::rename(s / "out.txt", s / (dir + "out.txt"));
      fs::rename(s / "rep.txt", s / (dir + "rep.txt"));
    }
    for (const auto& [name, text] : c.files) s.write(name, text);
    std::vector<std::string> args = {dir + "out.txt", dir + "rep.txt", "pic.svg"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const PlotRun r = runPlot(s, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = s.read("pic.svg");
    EXPECT_EQ(svgFault(svg), "");
    EXPECT_EQ(count(svg, ">AREA (" + c.label + ")</text>"), 2);
    if (c.remark.empty()) {
      EXPECT_EQ(count(svg, "class=\"remark\""), 0);
    } else {
      EXPECT_EQ(count(svg, c.remark), 1) << svg.substr(0, 3000);
    }
  }
}

// rangeprep's names map stands where rangeplot looks for it: beside the location file,
// named after it; the unit it gives reaches the axes of a run on rangeprep's files.
TEST(PlotProcess, RangeprepsMapIsWhereThePictureLooksForIt) {
  RB_NEED_RANGEPLOT();
  const fs::path prep = fs::path(RB_BINARY_DIR) / "rangeprep";
  if (!fs::exists(prep)) GTEST_SKIP() << "rangeprep is not built at " << prep.string();
  Scratch s("prepmap");
  fs::create_directory(s / "data");
  Lines csv = {"animal,timestamp,east,north"};
  for (int i = 0; i < 12; ++i)
    csv.push_back("Elk," + std::string("2008-05-") + (i < 9 ? "0" : "") + std::to_string(i + 1) +
                  "T12:00:00Z," + std::to_string(511000 + 137 * i * i % 900) + "," +
                  std::to_string(4512000 + 211 * i % 700));
  s.write("fixes.csv", csv);
  const std::string cmd = "cd " + quoted(s.dir().string()) + " && " + quoted(prep.string()) +
                          " --id animal --time timestamp --east east --north north fixes.csv "
                          "data/elk.dat data/elk.def > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  ASSERT_TRUE(fs::is_regular_file(s / "data/elk-names.csv"));

  // The whole way: rangeboot on what rangeprep wrote, then the picture without --unit.
  const fs::path boot = fs::path(RB_BINARY_DIR) / "rangeboot";
  if (!fs::exists(boot)) GTEST_SKIP() << "rangeboot is not built at " << boot.string();
  const std::string run = "cd " + quoted(s.dir().string()) + " && " + quoted(boot.string()) +
                          " --settings data/elk.def --seeds 5 7 --output out.txt --report rep.txt "
                          "--quiet --threads 1 data/elk.dat";
  ASSERT_EQ(std::system(run.c_str()), 0) << run;
  const PlotRun r = runPlot(s, {"out.txt", "rep.txt", "pic.svg"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = s.read("pic.svg");
  EXPECT_EQ(svgFault(svg), "");
  const std::string map = s.read("data/elk-names.csv");
  const std::string header = map.substr(0, map.find('\n'));
  if (header.find("unit") == std::string::npos)
    GTEST_SKIP() << "this rangeprep writes no unit column in its names map (" << header << ")";
  EXPECT_EQ(count(svg, ">AREA (SQUARE COORDINATE UNITS)</text>"), 0);
  EXPECT_TRUE(count(svg, ">AREA (ha)</text>") == 1 || count(svg, ">AREA (km2)</text>") == 1)
      << svg.substr(0, 2000);
}

// A set of 1000 fixes and more: its count and its largest sample sizes print as asterisks.
// The rows with a readable sample size are drawn, the others named; the first verdict is
// given where the printed numbers settle it, and said to be unknown where they do not.
TEST(PlotProcess, SetsOfAThousandFixesAndMoreDrawWhatTheFilesTell) {
  RB_NEED_RANGEPLOT();
  struct Case {
    double B;
    std::string n95Line;
  };
  const Case cases[] = {
      {0.003, ""},  // 95% at 998.6: below the fixes, which are 1000 or more
      {0.002, ">95% SAMPLE SIZE ABOVE THE FIXES: NOT KNOWN, THE NUMBER OF FIXES IS NOT PRINTED<"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.B);
    Scratch s("thousands");
    Lines out, rpt;
    std::vector<Step> steps;
    for (int n : {100, 400, 700, 999, 1100, 1200}) {
      const double y = 5000.0 * (1.0 - std::exp(-c.B * n));
      steps.push_back({n, y, 0.1 * y, 0.8 * y, 1.2 * y, 0.85 * y, 1.15 * y});
    }
    for (const Step& st : steps) out.push_back(outRow(7, PER, 1200, st));
    reportSet(rpt, 7, PER, 1200, steps, true);
    reportFit(rpt, 5000.0, 2.0, 2.0, c.B);
    reportNotes(rpt);
    rpt.push_back(kNormalEnd);
    ASSERT_EQ(out[5].substr(23, 7), "*** ***");
    s.write("out.txt", out);
    s.write("rep.txt", rpt);
    const PlotRun r = runPlot(s, {"out.txt", "rep.txt", "pic.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = s.read("pic.svg");
    EXPECT_EQ(svgFault(svg), "");
    const std::string p = panelOf(svg, 1);
    EXPECT_EQ(count(p, "class=\"pt\""), 4);
    EXPECT_EQ(count(p, ">2 ROWS HAVE A SAMPLE SIZE OF 1000 OR MORE, PRINTED AS ***: NOT DRAWN"), 1)
        << p;
    EXPECT_EQ(count(p, "SAMPLE SIZE ABOVE THE FIXES"), c.n95Line.empty() ? 0 : 1);
    if (!c.n95Line.empty()) {
      EXPECT_EQ(count(p, c.n95Line), 1) << p;
    }
  }
}

}  // namespace
