// The command line's arguments as a user gives them: --help, --version, unknown arguments,
// and every option or setting that cannot be used, refused before anything is written.
#include <gtest/gtest.h>

#include <regex>

#include "cli/command.hpp"

namespace rbtest {
namespace {

// Fixture that gives each test a scratch directory of its own, holding the example's location file
// and saved defaults. GoogleTest builds a new fixture object for each test, so files that one test
// adds or replaces are not carried into another through s. The tests run the program there with
// runArgs and compare status, output and files.
class Options : public ::testing::Test {
 protected:
  // The scratch directory takes the running test's name, which GoogleTest has already set when the
  // fixture is constructed. s is initialised before the body runs, so the two copies have a place
  // to go.
  Options() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    s.copyExample("locations.dat");
    s.copyExample("defaults.def");
  }
  // The example's saved defaults with record n (1-based) replaced.
  void defaultsWith(const std::string& name, int n, const std::string& record) const {
    // The example is read afresh on each call, so changes do not add up: boot.def differs from it
    // in record 3 only, seeds.def in record 5 only. A case can then fail for just the one record
    // it is about.
    auto recs = lines(s.read("defaults.def"));
    // n counts from 1 as the program's messages do, so record 3 is recs[2]. The index is not
    // checked: n must lie between 1 and the number of records in the example.
    recs[static_cast<std::size_t>(n - 1)] = record;
    std::string text;
    for (const auto& r : recs) text += r + "\n";
    s.write(name, text);
  }
  // Declared last but initialised in the constructor's initialiser list; the tests use it both as
  // a path prefix (s / name) and to read and write files.
  Scratch s;
};

TEST_F(Options, HelpNamesEveryOptionAndTheReadme) {
  const CmdResult r = runArgs(s, "--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const auto got = lines(r.out);
  // Stops the test here if the output is too short, since got[0] and got[1] are read next.
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], "Usage: rangeboot                        the set-up dialogue on the console");
  EXPECT_EQ(got[1], "       rangeboot [OPTIONS] INPUT-FILE    the same run without the dialogue");
  for (const char* opt :
       {"  --settings FILE", "  --output FILE", "  --report FILE", "  --seeds S1 S2",
        "  --csv FILE", "  --fits FILE", "  --names FILE", "  --replace", "  --threads N",
        "  --quiet", "  --help", "  --version", "  --draw streams"}) {
    // An option counts as listed only when a line starts with it, two-space indent included; a
    // mention inside another option's description does not count. The text after the option is
    // left free to change.
    bool found = false;
    for (const auto& l : got) found = found || l.starts_with(opt);
    EXPECT_TRUE(found) << opt;
  }
  EXPECT_NE(r.out.find("README"), std::string::npos);
  EXPECT_NE(r.out.find("\"Runs without the dialogue\""), std::string::npos);
}

