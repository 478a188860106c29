/*
 * Checks the settings list, the dialogue behind each numbered menu item, and the menu loop that
 * joins them. An item test scripts refused and accepted answers, calls menuItem on a RUNSET and
 * compares both the complete screen and the stored fields. List tests fill a RUNSET directly and
 * look at the records settingsList returns, whose positions shift when optional lines appear. The
 * final test runs MENU, which shows the list, takes a choice and shows the list again until the
 * settings are accepted.
 */
#include "settings/menu.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "common/text.hpp"
#include "run/types.hpp"
#include "support.hpp"

namespace rb {
namespace {

using test::Screen;
using test::Script;

// Only the seeds are set, so the other fields show the defaults of RUNSET. In the list the seeds
// take six columns apiece, which gives "   135  2135".
RUNSET defaultsWithSeeds() {
  RUNSET rs;
  rs.SEED1 = 135;
  rs.SEED2 = 2135;
  return rs;
}

TEST(SettingsList, DefaultsRecordByRecord) {
  EXPECT_EQ(settingsList(defaultsWithSeeds()), test::defaultList("   135  2135"));
}

TEST(SettingsList, PeriodsStartValuesAndOverflowingFields) {
  RUNSET rs = defaultsWithSeeds();
  rs.BYDATE = true;
  // One period for each month, January first. The list deals them out over two lines, odd months
  // on the first and even months on the second, so May, the fifth value, appears as 2/MAY on the
  // first.
  rs.PERIOD = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  // Six digits do not fit the list's five columns, so the field is filled with asterisks instead
  // of a shortened number.
  rs.NBOOT = 100000;
  rs.CRIT = 0.001;
  rs.USERST = true;
  // The two values show both forms of the field: 150.5 is printed plainly, with blanks where an
  // exponent would stand, while 0.0234 is below 0.1 and turns into .234000E-01.
  rs.START = {150.5, 0.0234};
  const auto l = settingsList(rs);
  // Computing by date adds two period lines after item 4, and user start values add two at the
  // end. Item 7 therefore stands at index 19 here, but at 17 when BYDATE is off.
  ASSERT_EQ(l.size(), 24u);
  EXPECT_EQ(l[7], "   3) NUMBER OF BOOTSTRAP SAMPLES TO BE DRAWN:*****");
  EXPECT_EQ(l[8], "   4) ESTIMATE COMPUTED BY DATE: YES");
  EXPECT_EQ(l[9], "         PERIOD/MONTH:  1/JAN   1/MAR   2/MAY   3/JUL   3/SEP   4/NOV  ");
  EXPECT_EQ(l[10], std::string(23, ' ') + " 1/FEB   2/APR   2/JUN   3/AUG   4/OCT   4/DEC  ");
  EXPECT_EQ(l[19], "   7) \"CRITICAL VALUE\" FOR COMPUTING CONFIDENCE INTERVAL:   .001");
  EXPECT_EQ(l[21], "   9) START REGRESSION WITH USER SPECIFIED VALUES? Y");
  EXPECT_EQ(l[22], "           SPECIFIED VALUE, PARAMETER 1:   150.500    ");
  EXPECT_EQ(l[23], "           SPECIFIED VALUE, PARAMETER 2:   .234000E-01");
}

// Each item dialogue with refused and accepted answers, against the screen the user sees.
TEST(MenuItem, MinimumRefusesOutside3To500) {
  // 2 and 501 lie just outside the range and 500 is its upper edge; the lower edge, 3, is tried at
  // the end.
  Script sc{"2", "501", "500"};
  RUNSET rs;
  menuItem(sc.con, rs, 1);
  Screen e;
  // After a refusal both lines of the prompt are printed again. The refused number is set
  // right-justified in five columns.
  for (auto [typed, shown] : {std::pair{"2", "    2"}, {"501", "  501"}}) {
    e.rec("0ENTER THE MINIMUM NUMBER OF LOCATIONS FOR INCLUSION,")
        .ask("  3 <= MINIMUM <= 500 >", typed)
        .rec("")
        .rec(std::string(" ") + shown + " IS NOT A VALID ENTRY.");
  }
  e.rec("0ENTER THE MINIMUM NUMBER OF LOCATIONS FOR INCLUSION,")
      .ask("  3 <= MINIMUM <= 500 >", "500");
  EXPECT_EQ(sc.out.str(), e.str());
  EXPECT_EQ(rs.MINPTS, 500);

  Script low{"3"};
  menuItem(low.con, rs, 1);
  EXPECT_EQ(rs.MINPTS, 3);
}

TEST(MenuItem, SizesAskOnlyTheRefusedValueAgain) {
  // The first three answers go to the initial size and the last three to the increment. Once 4 is
  // accepted, a refused increment does not lead back to the first question. An initial size of 2
  // has a message of its own, while 1000 gets the general one.
  Script sc{"2", "1000", "4", "0", "1000", "2"};
  RUNSET rs;
  menuItem(sc.con, rs, 2);
  const char* init = "0ENTER THE INITIAL SAMPLE SIZE TO DRAW >";
  const char* incr = "0ENTER THE INCREMENT OF SAMPLE SIZE BETWEEN DRAWS >";
  Screen e;
  e.ask(init, "2").rec("").rec(" THE INITIAL SAMPLE SIZE MUST BE 3 OR MORE");
  e.ask(init, "1000").rec("").rec("  1000 IS NOT A VALID ENTRY.");
  e.ask(init, "4");
  e.ask(incr, "0").rec("").rec("     0 IS NOT A VALID ENTRY.");
  e.ask(incr, "1000").rec("").rec("  1000 IS NOT A VALID ENTRY.");
  e.ask(incr, "2");
  EXPECT_EQ(sc.out.str(), e.str());
  EXPECT_EQ(rs.INITSZ, 4);
  EXPECT_EQ(rs.INCR, 2);
}

TEST(MenuItem, SamplesRefusedOutside1To2000InSixColumns) {
  // 2001 is just past the upper limit and 2000 is on it. 100000 is there for the width: the
  // message has six columns for the number and shows it in full, where the list would show
  // asterisks.
  Script sc{"0", "100000", "2001", "2000"};
  RUNSET rs;
  menuItem(sc.con, rs, 3);
  const char* p = "0ENTER THE NUMBER OF BOOTSTRAP SAMPLES TO BE DRAWN > ";
  Screen e;
  e.ask(p, "0").rec("").rec("      0 IS NOT A VALID ENTRY.");
  e.ask(p, "100000").rec("").rec(" 100000 IS NOT A VALID ENTRY.");
  e.ask(p, "2001").rec("").rec("   2001 IS NOT A VALID ENTRY.");
  e.ask(p, "2000");
  EXPECT_EQ(sc.out.str(), e.str());
  EXPECT_EQ(rs.NBOOT, 2000);
}

TEST(MenuItem, ByDateAsksAllTwelveMonthsAndKeepsThemWhenTurnedOff) {
  // Y, then thirteen answers for twelve months, since the 13 given for February is refused and
  // followed by a 1.
  Script sc{"Y", "1", "13", "1", "1", "2", "2", "2", "3", "3", "3", "4", "4", "4"};
  RUNSET rs;
  menuItem(sc.con, rs, 4);
  Screen e;
  e.ask("0IS THE ESTIMATE TO BE COMPUTED BY DATE? (Y = YES) > ", "Y");
  const char* months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const char* periods[] = {"1", "1", "1", "2", "2", "2", "3", "3", "3", "4", "4", "4"};
  for (int m = 0; m < 12; ++m) {
    const std::string p = std::string("    PLEASE ENTER PERIOD FOR ") + months[m] + " (1-12) > ";
    if (m == 1) {  // 13 is refused; the month is read again without its name
      e.ask(p, "13").ask("0PLEASE ENTER A NUMBER BETWEEN 1 AND 12 > ", periods[m]);
    } else {
      e.ask(p, periods[m]);
    }
  }
  EXPECT_EQ(sc.out.str(), e.str());
  EXPECT_TRUE(rs.BYDATE);
  const std::array<int, 12> want{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  EXPECT_EQ(rs.PERIOD, want);

  // An answer other than yes or no is asked again without the question.
  Script off{"X", "n"};
  // The same RUNSET is used again, so that the periods entered above can be seen to survive the n.
  menuItem(off.con, rs, 4);
  EXPECT_EQ(off.out.str(), Screen()
                               .ask("0IS THE ESTIMATE TO BE COMPUTED BY DATE? (Y = YES) > ", "X")
                               .ask("0PLEASE ANSWER YES (Y) OR NO (N): ", "n")
                               .str());
  EXPECT_FALSE(rs.BYDATE);
  // Turning the option off clears only the flag; the list leaves the periods out, but they are
  // still stored.
  EXPECT_EQ(rs.PERIOD, want);
  EXPECT_EQ(settingsList(rs)[8], "   4) ESTIMATE COMPUTED BY DATE: NO");

  // Turned on again, every month is asked again.
  Script on{"y", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5", "5", "12"};
  menuItem(on.con, rs, 4);
  EXPECT_EQ(rs.PERIOD[0], 5);
  EXPECT_EQ(rs.PERIOD[11], 12);
}

TEST(MenuItem, SeedsRefusedOutside1To32767) {
  // Both seeds are checked before the pair is asked for again: "0 5" gives one message, "40000 -1"
  // gives two in the order typed. "32767" alone is not an error; the second seed is read from the
  // next line without a new prompt.
  Script sc{"0 5", "40000 -1", "32767", "1"};
  RUNSET rs;
  // Starting seeds that differ from the expected ones, so a dialogue that stored nothing would be
  // noticed.
  rs.SEED1 = 7;
  rs.SEED2 = 8;
  menuItem(sc.con, rs, 5);
  const char* head = "0ENTER TWO RANDOM NUMBER GENERATOR SEEDS BETWEEN 1 AND 32767 INCLUSIVE";
  const char* p = "   (SPACE BETWEEN THEM) > ";
  Screen e;
  e.rec(head).ask(p, "0 5").rec("").rec("      0 IS NOT A VALID ENTRY.");
  e.rec(head)
      .ask(p, "40000 -1")
      .rec("")
      .rec("  40000 IS NOT A VALID ENTRY.")
      .rec("     -1 IS NOT A VALID ENTRY.");
  e.rec(head).ask(p, "32767").line("1");
  EXPECT_EQ(sc.out.str(), e.str());
  EXPECT_EQ(rs.SEED1, 32767);
  EXPECT_EQ(rs.SEED2, 1);
}

TEST(MenuItem, CriticalValueMustBePositiveAndFitItsSixColumns) {
  // Three rules apply in turn: above 0, below 9999.95, and exact within six columns. 9999.95 is
  // the limit because with one decimal it rounds to 10000.0, seven characters. 9999.94 is in range
  // but needs seven characters, and so does 1.5E-6, written .15E-05. 1.96 passes all three.
  Script sc{"0", "-1", "10000", "9999.95", "9999.94", "1.5E-6", "1.96"};
  RUNSET rs;
  menuItem(sc.con, rs, 7);
  const char* p = "0ENTER \"CRITICAL VALUE\" FOR COMPUTING CONFIDENCE INTERVAL: ";
  const char* digits = " INVALID \"CRITICAL VALUE.\"  MORE DIGITS THAN ITS 6 COLUMNS CAN SHOW";
  Screen e;
  e.ask(p, "0").rec(" INVALID \"CRITICAL VALUE.\"  MUST BE > 0");
  e.ask(p, "-1").rec(" INVALID \"CRITICAL VALUE.\"  MUST BE > 0");
  e.ask(p, "10000").rec(" INVALID \"CRITICAL VALUE.\"  MUST BE < 9999.95");
  e.ask(p, "9999.95").rec(" INVALID \"CRITICAL VALUE.\"  MUST BE < 9999.95");
  e.ask(p, "9999.94").rec(digits);
  e.ask(p, "1.5E-6").rec(digits);
  e.ask(p, "1.96");
  EXPECT_EQ(sc.out.str(), e.str());
  EXPECT_EQ(rs.CRIT, 1.96);
}

// The list shows the value with the decimals it needs: the value in effect is the one shown.
TEST(SettingsList, CriticalValueWithTheDecimalsItNeeds) {
  struct Case {
    double crit;
    const char* shown;
  };
  // The decimals vary with the value, within six columns: 2 keeps one decimal, 0.001 drops its
  // leading zero, 0.000001 becomes .1E-05, and 9999.9 fills the field completely.
  for (Case c : {Case{2.0, "   2.0"},
                 {1.96, "  1.96"},
                 {0.001, "  .001"},
                 {0.000001, ".1E-05"},
                 {9999.9, "9999.9"}}) {
    RUNSET rs;
    rs.CRIT = c.crit;
    EXPECT_EQ(
        settingsList(rs)[17],
        std::string("   7) \"CRITICAL VALUE\" FOR COMPUTING CONFIDENCE INTERVAL: ") + c.shown);
  }
}

TEST(MenuItem, IterationsMustExceedOne) {
  // 1 is just below the lowest accepted value, 2, and 100000 is just above the highest, 99999.
  // Both refusals have their own wording and repeat the same prompt.
  Script sc{"1", "100000", "2"};
  RUNSET rs;
  menuItem(sc.con, rs, 8);
  const char* p = "0ENTER MAXIMUM NUMBER OF REGRESSION ITERATIONS FOR CONVERGENCE: ";
  Screen e;
  e.ask(p, "1").rec(" INVALID MAXIMUM, MUST BE > 1");
  e.ask(p, "100000").rec(" INVALID MAXIMUM, MUST BE 99999 OR LESS");
  e.ask(p, "2");
  EXPECT_EQ(sc.out.str(), e.str());
  EXPECT_EQ(rs.MAXIT, 2);
}

TEST(MenuItem, StartValuesOnYesOnly) {
  // The question mark counts as neither yes nor no, so only the short question follows; the two
  // values are asked for after the Y.
  Script sc{"?", "Y", "123.4567", "0.0234"};
  RUNSET rs;
  menuItem(sc.con, rs, 9);
  Screen e;
  e.ask("0START REGRESSION WITH USER SPECIFIED VALUES? (Y = YES): ", "?")
      .ask("0PLEASE ANSWER YES (Y) OR NO (N): ", "Y")
      .ask("0ENTER SPECIED VALUE FOR PARAMETER 1: ", "123.4567")
      .ask("0ENTER SPECIED VALUE FOR PARAMETER 2: ", "0.0234");
  EXPECT_EQ(sc.out.str(), e.str());
  EXPECT_TRUE(rs.USERST);
  EXPECT_DOUBLE_EQ(rs.START[0], 123.4567);
  EXPECT_DOUBLE_EQ(rs.START[1], 0.0234);

  // The whole word is accepted as a no, and no values are asked for.
  Script no{"no"};
  menuItem(no.con, rs, 9);
  EXPECT_FALSE(rs.USERST);
  EXPECT_DOUBLE_EQ(rs.START[0], 123.4567);  // kept for a later yes
}

// Start values from which the fit cannot start are refused with a one-line reason, and the
// item is asked again from its question.
TEST(MenuItem, StartValuesThatCannotStartAFitAreRefused) {
  const char* q = "0START REGRESSION WITH USER SPECIFIED VALUES? (Y = YES): ";
  const char* p1 = "0ENTER SPECIED VALUE FOR PARAMETER 1: ";
  const char* p2 = "0ENTER SPECIED VALUE FOR PARAMETER 2: ";
  // The curve level from a sample size on: which one, and what to enter instead.
  const auto level = [](const std::string& a, const std::string& b, int n) {
    return " INVALID START VALUES: WITH A = " + a + " AND B = " + b +
           " THE CURVE IS LEVEL FROM SAMPLE\n SIZE " + std::to_string(n) +
           " ON (THE FIT CANNOT MOVE B FROM THERE); ENTER A SMALLER PARAMETER 2\n OR A LARGER "
           "PARAMETER 1.";
  };
  // The two answers as typed and the complete refusal. Messages show the number as read, not the
  // typed text: 1E300 comes back as 1E+300.
  struct Case {
    const char* a;
    const char* b;
    std::string why;
  };
  // The sign of each value is tested first, then the curve they give together. With B = 1E-300,
  // e^(-B n) rounds to exactly 1, so the curve stays at 0; with B = 1E300 it is 0 and the curve is
  // level from size 1. Squaring A also has to stay within a double: 1E-200 squared would be
  // 1E-400, too small, and 1E200 squared 1E400, too large.
  const Case cases[] = {
      {"0", "0.1", " INVALID START VALUE, PARAMETER 1 MUST BE > 0"},
      {"-5", "0.1", " INVALID START VALUE, PARAMETER 1 MUST BE > 0"},
      {"100", "0", " INVALID START VALUE, PARAMETER 2 MUST BE > 0"},
      {"100", "-0.1", " INVALID START VALUE, PARAMETER 2 MUST BE > 0"},
      {"100", "1E300", level("100", "1E+300", 1)},  // e^(-B n) is 0 at every n
      // 1 - e^(-B n) is 0 at every n
      {"100", "1E-300",
       " INVALID START VALUES: WITH B = 1E-300 THE CURVE IS FLAT AT SAMPLE SIZE 1\n (IT HARDLY "
       "RISES FROM 0, THE FIT CANNOT MOVE A); ENTER A LARGER PARAMETER 2."},
      {"100", "2", level("100", "2", 183)},          // e^(-2 n) underflows before n = 500
      {"1000", "1", level("1000", "1", 368)},        // e^(-n) does
      {"1E-200", "0.1", level("1E-200", "0.1", 1)},  // its squares underflow
      {"1E200", "0.1",                               // its squares overflow
       " INVALID START VALUES: PARAMETER 1 = 1E+200 IS TOO LARGE FOR THE FIT'S SUMS OF\n "
       "SQUARES; ENTER A SMALLER PARAMETER 1."},
  };
  for (const Case& c : cases) {
    // The N answers the question that comes again after the refusal; without it the item would
    // still be waiting for input.
    Script sc{"Y", c.a, c.b, "N"};
    RUNSET rs;
    // Recognisable old values: a refused pair must leave them untouched, so the answers may not be
    // stored before they have been checked.
    rs.START = {7.0, 8.0};
    menuItem(sc.con, rs, 9);
    Screen e;
    e.ask(q, "Y").ask(p1, c.a).ask(p2, c.b);
    for (const auto& l : rbtest::lines(c.why)) e.rec(l);
    e.ask(q, "N");
    EXPECT_EQ(sc.out.str(), e.str()) << c.a << " " << c.b;
    EXPECT_FALSE(rs.USERST);
    EXPECT_EQ(rs.START, (std::array<double, 2>{7.0, 8.0}));
  }
  // the edges of what a fit of areas can start from
  for (auto [a, b] : {std::pair{"1E-100", "1E-15"}, {"1E100", "1"}, {"100", "0.7"}}) {
    Script sc{"Y", a, b};
    RUNSET rs;
    menuItem(sc.con, rs, 9);
    EXPECT_TRUE(rs.USERST) << a << " " << b;
    EXPECT_EQ(rs.START[1], std::strtod(b, nullptr));
  }
}

TEST(MenuItem, ColumnsRebuildTheFormatText) {
  // Six fields, given as first and last column; the last two are also asked for their decimals.
  // The width is last - first + 1, so "28 33" with 1 becomes T28,F6.1 and "40 44" with 1 becomes
  // T40,F5.1.
  Script sc{"11 12", "15 16", "18 19", "21 22", "28 33", "1", "40 44", "1"};
  RUNSET rs;
  menuItem(sc.con, rs, 6);
  // The format itself has 47 characters, and 13 blanks fill the text up to 60.
  EXPECT_EQ(rs.FMTTXT, "(T11,I2,T15,I2,T18,I2,T21,I2,T28,F6.1,T40,F5.1)" + std::string(13, ' '));
}

// The choice prompt is judged by the first character alone: "y" is no choice, "10" chooses
// item 1, and a line that begins with a blank accepts.
TEST(Menu, ChoicesByFirstCharacter) {
  // The 7 is not a menu choice but the answer to item 1, which "10" has opened.
  Script sc{"y", "10", "7", " anything"};
  RUNSET rs = defaultsWithSeeds();
  std::string deffile(80, ' ');
  MENU(sc.con, rs, deffile);
  Screen e;
  e.recs(test::defaultList("   135  2135"));
  test::menuFooter(e, "y").rec("0INVALID RESPONSE.  ENTER 1-9, R, SPACE, OR ENTER");
  // The list is shown again even after an invalid choice, still unchanged.
  e.recs(test::defaultList("   135  2135"));
  test::menuFooter(e, "10")
      .rec("0ENTER THE MINIMUM NUMBER OF LOCATIONS FOR INCLUSION,")
      .ask("  3 <= MINIMUM <= 500 >", "7");
  auto l = test::defaultList("   135  2135");
  // The third list already carries the new minimum, so it is built from the current settings on
  // every pass.
  l[4] = "0  1) MINIMUM SAMPLE SIZE (NUMBER OF LOCATIONS) FOR INCLUSION:  7";
  e.recs(l);
  test::menuFooter(e, " anything");
  EXPECT_EQ(sc.out.str(), e.str());
  EXPECT_EQ(rs.MINPTS, 7);
}

}  // namespace
}  // namespace rb
