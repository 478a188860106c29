/*
 * Runs the whole set-up dialogue against typed answers and checks what it leaves behind. SETUP
 * gets a Session on a scripted console with a fixed clock, asks for the files and the printer,
 * shows the settings menu and offers to save the settings. The tests compare the screen, the
 * RUNSET and LOCSET, the report and the saved file. Answers are consumed in order, so each Script
 * must match the questions its own earlier answers bring up.
 */
#include "settings/setup.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "files/session.hpp"
#include "run/types.hpp"
#include "support.hpp"

namespace rb {
namespace {

using test::Screen;
using test::Script;

const char* const kSeeds = "   135  2135";  // from 03-07-26 09:05:00

class Setup : public test::TempDir {
 protected:
  // The base class must run first, because path() needs the directory it creates. The input line
  // follows the default columns: 10 in 11-12, the date in 15-22, 451234 in 28-33 and 51234 in
  // 40-44.
  void SetUp() override {
    test::TempDir::SetUp();
    in = path("in.txt");
    out = path("out.txt");
    rpt = path("rpt.txt");
    test::writeFile(in, "          10  03 07 26     4512341     51234\n");
  }
  // The screen up to and including the first list and its footer.
  Screen opening(std::string_view printer, std::string_view choice) {
    // Builds the part of the screen the tests share. The question for a report file appears just
    // when the printer answer is "N", so the Script needs the extra name in that case.
    Screen e;
    e.rec("1ESTIMATE OF HOME RANGE AREA 03-07-26  09:05:00  ")
        .rec("")
        .ask("0INPUT FILE NAME? ", in)
        .ask("0OUTPUT FILE NAME? ", out)
        .ask("0IS AN ONLINE PRINTER AVAILABLE? (Y = YES) > ", printer);
    if (printer == "N") e.ask("0NAME OF FILE TO RECEIVE \"PRINTED\" OUTPUT? ", rpt);
    e.rec("0THE FOLLOWING DEFAULTS ARE IN EFFECT:").recs(test::defaultList(kSeeds));
    test::menuFooter(e, choice);
    return e;
  }
  // These are raw records as they stand in the report file, still with their carriage control
  // character, whereas Screen turns that character into blank lines.
  std::vector<std::string> header() const {
    return {"1ESTIMATE OF HOME RANGE AREA 03-07-26  09:05:00  ", "0INPUT FILE:  " + test::pad80(in),
            "0OUTPUT FILE: " + test::pad80(out), ""};
  }
  std::string in, out, rpt;
};

// Accepting at once runs with exactly the defaults, whatever the record held before;
// PERIOD and START keep what they hold.
TEST_F(Setup, EnterAtOnceGivesTheDefaults) {
  Script sc{in, out, "N", rpt, "", "N"};
  Session s(sc.con, test::fixedTime);
  RUNSET rs;
  // Every value here differs from the default, so a field that SETUP failed to reset would show up
  // below.
  rs.MINPTS = 99;
  rs.INITSZ = 9;
  rs.INCR = 9;
  rs.NBOOT = 9;
  rs.BYDATE = true;
  rs.PERIOD.fill(4);
  rs.LAYOUT.fill(1);
  rs.FMTTXT = std::string(60, 'x');
  rs.CRIT = 9.0;
  rs.MAXIT = 9;
  rs.USERST = true;
  rs.START = {1.5, 2.5};
  LOCSET set;
  // Left over as if from an earlier run; SETUP must set them back to -999 and false.
  set.NEXTID = 12;
  set.ENDFLG = true;
  SETUP(s, rs, set);

  Screen e = opening("N", "");
  e.rec("0DO YOU WANT TO SAVE THE ABOVE DEFAULTS ON A FILE FOR")
      .ask("   POSSIBLE USE ON ANOTHER RUN? (Y = YES) > ", "N");
  EXPECT_EQ(sc.out.str(), e.str());

  RUNSET def;
  EXPECT_EQ(rs.MINPTS, 10);
  EXPECT_EQ(rs.INITSZ, 3);
  EXPECT_EQ(rs.INCR, 1);
  EXPECT_EQ(rs.NBOOT, 1000);
  EXPECT_FALSE(rs.BYDATE);
  EXPECT_EQ(rs.SEED1, 135);
  EXPECT_EQ(rs.SEED2, 2135);
  EXPECT_EQ(rs.LAYOUT, def.LAYOUT);
  EXPECT_EQ(rs.FMTTXT, "(T11,I2, T15,3(I2,1X), T28,F6.1, T40,F5.1)" + std::string(18, ' '));
  EXPECT_EQ(rs.CRIT, 2.0);
  EXPECT_EQ(rs.MAXIT, 100);
  EXPECT_FALSE(rs.USERST);
  EXPECT_EQ(rs.PERIOD[7], 4);
  EXPECT_EQ(rs.START[1], 2.5);
  EXPECT_EQ(set.NEXTID, -999);
  EXPECT_FALSE(set.ENDFLG);
  EXPECT_TRUE(s.LUIN.isOpen());
  EXPECT_TRUE(s.LUOUT.isOpen());
  EXPECT_EQ(s.INFILE, test::pad80(in));
  EXPECT_EQ(s.OUTFILE, test::pad80(out));

  // Closed first so that the report is complete when it is read.
  ASSERT_TRUE(s.LUPRT.close());
  auto report = header();
  for (const auto& r : test::defaultList(kSeeds)) report.push_back(r);
  EXPECT_EQ(test::readFile(rpt), test::joinLines(report));
}

// Saving at the end: the report file is refused as the defaults file, and the file written
// is the worked example.
TEST_F(Setup, SaveRefusesTheReportAndWritesTheFile) {
  // "x" is neither yes nor no and brings the question up again. The report's name is then refused
  // because that file is in use, and the second name is taken.
  Script sc{in, out, "N", rpt, "", "x", "Y", rpt, path("def.txt")};
  Session s(sc.con, test::fixedTime);
  RUNSET rs;
  LOCSET set;
  SETUP(s, rs, set);
  Screen e = opening("N", "");
  e.rec("0DO YOU WANT TO SAVE THE ABOVE DEFAULTS ON A FILE FOR")
      .ask("   POSSIBLE USE ON ANOTHER RUN? (Y = YES) > ", "x")
      .ask("0PLEASE ANSWER YES (Y) OR NO (N): ", "Y")
      .ask("0SAVED DEFAULTS FILE NAME? ", rpt)
      .rec(
          "0  THAT FILE IS ALREADY IN USE AS THE PRINTED OUTPUT OF THIS RUN; IT CANNOT BE "
          "OVERWRITTEN.")
      .ask("0NEW SAVED DEFAULTS FILE NAME? ", path("def.txt"));
  EXPECT_EQ(sc.out.str(), e.str());
  EXPECT_EQ(s.DEFFILE, test::pad80(path("def.txt")));
  EXPECT_EQ(test::readFile(path("def.txt")),
            test::joinLines({" 10", "  3  1", " 1000", "N", kSeeds,
                             "(T11,I2, T15,3(I2,1X), T28,F6.1, T40,F5.1)" + std::string(18, ' '),
                             " 11 12", " 15 16", " 18 19", " 21 22", " 28 33  1", " 40 44  1",
                             "   2.0", "  100", "N"}));
}

// The output file dialogue does not accept the input file.
TEST_F(Setup, OutputFileMayNotBeTheInputFile) {
  // The second answer offers the input file as output. It is refused, and the third answer goes to
  // the repeated question.
  Script sc{in, in, out, "N", rpt, "", "N"};
  Session s(sc.con, test::fixedTime);
  RUNSET rs;
  LOCSET set;
  SETUP(s, rs, set);
  // The refusal has to come before the file is opened for writing, or the data would be lost.
  EXPECT_EQ(test::readFile(in), "          10  03 07 26     4512341     51234\n");
  EXPECT_NE(sc.out.str().find("\n  THAT FILE IS ALREADY IN USE AS THE INPUT FILE OF THIS RUN; IT "
                              "CANNOT BE OVERWRITTEN.\n\nNEW OUTPUT FILE NAME? " +
                              out + "\n"),
            std::string::npos);
  EXPECT_EQ(s.OUTFILE, test::pad80(out));
}

TEST_F(Setup, AbortAtTheSavedDefaultsDialogueEndsTheProgram) {
  Script sc{in, out, "N", rpt, "R", "\"abort\""};
  Session s(sc.con, test::fixedTime);
  RUNSET rs;
  LOCSET set;
  // Starts at -1, so the 0 checked below must come from the Termination that was caught.
  int status = -1;
  EXPECT_EQ(test::endsWith([&] { SETUP(s, rs, set); }, &status), Termination::Kind::UserAbort);
  EXPECT_EQ(status, 0);
  Screen e = opening("N", "R");
  e.ask("0PREVIOUSLY SAVED DEFAULTS FILE NAME? ", "\"abort\"");
  EXPECT_EQ(sc.out.str(), e.str());
}

// The report reaches the print command with carriage control turned into printer control.
TEST_F(Setup, ReportToThePrinter) {
  const std::string lp = path("lp");
  // Stands in for the print command: it copies its standard input to a file the test can read. It
  // needs the execute permission set on the next line.
  test::writeFile(lp, "#!/bin/sh\ncat > '" + path("printed.txt") + "'\n");
  chmod(lp.c_str(), 0755);
  Script sc{in, out, "Y", "", "n"};
  Session s(sc.con, test::fixedTime);
  // Has to be in place before SETUP, which already writes the heading and the list to the report.
  s.printCommands[0] = lp.c_str();
  RUNSET rs;
  LOCSET set;
  SETUP(s, rs, set);
  Screen e = opening("Y", "");
  e.rec("0DO YOU WANT TO SAVE THE ABOVE DEFAULTS ON A FILE FOR")
      .ask("   POSSIBLE USE ON ANOTHER RUN? (Y = YES) > ", "n");
  EXPECT_EQ(sc.out.str(), e.str());
  ASSERT_TRUE(s.LUPRT.close());
  const std::string printed = test::readFile(path("printed.txt"));
  // The "1" becomes a form feed and each "0" an extra line end before the text. The last of the
  // closing line ends is the empty fourth record of the heading.
  const std::string top =
      "\fESTIMATE OF HOME RANGE AREA 03-07-26  09:05:00  \n\nINPUT FILE:  " + test::pad80(in) +
      "\n\nOUTPUT FILE: " + test::pad80(out) + "\n\n";
  EXPECT_EQ(printed.substr(0, top.size()), top);
  // The blank in position 1 is consumed as control, so the three blanks before "9)" in the list
  // are two on paper.
  EXPECT_NE(printed.find("\n  9) START REGRESSION WITH USER SPECIFIED VALUES? N\n"),
            std::string::npos);
}

}  // namespace
}  // namespace rb
