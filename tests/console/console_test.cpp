/*
 * Drives the console through string streams, so that both the scripted answers and the exact
 * characters written can be checked. The tests go from records and prompts, through the layout of
 * mixed values into records, to the reading of characters, integers, reals and whole lines.
 * Prompts and answers share one output line, so many expectations depend on whether that line is
 * still open. Input that runs out surfaces as a Termination exception.
 */
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "console/term.hpp"

namespace rb {
namespace {

// The streams are declared before con because members are built in that order and con is
// constructed from both.
struct Io {
  explicit Io(const std::string& input, bool echo = true) : in(input), con(in, out, echo) {}
  std::istringstream in;
  std::ostringstream out;
  Console con;
};

// The first character is taken off as the control: 0 and 1 each put an empty line before the text,
// a blank none. A record of one blank and an empty record both give an empty line.
TEST(ConsoleWrite, CarriageControl) {
  Io io("");
  io.con.put("0TEXT");
  io.con.put(" PLAIN");
  io.con.put("1PAGE");
  io.con.put(" ");
  io.con.put("");
  EXPECT_EQ(io.out.str(), "\nTEXT\nPLAIN\n\nPAGE\n\n\n");
}

TEST(ConsoleWrite, PromptKeepsTheLineOpenAndEchoesScriptedAnswers) {
  Io io("abc\n");
  io.con.prompt("0NAME? ");
  EXPECT_EQ(io.out.str(), "\nNAME? ");
  EXPECT_EQ(io.con.line(), "abc");
  io.con.put(" NEXT");
  EXPECT_EQ(io.out.str(), "\nNAME? abc\nNEXT\n");
}

// Without echo neither the answer nor a line end is written, so the next record follows directly
// on the prompt.
TEST(ConsoleWrite, TerminalInputIsNotEchoed) {
  Io io("abc\n", false);
  io.con.prompt(" Q? ");
  io.con.line();
  io.con.put(" NEXT");
  EXPECT_EQ(io.out.str(), "Q? NEXT\n");
}

// Here no answer is read, so put itself has to end the open line first.
TEST(ConsoleWrite, PromptNotAnsweredIsClosedBeforeTheNextRecord) {
  Io io("");
  io.con.prompt(" Q? ");
  io.con.put(" NEXT");
  EXPECT_EQ(io.out.str(), "Q? \nNEXT\n");
}

TEST(FreeFormat, ItemsAndWrapping) {
  EXPECT_EQ(freeFormat({"TEXT", 5}), std::vector<std::string>{" TEXT          5"});
  EXPECT_EQ(freeFormat({"S =", -12, ", N =", 3}),
            std::vector<std::string>{" S =        -12, N =          3"});
  // An integer is never split: 75 + 11 characters exceed 79, so the 7 moves whole to a second
  // record. A text longer than a record is cut instead, 100 into 79 and 21.
  std::string t75(75, 'a');
  EXPECT_EQ(freeFormat({t75, 7}), (std::vector<std::string>{" " + t75, "           7"}));
  std::string t100(100, 'b');
  EXPECT_EQ(freeFormat({t100}),
            (std::vector<std::string>{" " + std::string(79, 'b'), " " + std::string(21, 'b')}));
  auto r = freeFormat({1.5});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].size(), 25u);
}

// The edges of the 79 characters after the carriage-control blank.
TEST(FreeFormat, ExactlyFullRecordsStayOneRecord) {
  struct Case {
    std::size_t text;  // characters of a text before an integer (11 characters)
    std::size_t records;
  };
  // 68 + 11 = 79 just fits; one character more pushes the integer to a second record.
  for (Case c : {Case{68, 1}, {69, 2}, {79, 2}}) {
    const std::string t(c.text, 'x');
    const auto r = freeFormat({t, 42});
    EXPECT_EQ(r.size(), c.records) << c.text;
    for (const auto& rec : r) EXPECT_LE(rec.size(), 80u);
  }
  EXPECT_EQ(freeFormat({std::string(68, 'x'), 42}),
            std::vector<std::string>{" " + std::string(68, 'x') + "         42"});
  EXPECT_EQ(freeFormat({std::string(79, 'y')}),
            std::vector<std::string>{" " + std::string(79, 'y')});
  // an integer first, then a text that fills the rest exactly
  EXPECT_EQ(freeFormat({7, std::string(68, 'z')}),
            std::vector<std::string>{"           7" + std::string(68, 'z')});
}

// Leading blanks are not skipped: "  x" answers blank, just as an empty line does.
TEST(ConsoleRead, AnswerCharacter) {
  Io io("Yes\n\n  x\n");
  EXPECT_EQ(io.con.answer(), 'Y');
  EXPECT_EQ(io.con.answer(), ' ');
  EXPECT_EQ(io.con.answer(), ' ');
}