TEST_F(Options, VersionIsOneLine) {
  const CmdResult r = runArgs(s, "--version");
  EXPECT_EQ(r.status, 0);
  // regex_match must cover the whole output, so a second line, a suffix after the third number or
  // a lacking line end fails the test.
  EXPECT_TRUE(std::regex_match(r.out, std::regex("rangeboot [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << r.out;
}

// Each case: the arguments, the files to make first, and the one line on standard error.
struct BadCase {
  const char* args;
  // An environment assignment handed to runArgs, such as RANGEBOOT_THREADS=many, or an empty
  // string for the cases that set none.
  const char* env;
  // Held without its line end; the loop adds the newline before comparing, so the message has to
  // be the whole of standard error.
  const char* line;
};

TEST_F(Options, ArgumentsThatCannotBeUsedAreRefusedBeforeAnythingIsWritten) {
  // Stands in the way of --output, --report, --csv and --fits in turn. Its text is compared after
  // each case to show that a refusal left it alone.
  s.write("old.txt", "an earlier result\n");
  s.write("n.csv", "number,name\n1,Ann\n");
  // Serves three cases: a directory given as settings, a directory given as input, and the detour
  // in folder/../r.txt, which names the same file as r.txt under another spelling.
  fs::create_directory(s / "folder");
  // 5000 converts without trouble but passes the limit of 2000. The next records are likewise
  // readable and just outside their ranges: seed 0, critical value 0.0, 1 iteration and a minimum
  // of 2.
  defaultsWith("boot.def", 3, " 5000");
  defaultsWith("seeds.def", 5, "     0  5678");
  defaultsWith("crit.def", 13, "   0.0");
  defaultsWith("iter.def", 14, "    1");
  defaultsWith("min.def", 1, "  2");
  defaultsWith("fmt.def", 6, "(T 1,I2,Q)");
  // Unlike the range cases above, the x cannot be read as a number at all, so another message is
  // expected: the record cannot be converted.
  defaultsWith("conv.def", 2, "  x  1");
  // Three records only, so reading ends before record 4, and the message names that record.
  s.write("short.def", " 10\n  3  1\n 1000\n");
  // Hand edits that a reader by columns would take for other numbers.
  defaultsWith("crit2.def", 13, "     2");
  // Columns 1-5 hold "1000." and the 7 stands in column 6. Cut at the field's end, this would pass
  // as 1000, within the limit of 2000; the text beyond the field has to be refused instead.
  defaultsWith("samples.def", 3, "1000.7");
  // Eleven digits in a field of five columns: cut off, it would read as 99999, a usable count of 2
  // or more.
  defaultsWith("iters.def", 14, "99999999999");
  // One blank too many moves the 0 of 10 into column 4, so columns 1-3 alone would give 1.
  defaultsWith("moved.def", 1, "  10");
  // The example has 15 records, so an appended line is record 16, where only a UNIT record may
  // stand. This one has the right keyword and an unknown unit; extra.def below has no UNIT keyword
  // at all.
  s.write("unit.def", s.read("defaults.def") + "UNIT acres\n");
  s.write("extra.def", s.read("defaults.def") + "N\n");
  // One character more than the 80 allowed.
  const std::string longName(81, 'a');
  const std::string run = "--output o.txt --report r.txt ";
  // Most cases hold a single fault, but some also show which one is reported first. In "--seeds
  // 1234 locations.dat" the file name is taken as the second seed, and that is reported before the
  // lacking --output and --report. An --output that names the input is reported as the same file,
  // not as one that exists already. The $(printf ...) arguments rely on a shell to put real
  // control characters into the names.
  const std::vector<BadCase> cases{
      {"--bogus locations.dat", "",
       "rangeboot: unknown option --bogus (rangeboot --help lists the options)"},
      {"-x", "", "rangeboot: unknown option -x (rangeboot --help lists the options)"},
      {"--output o.txt locations.dat", "", "rangeboot: --report FILE is required"},
      {"--report r.txt locations.dat", "", "rangeboot: --output FILE is required"},
      {"--output o.txt --report r.txt", "",
       "rangeboot: no input file given (rangeboot --help shows the usage)"},
      {"--output o.txt --report r.txt locations.dat defaults.def", "",
       "rangeboot: one input file at a time: defaults.def is a second one"},
      {"locations.dat --output", "", "rangeboot: --output needs a file name"},
      {"--seeds 1234 locations.dat", "",
       "rangeboot: --seeds: locations.dat is not a seed from 1 to 32767"},
      {"--seeds 0 5678 --output o.txt --report r.txt locations.dat", "",
       "rangeboot: --seeds: 0 is not a seed from 1 to 32767"},
      {"--seeds 1234 32768 --output o.txt --report r.txt locations.dat", "",
       "rangeboot: --seeds: 32768 is not a seed from 1 to 32767"},
      {"--draw fair --output o.txt --report r.txt locations.dat", "",
       "rangeboot: --draw: fair is not urand or streams"},
      {"locations.dat --draw", "", "rangeboot: --draw needs urand or streams"},
      {"--threads 0 --output o.txt --report r.txt locations.dat", "",
       "rangeboot: --threads: 0 is not a whole number from 1 to 256"},
      {"--threads 2x --output o.txt --report r.txt locations.dat", "",
       "rangeboot: --threads: 2x is not a whole number from 1 to 256"},
      {"--output o.txt --report r.txt locations.dat", "RANGEBOOT_THREADS=many",
       "rangeboot: RANGEBOOT_THREADS=many is not a whole number from 1 to 256"},
      {"--settings none.def --output o.txt --report r.txt locations.dat", "",
       "rangeboot: --settings none.def: cannot be read (missing, unreadable or not a regular "
       "file)"},
      {"--settings folder --output o.txt --report r.txt locations.dat", "",
       "rangeboot: --settings folder: cannot be read (missing, unreadable or not a regular file)"},
      {"--settings boot.def --output o.txt --report r.txt locations.dat", "",
       "rangeboot: boot.def: record 3 (BOOTSTRAP SAMPLES) holds a value the run cannot use: it "
       "must be 1 to 2000"},
      {"--settings seeds.def --output o.txt --report r.txt locations.dat", "",
       "rangeboot: seeds.def: record 5 (SEEDS) holds a value the run cannot use: it must be two "
       "seeds from 1 to 32767"},
      {"--settings crit.def --output o.txt --report r.txt locations.dat", "",
       "rangeboot: crit.def: record 13 (CRITICAL VALUE) holds a value the run cannot use: it must "
       "be more than 0 and less than 9999.95"},
      {"--settings iter.def --output o.txt --report r.txt locations.dat", "",
       "rangeboot: iter.def: record 14 (ITERATIONS) holds a value the run cannot use: it must be "
       "2 or more"},
      {"--settings min.def --output o.txt --report r.txt locations.dat", "",
       "rangeboot: min.def: record 1 (MINIMUM SAMPLE SIZE) holds a value the run cannot use: it "
       "must be 3 to 500"},
      {"--settings fmt.def --output o.txt --report r.txt locations.dat", "",
       "rangeboot: fmt.def: record 6 (INPUT FORMAT TEXT) holds a value the run cannot use: it "
       "must be a format the location reader can use"},
      {"--settings conv.def --output o.txt --report r.txt locations.dat", "",
       "rangeboot: conv.def: record 2 (SAMPLE SIZES) cannot be converted"},
      {"--settings short.def --output o.txt --report r.txt locations.dat", "",
       "rangeboot: short.def: the file ends before record 4 (BY DATE)"},
      {"--output o.txt --report r.txt none.dat", "",
       "rangeboot: none.dat: cannot be read (missing, unreadable or not a regular file)"},
      {"--output o.txt --report r.txt folder", "",
       "rangeboot: folder: cannot be read (missing, unreadable or not a regular file)"},
      {"--output locations.dat --report r.txt locations.dat", "",
       "rangeboot: --output locations.dat is the same file as the input file locations.dat"},
      {"--output o.txt --report ./o.txt locations.dat", "",
       "rangeboot: --report ./o.txt is the same file as --output o.txt"},
      {"--output o.txt --report r.txt --csv folder/../r.txt locations.dat", "",
       "rangeboot: --csv folder/../r.txt is the same file as --report r.txt"},
      {"--settings defaults.def --output o.txt --report r.txt --fits ./defaults.def --replace "
       "locations.dat",
       "", "rangeboot: --fits ./defaults.def is the same file as --settings defaults.def"},
      {"--names n.csv --output o.txt --report r.txt --csv n.csv --replace locations.dat", "",
       "rangeboot: --csv n.csv is the same file as --names n.csv"},
      {"--output old.txt --report r.txt locations.dat", "",
       "rangeboot: --output old.txt exists already (--replace replaces it); nothing is written"},
      {"--output o.txt --report old.txt locations.dat", "",
       "rangeboot: --report old.txt exists already (--replace replaces it); nothing is written"},
      {"--output o.txt --report r.txt --csv old.txt locations.dat", "",
       "rangeboot: --csv old.txt exists already (--replace replaces it); nothing is written"},
      {"--output o.txt --report r.txt --fits old.txt locations.dat", "",
       "rangeboot: --fits old.txt exists already (--replace replaces it); nothing is written"},
      {"--output o.txt --report r.txt --names missing.csv locations.dat", "",
       "rangeboot: missing.csv: cannot be read: No such file or directory"},
      {"--sizes log:1 --output o.txt --report r.txt locations.dat", "",
       "rangeboot: --sizes: log:1 needs a whole number of sizes from 2 to 100000"},
      {"--sizes 3,x,9 --output o.txt --report r.txt locations.dat", "",
       "rangeboot: --sizes: \"x\" is not a sample size from 3 to 100000 (give log:M or sizes "
       "separated by commas)"},
      {"--output o.txt --report r.txt locations.dat --sizes", "",
       "rangeboot: --sizes needs log:M or a list of sample sizes"},
      {"--settings crit2.def --output o.txt --report r.txt locations.dat", "",
       "rangeboot: crit2.def: record 13 (CRITICAL VALUE): field CRITICAL VALUE (columns 1-6) has "
       "no decimal point"},
      {"--settings samples.def --output o.txt --report r.txt locations.dat", "",
       "rangeboot: samples.def: record 3 (BOOTSTRAP SAMPLES): text in column 6 stands beyond "
       "field SAMPLES (columns 1-5)"},
      {"--settings iters.def --output o.txt --report r.txt locations.dat", "",
       "rangeboot: iters.def: record 14 (ITERATIONS): text in column 6 stands beyond field "
       "ITERATIONS (columns 1-5)"},
      {"--settings moved.def --output o.txt --report r.txt locations.dat", "",
       "rangeboot: moved.def: record 1 (MINIMUM SAMPLE SIZE): text in column 4 stands beyond "
       "field MINIMUM (columns 1-3)"},
      {"--settings unit.def --output o.txt --report r.txt locations.dat", "",
       "rangeboot: unit.def: record 16 (UNIT) must be UNIT ha, UNIT km2 or UNIT m2"},
      {"--settings extra.def --output o.txt --report r.txt locations.dat", "",
       "rangeboot: extra.def: record 16 follows the last record of the settings (only a record "
       "UNIT ha, UNIT km2 or UNIT m2 may follow it)"},
      {"--seeds 1 2 --seeds 3 4 --output o.txt --report r.txt locations.dat", "",
       "rangeboot: --seeds is given twice (each option may be given once)"},
      {"--output a.txt --report r.txt --output o.txt locations.dat", "",
       "rangeboot: --output is given twice (each option may be given once)"},
      {"--quiet --output o.txt --report r.txt --quiet locations.dat", "",
       "rangeboot: --quiet is given twice (each option may be given once)"},
      {"--settings --output o.txt --report r.txt locations.dat", "",
       "rangeboot: --settings needs a file name, not the option --output (a file whose name "
       "begins with - is named as ./--output)"},
      {"--output o.txt --report -x locations.dat", "",
       "rangeboot: --report needs a file name, not the option -x (a file whose name begins with "
       "- is named as ./-x)"},
      {"--output \"$(printf 'o\\nx.txt')\" --report r.txt locations.dat", "",
       "rangeboot: --output: the file name holds a control character (a line end, tab or other); "
       "rename the file"},
      {"--output o.txt --report \"$(printf 'r\\tx.txt')\" locations.dat", "",
       "rangeboot: --report: the file name holds a control character (a line end, tab or other); "
       "rename the file"},
      {"--output o.txt --report r.txt --csv \"$(printf 'c\\033.csv')\" locations.dat", "",
       "rangeboot: --csv: the file name holds a control character (a line end, tab or other); "
       "rename the file"},
      {"--output o.txt --report r.txt \"$(printf 'in\\177.dat')\"", "",
       "rangeboot: the input file: the file name holds a control character (a line end, tab or "
       "other); rename the file"},
  };
  // Taken once, after all the files for the cases are made; a file added before this line is part
  // of the expected state, one added later would fail the cases.
  const auto before = listing(s);
  for (const auto& c : cases) {
    std::string args = c.args;
    const CmdResult r = runArgs(s, args, c.env);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.err, std::string(c.line) + "\n") << args;
    EXPECT_EQ(r.out, "") << args;
    // The text offered on standard input must be left whole: a refused command line may not fall
    // into the dialogue and read answers from it.
    EXPECT_EQ(r.stdinLeft, kStdinText) << args;
    EXPECT_EQ(listing(s), before) << args;
    // The listing compares names only, so an overwritten old.txt would pass it; the content needs
    // its own check.
    EXPECT_EQ(s.read("old.txt"), "an earlier result\n") << args;
  }
  // A name that does not fit the report header's 80 columns.
  s.copyExample("locations.dat");
  // The long name belongs to a real, readable location file, so the refusal can only come from its
  // length and not from a file that cannot be read.
  fs::copy_file(s / "locations.dat", s / longName);
  const CmdResult r = runArgs(s, run + longName);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "rangeboot: the input file's name passes 80 characters\n");
  EXPECT_FALSE(fs::exists(s / "o.txt"));
}

TEST_F(Options, NameLengthsAreCountedInCharacters) {
  // 80 accented letters are 160 bytes and 80 columns: they fit the report's header.
  std::string e80, e81;
  // In UTF-8 this letter takes two bytes, so a limit counted in bytes would already be passed at
  // the 41st letter.
  for (int i = 0; i < 80; ++i) e80 += "\u00e9";
  e81 = e80 + "\u00e9";
  // The run below has to succeed, so the input must exist under the 80-letter name.
  fs::copy_file(s / "locations.dat", s / e80);
  const CmdResult r =
      runArgs(s, "--settings defaults.def --output o.txt --report r.txt --quiet " + e80);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto rpt = lines(s.read("r.txt"));
  // The name is expected on the report's second line, rpt[1], so the length is checked before
  // indexing.
  ASSERT_GE(rpt.size(), 3u);
  EXPECT_EQ(rpt[1], "0INPUT FILE:  " + e80);
  // The 81-letter name is now the output's, which shows that the limit holds for results as well
  // as for the input. r2.txt has an acceptable name and still must not be made.
  const CmdResult longer =
      runArgs(s, "--settings defaults.def --output " + e81 + " --report r2.txt locations.dat");
  EXPECT_EQ(longer.status, 2);
  EXPECT_EQ(longer.err, "rangeboot: the output file's name passes 80 characters\n");
  EXPECT_FALSE(fs::exists(s / "r2.txt"));
}

TEST_F(Options, ReplaceWritesOverEarlierResults) {
  // All four results exist beforehand, so the first run below has to be refused and the second has
  // to replace each of them.
  for (const char* f : {"o.txt", "r.txt", "c.csv", "f.csv"}) s.write(f, "an earlier result\n");
  const std::string args =
      "--settings defaults.def --output o.txt --report r.txt --csv c.csv --fits f.csv --quiet "
      "locations.dat";
  // The same arguments without --replace: the control that shows it is this option, and nothing
  // else in the line, that lets the second run through.
  const CmdResult refused = runArgs(s, args);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(s.read("o.txt"), "an earlier result\n");
  const CmdResult r = runArgs(s, "--replace " + args);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  // The example's animals have 72, 48 and 36 fixes and give two rows fewer each: 70 + 46 + 34 =
  // 150. The --csv table has one line more for its header, 151, and --fits has a header and one
  // line per animal, 4. Old text left in front or behind would upset these counts.
  EXPECT_EQ(lines(s.read("o.txt")).size(), 150u);
  EXPECT_EQ(lines(s.read("c.csv")).size(), 151u);
  EXPECT_EQ(lines(s.read("f.csv")).size(), 4u);
  EXPECT_TRUE(s.read("r.txt").starts_with("1ESTIMATE OF HOME RANGE AREA "));
}

}  // namespace
}  // namespace rbtest
