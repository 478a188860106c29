/*
 * Drives the column questions with scripted answers and compares the whole console text, so the
 * wording, the order of the prompts and the echoed answers are all fixed by one string. The
 * dialogue must turn the answers into two results in the RUNSET that agree, the LAYOUT numbers and
 * the FMTTXT text. The pair reader GETPAR and the pair-with-digits reader GETSET are then tried
 * alone, where a refused answer is followed by a good one that must replace it.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "console/term.hpp"
#include "input/fmttxt.hpp"
#include "run/types.hpp"
#include "support.hpp"

namespace rb {
namespace {

using test::Io;

// What the console shows of each record (carriage control acted upon), with the
// scripted answers echoed after their prompts.
const std::string kIntro =
    "\nINPUT FORMAT:  ENTER THE BEGINNING AND ENDING COLUMN NUMBERS   (SPACE BETWEEN THEM)\n";
const std::string kDigits =
    "\n   NUMBER OF DIGITS RIGHT OF IMPLIED DECIMAL POINT?\n"
    "   (IF THE DECIMAL IS ALREADY ENTERED IN EACH VALUE\n"
    "   OR IF THERE IS NO NEED FOR AN IMPLIED DECIMAL,    ENTER 0) > ";
// The pair message answers a refused pair at once; the set message comes after the digits were
// asked, and covers the pair and the digits together.
const std::string kBadPair = "INVALID PAIR OF COLUMN NUMBERS. PLEASE REENTER\n";
const std::string kBadSet = "INVALID SET OF COLUMN NUMBERS. PLEASE REENTER\n";

TEST(ColumnDialogue, AsksAllSixFieldsAndRebuildsTheText) {
  Io io("1 3\n5 6\n7,8\n9\n9\n20 28\n0\n30 38\n9\n");
  RUNSET rs;
  columnDialogue(io.con, rs);
  EXPECT_EQ(io.out.str(), kIntro + "\n ANIMAL ID NUMBER? > 1 3\n" + " MONTH? > 5 6\n" +
                              " DAY? > 7,8\n" + " YEAR? > 9\n9\n" + "\n UTM N? > 20 28\n" +
                              kDigits + "0\n" + "\n UTM E? > 30 38\n" + kDigits + "9\n");
  // LAYOUT holds begin and end for four whole-number fields, then begin, end and digits for north
  // and east: 4 x 2 + 2 x 3 = 14. Widths in the text are end - begin + 1, so 20 to 28 gives F9.0.
  EXPECT_EQ(rs.LAYOUT, (std::array<int, 14>{1, 3, 5, 6, 7, 8, 9, 9, 20, 28, 0, 30, 38, 9}));
  EXPECT_EQ(rs.FMTTXT, "(T 1,I3,T 5,I2,T 7,I2,T 9,I1,T20,F9.0,T30,F9.9)" + std::string(13, ' '));
}

TEST(ColumnDialogue, RefusedAnswersAreAskedAgainWithoutThePrompt) {
  Io io(
      "12 11\n0 5\n\nabc\n11 12\n"  // ID: descending, begin 0, blank line, not a number
      "15 16\n18 19\n21 22\n"
      "28 33\n7\n28 33\n6\n"  // north: 7 digits in 6 columns, then 6
      "40 44\n1\n");
  RUNSET rs;
  // Old text of full length shows that the new one replaces all 60 characters, its trailing blanks
  // included.
  rs.FMTTXT = std::string(60, 'x');
  columnDialogue(io.con, rs);
  EXPECT_EQ(io.out.str(), kIntro + "\n ANIMAL ID NUMBER? > 12 11\n" + kBadPair + "0 5\n" +
                              kBadPair + "\nabc\nINVALID NUMBER, PLEASE REENTER\n11 12\n" +
                              " MONTH? > 15 16\n DAY? > 18 19\n YEAR? > 21 22\n" +
                              "\n UTM N? > 28 33\n" + kDigits + "7\n" + kBadSet + "28 33\n" +
                              kDigits + "6\n" + "\n UTM E? > 40 44\n" + kDigits + "1\n");
  EXPECT_EQ(rs.LAYOUT, (std::array<int, 14>{11, 12, 15, 16, 18, 19, 21, 22, 28, 33, 6, 40, 44, 1}));
  EXPECT_EQ(rs.FMTTXT, "(T11,I2,T15,I2,T18,I2,T21,I2,T28,F6.6,T40,F5.1)" + std::string(13, ' '));
}

TEST(ColumnDialogue, SettingsAreUnchangedWhenTheDialogueIsCutShort) {
  // Input runs out at the day question, after two good answers. Nothing may reach the RUNSET until
  // the last field is answered.
  Io io("11 12\n15 16\n");
  RUNSET rs;
  const RUNSET before;
  try {
    columnDialogue(io.con, rs);
    FAIL() << "the dialogue returned without answers";
  } catch (const Termination& t) {
    EXPECT_EQ(t.kind, Termination::Kind::Abnormal);
  }
  EXPECT_EQ(rs.LAYOUT, before.LAYOUT);
  EXPECT_EQ(rs.FMTTXT, before.FMTTXT);
}

TEST(Getpar, ChecksOfThePair) {
  struct Case {
    const char* answer;
    bool accepted;
  };
  // A pair needs a begin of at least 1, an end not before it, at most 9 columns and no column past
  // 99: 1 9 passes, 1 10 is ten wide.
  const Case cases[] = {
      {"11 12", true}, {"12 11", false}, {"0 5", false},     {"-3 2", false},
      {"7 7", true},   {"99 99", true},  {"100 101", false}, {"1 9", true},
      {"1 10", false}, {"91 99", true},  {"95 104", false},
  };
  for (const Case& c : cases) {
    Io io(std::string(c.answer) + "\n1 2\n");
    int b = -7, e = -7;
    GETPAR(io.con, b, e);
    if (c.accepted) {
      EXPECT_EQ(io.out.str(), std::string(c.answer) + "\n") << c.answer;
      EXPECT_EQ(std::to_string(b) + " " + std::to_string(e), c.answer);
    } else {
      EXPECT_EQ(io.out.str(), std::string(c.answer) + "\n" + kBadPair + "1 2\n") << c.answer;
      EXPECT_EQ(b, 1);
      EXPECT_EQ(e, 2);
    }
  }
}

TEST(Getset, ChecksOfTheColumnsAndDigits) {
  struct Case {
    const char* pair;
    const char* digits;
    bool accepted;
  };
  // Digits run from 0 to the field's width, so columns 28 to 33 take 6 but not 7. A bad pair such
  // as 33 28 is still asked for its digits before the set is refused.
  const Case cases[] = {
      {"28 33", "6", true},   {"28 33", "7", false}, {"28 33", "0", true}, {"33 28", "1", false},
      {"0 4", "1", false},    {"1 9", "9", true},    {"1 10", "1", false}, {"100 104", "1", false},
      {"28 33", "-1", false}, {"1 9", "10", false},
  };
  for (const Case& c : cases) {
    Io io(std::string(c.pair) + "\n" + c.digits + "\n1 2\n0\n");
    int b = -7, e = -7, d = -7;
    GETSET(io.con, b, e, d);
    std::string want = std::string(c.pair) + "\n" + kDigits + c.digits + "\n";
    if (!c.accepted) want += kBadSet + "1 2\n" + kDigits + "0\n";
    EXPECT_EQ(io.out.str(), want) << c.pair << " / " << c.digits;
    if (c.accepted) {
      EXPECT_EQ(std::to_string(b) + " " + std::to_string(e), c.pair);
      EXPECT_EQ(std::to_string(d), c.digits);
    } else {
      EXPECT_EQ(b, 1);
      EXPECT_EQ(e, 2);
      EXPECT_EQ(d, 0);
    }
  }
}

}  // namespace
}  // namespace rb