TEST(ConsoleRead, TwoIntegersInEverySpelling) {
  // Values may be spread over lines, and empty lines are passed over until both are found; the
  // surplus 13 is ignored.
  for (const char* in : {"11 12\n", "11,12\n", "11\n12\n", "\n  \n11 , 12\n", "\t11\t12 13\n"}) {
    Io io(in);
    int v[2] = {0, 0};
    io.con.ints(v);
    EXPECT_EQ(v[0], 11) << in;
    EXPECT_EQ(v[1], 12) << in;
  }
}

TEST(ConsoleRead, LeftOverValuesOfALineAreDropped) {
  Io io("1 2 3\n4\n");
  EXPECT_EQ(io.con.int1(), 1);
  EXPECT_EQ(io.con.int1(), 4);
}

TEST(ConsoleRead, NonNumericAnswerIsRefusedAndReadAgain) {
  // The whole item must be an integer in range: 12x is not read as 12, nor 1.5 cut to 1.
  for (const char* bad : {"abc", "12x", "1.5", "99999999999", "- 3"}) {
    Io io(std::string(bad) + "\n7\n");
    EXPECT_EQ(io.con.int1(), 7) << bad;
    EXPECT_NE(io.out.str().find(std::string(bad) + "\nINVALID NUMBER, PLEASE REENTER\n"),
              std::string::npos)
        << io.out.str();
  }
}

// After a refusal reading restarts at the first value; keeping the 5 would give 5 and 8.
TEST(ConsoleRead, RefusedSecondValueDiscardsTheFirst) {
  Io io("5 x\n8 9\n");
  int v[2] = {-1, -1};
  io.con.ints(v);
  EXPECT_EQ(v[0], 8);
  EXPECT_EQ(v[1], 9);
}

TEST(ConsoleRead, Reals) {
  struct C {
    const char* in;
    // D is accepted as an exponent letter, so 1.5D2 is 150. Where a second line follows, the first
    // is refused (not a number, too large or malformed) and the second supplies the value.
    double want;
  } cases[] = {{"2\n", 2.0},       {"1.96\n", 1.96}, {"-.5\n", -0.5},   {"1.5D2\n", 150.0},
               {"1e-3\n", 0.001},  {"+4.\n", 4.0},   {"nan\n3\n", 3.0}, {"1e999\n2\n", 2.0},
               {"1..2\n5\n", 5.0}, {"e5\n6\n", 6.0}};
  for (const auto& c : cases) {
    Io io(c.in);
    EXPECT_DOUBLE_EQ(io.con.real1(), c.want) << c.in;
  }
}

TEST(ConsoleRead, EndOfInputEndsTheRunAbnormally) {
  Io io("1\n");
  io.con.int1();
  io.con.prompt("0MORE? ");
  try {
    io.con.int1();
    FAIL() << "no termination";
  } catch (const Termination& t) {
    EXPECT_EQ(t.kind, Termination::Kind::Abnormal);
    EXPECT_NE(t.status, 0);
  }
  // The open prompt line is ended before the message, hence the line end right after "MORE? ".
  EXPECT_NE(io.out.str().find("MORE? \nEND OF CONSOLE INPUT\n\n\n\nABNORMAL TERMINATION.\n"),
            std::string::npos)
      << io.out.str();
}

// A line longer than an answer ever needs keeps its first characters; the rest is read past
// (and never held), and the next line is read as usual.
TEST(ConsoleRead, OverlongLineKeepsABoundedPrefix) {
  const std::size_t n = Console::kAnswerKeep;
  Io io(std::string(n, 'a') + std::string(3 * n, 'b') + "\nnext\n" + std::string(n + 1, 'c'),
        false);
  EXPECT_EQ(io.con.line(), std::string(n, 'a'));
  EXPECT_EQ(io.con.line(), "next");
  EXPECT_EQ(io.con.line(), std::string(n, 'c'));  // a last line without its line end
  EXPECT_THROW(io.con.line(), Termination);
}

// NUL bytes count as ordinary characters: the megabyte is one unended line, cut to the kept
// length, and the next read finds the end.
TEST(ConsoleRead, NulBytesWithoutALineEndEndTheInput) {
  Io io(std::string(1 << 20, '\0'), false);
  EXPECT_EQ(io.con.line().size(), Console::kAnswerKeep);
  EXPECT_THROW(io.con.line(), Termination);
}

TEST(ConsoleRead, CarriageReturnOfACrLfLineIsDropped) {
  Io io("abc\r\n");
  EXPECT_EQ(io.con.line(), "abc");
}

}  // namespace
}  // namespace rb
