/*
 * Follows the description of an input record from column numbers to decoded values. buildFmttxt
 * turns a layout of 14 numbers into a format text, parseFormat turns a text into six placed
 * fields, and decodeRecord uses those fields to read an ID, a date and two coordinates from a
 * line. The helpers parsed() and decode() wrap the last two steps, and place() sets up lines from
 * pairs of column and text. Refused texts and records must leave the caller's variables alone, so
 * these are filled beforehand with values that would reveal a change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "input/fmttxt.hpp"
#include "run/types.hpp"
#include "support.hpp"

namespace rb {
namespace {

using test::place;

const std::string kDefault = std::string(DEFAULT_FMTTXT) + std::string(18, ' ');
// Begin and end of the four integer fields, then begin, end and digits of north and east. The
// entries 28, 33, 1 become T28,F6.1, because 33 - 28 + 1 is 6.
const std::array<int, 14> kDefaultLayout{11, 12, 15, 16, 18, 19, 21, 22, 28, 33, 1, 40, 44, 1};

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
// After a failure the test goes on with whatever f holds.
Format parsed(const std::string& text) {
  Format f;
  std::string why;
  EXPECT_TRUE(parseFormat(text, f, &why)) << text << ": " << why;
  return f;
}

// The -1 values mark what decodeRecord did not write; refused records are expected to still show
// them.
struct Decoded {
  bool ok = false;
  int id = -1;
  std::array<int, 3> date{-1, -1, -1};
  std::array<double, 2> xy{-1.0, -1.0};
};

Decoded decode(const Format& f, const std::string& line) {
  Decoded d;
  d.ok = decodeRecord(f, line, d.id, d.date, d.xy);
  return d;
}

// ---------------------------------------------------------------- building the text

TEST(BuildFmttxt, DefaultLayoutGivesTheDocumentedText) {
  const std::string t = buildFmttxt(kDefaultLayout);
  EXPECT_EQ(t, "(T11,I2,T15,I2,T18,I2,T21,I2,T28,F6.1,T40,F5.1)" + std::string(13, ' '));
}

TEST(BuildFmttxt, SingleDigitBeginIsWrittenWithALeadingBlank) {
  // The blank in T 1 keeps the text at 47 characters before the filling, whatever the column. The
  // parser must skip that blank and read column 1, as the checks below show.
  const std::string t = buildFmttxt({1, 3, 5, 6, 7, 8, 9, 9, 20, 28, 0, 30, 38, 9});
  EXPECT_EQ(t, "(T 1,I3,T 5,I2,T 7,I2,T 9,I1,T20,F9.0,T30,F9.9)" + std::string(13, ' '));
  Format f = parsed(t);
  EXPECT_EQ(f.field[0].col, 1);
  EXPECT_EQ(f.field[0].width, 3);
  EXPECT_EQ(f.field[5].digits, 9);
}

TEST(BuildFmttxt, ValuesTheTextCannotHoldAreRefusedByTheParser) {
  // A layout loaded from a saved-defaults file is not checked; its text must not decode.
  for (const auto& layout : std::vector<std::array<int, 14>>{
           {100, 101, 15, 16, 18, 19, 21, 22, 28, 33, 1, 40, 44, 1},    // begin above 99
           {11, 20, 15, 16, 18, 19, 21, 22, 28, 33, 1, 40, 44, 1},      // width 10
           {11, 12, 15, 16, 18, 19, 21, 22, 28, 33, 10, 40, 44, 1},     // 10 digits
           {11, 12, 15, 16, 18, 19, 21, 22, 28, 33, -1, 40, 44, 1}}) {  // negative digits
    Format f;
    // buildFmttxt returns a text for these layouts too and reports nothing. It is parseFormat that
    // has to stop them.
    EXPECT_FALSE(parseFormat(buildFmttxt(layout), f)) << buildFmttxt(layout);
  }
}

// ---------------------------------------------------------------- parsing

TEST(ParseFormat, DefaultTextPlacesTheSixFields) {
  Format f = parsed(kDefault);
  // The entries are column, width, digits and whether the field is real. Integer fields have no
  // digits, hence 0 and false.
  const std::array<FieldSpec, 6> want{{{11, 2, 0, false},
                                       {15, 2, 0, false},
                                       {18, 2, 0, false},
                                       {21, 2, 0, false},
                                       {28, 6, 1, true},
                                       {40, 5, 1, true}}};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(f.field[k].col, want[k].col) << k;
    EXPECT_EQ(f.field[k].width, want[k].width) << k;
    EXPECT_EQ(f.field[k].digits, want[k].digits) << k;
    EXPECT_EQ(f.field[k].real, want[k].real) << k;
  }
}

TEST(ParseFormat, FurtherNotationIsUnderstood) {
  struct Case {
    const char* text;
    std::array<int, 6> cols;
  };
  // The columns follow from a position that moves on by each width. In the third text the inner
  // group gives 1 and 3, 1X skips 5, the repeat gives 6 and 8, 1X skips 10, F6.1 takes 11 to 16, X
  // skips 17 and E6.1 starts at 18. In the fourth, I2 at 20 leaves the position at 22, TL10 moves
  // it back to 12, and after that field TR3 moves it from 14 to 17. Blanks do not count even
  // within a number: 1 0X skips ten columns.
  const Case cases[] = {
      {"( 4 I 2 , 2 F 6 . 1 )", {1, 3, 5, 7, 9, 15}},
      {"(t11,i2,t15,3(i2,1x),t28,f6.1,t40,f5.1)", {11, 15, 18, 21, 28, 40}},
      {"(2(2(I2),1X),F6.1,X,E6.1)", {1, 3, 6, 8, 11, 18}},
      {"(T20,I2,TL10,I2,TR3,I2.2,I2,D6.1,G6.1)", {20, 12, 17, 19, 21, 27}},
      {"(1 0X,4I2,2F6.1)", {11, 13, 15, 17, 19, 25}},
  };
  for (const Case& c : cases) {
    Format f = parsed(c.text);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(f.field[k].col, c.cols[k]) << c.text << " field " << k;
  }
}

TEST(ParseFormat, RefusedTextsLeaveTheFormatUntouched) {
  // The text inside is a valid one; 17 levels of parentheses are what must get it refused.
  const std::string deep = std::string(17, '(') + "4I2,2F6.1" + std::string(17, ')');
  // Besides broken syntax, the list holds well-formed texts that do not give four integers
  // followed by two reals. (3I2,F6.1,I2,F6.1) has the right counts in the wrong order, and
  // (4I2,2F6.1,I2) has a seventh field. Nested repeats multiply: 9999(9999(1X)) would skip nearly
  // 100 million columns, so large counts must be stopped too.
  const std::string cases[] = {
      "",
      "   ",
      "T11,I2,T15,I2,T18,I2,T21,I2,T28,F6.1,T40,F5.1",
      "(4I2,2F6.1",
      "(4I2,2F6.1))",
      "(4I2,2F6.1)X",
      "(4I2,,2F6.1)",
      "(,4I2,2F6.1)",
      "(4I2,2F6.1,)",
      "(4I2,2F6)",
      "(4I2,2F6.)",
      "(4I0,2F6.1)",
      "(0(I2),4I2,2F6.1)",
      "(T0,4I2,2F6.1)",
      "(2T5,4I2,2F6.1)",
      "(T99999,4I2,2F6.1)",
      "(4I2,2F6.1,A5)",
      "(4I2,2F6.1,/)",
      "(4I2,'A',2F6.1)",
      "(I2,I2,I2,F6.1)",
      "(4I2,F6.1)",
      "(4I2,3F6.1)",
      "(4I2,2F6.1,I2)",
      "(4I2,2F6.1,9999(I2))",
      "(3I2,F6.1,I2,F6.1)",
      "(6F6.1)",
      "(6I2)",
      "(9999(9999(1X)),4I2,2F6.1)",
      deep,
  };
  for (const std::string& text : cases) {
    Format f;
    // Field 0 gets values that no parse of these texts would store, and field 1 keeps its
    // defaults. Checking both afterwards catches a parser that writes fields before it knows the
    // whole text is good.
    f.field[0] = FieldSpec{77, 7, 7, true};
    std::string why;
    EXPECT_FALSE(parseFormat(text, f, &why)) << '"' << text << '"';
    // rfind with start 0 can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(why.rfind("FORMAT TEXT ", 0), 0u) << why;
    EXPECT_LE(why.size(), 79u);
    EXPECT_EQ(f.field[0].col, 77) << text;
    EXPECT_EQ(f.field[1].width, 0) << text;
  }
}

TEST(ParseFormat, TrailingBlanksOfTheStoredTextAreIgnored) {
  // 11 characters and 49 blanks make the stored length of 60. The last field starts at 4 * 2 + 6 +
  // 1 = 15.
  Format f = parsed("(4I2,2F6.1)" + std::string(49, ' '));
  EXPECT_EQ(f.field[5].col, 15);
}

// ---------------------------------------------------------------- decoding

struct DecodeCase {
  const char* what;
  std::string fmt;
  std::string line;
  bool ok;
  int id;
  std::array<int, 3> date;
  std::array<double, 2> xy;
};

TEST(DecodeRecord, FieldConversionRules) {
  // The same columns as the default layout but no implied decimals, so 451234 stays 451234.0 where
  // F6.1 gives 45123.4.
  const std::string f60 = buildFmttxt({11, 12, 15, 16, 18, 19, 21, 22, 28, 33, 0, 40, 44, 0});
  // Nine columns leave room for exponents. Implied decimals apply to the digits before the
  // exponent: 15D1 under F9.2 is 0.15 * 10 = 1.5, and 15+1 under F9.1 is 1.5 * 10 = 15. With a
  // written point, as in 1.5E2, the implied decimals drop out and the value is 150.
  const std::string wide = "(T11,I2,T15,I2,T18,I2,T21,I2,T28,F9.1,T40,F9.2)";
  // Eleven columns hold a sign and ten digits, enough to reach both ends of the int range and to
  // go one past the upper end. The other fields lie beyond the end of the record and read as
  // blank, which gives 0.
  const std::string ints = "(I11,I3,I3,I3,F1.0,F1.0)";
  // A record with ID 12 and date 3, 5, 89, in which just the two coordinate texts vary.
  auto base = [](std::string north, std::string east) {
    return place({{11, "12"}, {15, " 3"}, {18, " 5"}, {21, "89"}, {28, north}, {40, east}});
  };
  // Blanks in a field are dropped, not read as zeros: "5123 " under F5.1 is 512.3, and "4 5 1 "
  // under F6.1 is 451 / 10 = 45.1. A record that stops early behaves as if filled with blanks, so
  // cutting 451234 after column 30 leaves 451 and again 45.1. A field with nothing in it is 0. In
  // the refused cases one bad field spoils the whole record, and the expected values are the
  // untouched -1 of Decoded, even for fields that were readable.
  const std::vector<DecodeCase> cases = {
      {"implied decimal",
       kDefault,
       base("451234", "5123 "),
       true,
       12,
       {3, 5, 89},
       {45123.4, 512.3}},
      {"explicit point governs",
       kDefault,
       base("4512.3", "51.23"),
       true,
       12,
       {3, 5, 89},
       {4512.3, 51.23}},
      {"F6.0 digits", f60, base("451234", "5123"), true, 12, {3, 5, 89}, {451234.0, 5123.0}},
      {"F6.0 point", f60, base("4512.3", "1.5"), true, 12, {3, 5, 89}, {4512.3, 1.5}},
      {"short record: east blank",
       kDefault,
       base("451234", "").substr(0, 33),
       true,
       12,
       {3, 5, 89},
       {45123.4, 0.0}},
      {"record ending inside a field",
       kDefault,
       base("451234", "").substr(0, 30),
       true,
       12,
       {3, 5, 89},
       {45.1, 0.0}},
      {"all blank", kDefault, "", true, 0, {0, 0, 0}, {0.0, 0.0}},
      {"blanks inside fields",
       kDefault,
       place({{11, "1 "}, {15, " 1"}, {28, "4 5 1 "}}),
       true,
       1,
       {1, 0, 0},
       {45.1, 0.0}},
      {"signs", kDefault, base("-451.5", "+5123"), true, 12, {3, 5, 89}, {-451.5, 512.3}},
      {"exponents", wide, base("1.5E2", "15D1"), true, 12, {3, 5, 89}, {150.0, 1.5}},
      {"lower-case exponent", wide, base("2.5e-1", "25d+2"), true, 12, {3, 5, 89}, {0.25, 25.0}},
      {"bare signed exponent", wide, base("15+1", "-12-1"), true, 12, {3, 5, 89}, {15.0, -0.012}},
      {"many digits, one rounding",
       wide,
       base("123456789", "1"),
       true,
       12,
       {3, 5, 89},
       {12345678.9, 0.01}},
      {"bad character", kDefault, base("45A234", "5123"), false, -1, {-1, -1, -1}, {-1, -1}},
      {"bad character in an integer",
       kDefault,
       place({{11, "1."}}),
       false,
       -1,
       {-1, -1, -1},
       {-1, -1}},
      {"tab", kDefault, place({{15, "\t3"}}), false, -1, {-1, -1, -1}, {-1, -1}},
      {"sign alone", kDefault, place({{18, " -"}}), false, -1, {-1, -1, -1}, {-1, -1}},
      {"sign inside an integer", kDefault, place({{11, "1-"}}), false, -1, {-1, -1, -1}, {-1, -1}},
      {"two points", kDefault, base("1.2.3", ""), false, -1, {-1, -1, -1}, {-1, -1}},
      {"point alone", kDefault, base(".", ""), false, -1, {-1, -1, -1}, {-1, -1}},
      {"exponent without digits", wide, base("1.5E", ""), false, -1, {-1, -1, -1}, {-1, -1}},
      {"exponent without mantissa", wide, base("E5", ""), false, -1, {-1, -1, -1}, {-1, -1}},
      {"point in exponent", wide, base("1E1.5", ""), false, -1, {-1, -1, -1}, {-1, -1}},
      {"beyond the range of a coordinate",
       wide,
       base("1E99", ""),
       false,
       -1,
       {-1, -1, -1},
       {-1, -1}},
      {"largest integer", ints, " 2147483647", true, 2147483647, {0, 0, 0}, {0, 0}},
      {"smallest integer", ints, "-2147483648", true, -2147483647 - 1, {0, 0, 0}, {0, 0}},
      {"integer overflow", ints, " 2147483648", false, -1, {-1, -1, -1}, {-1, -1}},
      {"integer overflow, long", ints, "99999999999", false, -1, {-1, -1, -1}, {-1, -1}},
      {"nine digits", "(I9,I1,I1,I1,F1.0,F1.0)", "999999999", true, 999999999, {0, 0, 0}, {0, 0}},
  };
  for (const DecodeCase& c : cases) {
    Format f = parsed(c.fmt);
    const Decoded d = decode(f, c.line);
    EXPECT_EQ(d.ok, c.ok) << c.what;
    EXPECT_EQ(d.id, c.id) << c.what;
    EXPECT_EQ(d.date, c.date) << c.what;
    // Compared for exact equality, not within a tolerance: the decoded double must be the very one
    // the compiler makes of the literal.
    EXPECT_EQ(d.xy[0], c.xy[0]) << c.what;
    EXPECT_EQ(d.xy[1], c.xy[1]) << c.what;
  }
}

TEST(DecodeRecord, OnlyTheFirst132ColumnsCount) {
  // F6.0 at column 130 reaches to 135, but reading ends at 132, so 123456 counts as 123. The final
  // T1 goes back to column 1, which is thus read twice, as the ID and as the east coordinate.
  Format f = parsed("(T1,I1,I1,I1,I1,T130,F6.0,T1,F1.0)");
  std::string line = place({{1, "7"}, {130, "123456"}});
  EXPECT_EQ(line.size(), 135u);
  const Decoded d = decode(f, line);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.xy[0], 123.0);
  EXPECT_EQ(d.xy[1], 7.0);
  // Past column 132 a bad character does not matter either.
  EXPECT_TRUE(decode(f, place({{133, "XYZ"}})).ok);
}

TEST(DecodeRecord, FieldsInDescendingOrderOfColumns) {
  // East before north, and the ID last in the record.
  const std::string t = buildFmttxt({50, 52, 10, 11, 13, 14, 16, 17, 35, 40, 2, 20, 26, 0});
  const std::string line =
      place({{10, " 4"}, {13, "12"}, {16, "90"}, {20, "5123456"}, {35, "451234"}, {50, "317"}});
  const Decoded d = decode(parsed(t), line);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.id, 317);
  EXPECT_EQ(d.date, (std::array<int, 3>{4, 12, 90}));
  EXPECT_EQ(d.xy[0], 4512.34);
  EXPECT_EQ(d.xy[1], 5123456.0);
}

TEST(DecodeRecord, DefaultAndRebuiltDefaultTextsDecodeAlike) {
  const Format a = parsed(kDefault);
  const Format b = parsed(buildFmttxt(kDefaultLayout));
  // Good and refused records are mixed, since the two texts must also agree on what they refuse
  // and leave -1 alike. The fourth line has text in skipped columns and from column 45, just after
  // the east field, which ends at 44.
  const std::vector<std::string> lines = {
      "",
      place({{11, "12"}, {15, " 3"}, {18, " 5"}, {21, "89"}, {28, "451234"}, {40, "51234"}}),
      place({{11, " 7"}, {15, "12"}, {18, "31"}, {21, "99"}, {28, "4512.3"}, {40, "5.123"}}),
      place({{1, "IGNORED   1"}, {17, "X"}, {20, "Y"}, {23, "Z"}, {28, "  -1.5"}, {45, "junk"}}),
      place({{11, "-1"}, {15, "1 "}, {18, " 1"}, {21, "1 "}, {28, "1E3"}, {40, "2D-1"}}),
      place({{11, "12"}, {28, "45A234"}}),
      place({{11, "12"}, {41, "."}}),
      place({{11, "12"}, {15, "0"}, {18, "0"}, {21, "0"}, {28, "451234"}}).substr(0, 30),
  };
  for (const std::string& line : lines) {
    const Decoded x = decode(a, line), y = decode(b, line);
    EXPECT_EQ(x.ok, y.ok) << line;
    EXPECT_EQ(x.id, y.id) << line;
    EXPECT_EQ(x.date, y.date) << line;
    EXPECT_EQ(x.xy, y.xy) << line;
  }
  // The columns the default text skips (17, 20, 23) are never read by either.
  EXPECT_TRUE(decode(a, lines[3]).ok);
}

}  // namespace
}  // namespace rb

namespace rb {
namespace {

// A coordinate is the double nearest the decimal value its field writes. Below 2^53 digits
// and 10^22 the digits over 10^d is that, as one division of two exact doubles; beyond,
// the compiler's own reading of the same decimal literal (correctly rounded) is.
TEST(DecodeRecord, CoordinatesAreTheDoublesNearestTheirDecimalValues) {
  // North takes columns 2 to 26 and east 29 to 53, wide enough for the longest digit strings
  // below. The three date fields start at column 60, past the end of the lines built here, and so
  // read as 0.
  const Format f = parsed("(T1,I1,T60,I1,I1,I1,T2,F25.0,T29,F25.0)");
  // Sets the text flush right in 25 columns. The min keeps the unsigned subtraction from wrapping
  // round if a text were longer than that.
  const auto field = [](const std::string& v) {
    return std::string(25 - std::min<std::size_t>(v.size(), 25), ' ') + v;
  };
  struct Case {
    std::string text;
    int digits;
    double want;
  };
  const std::vector<Case> cases = {
      // metres with a decimal at UTM size: a float would be 4512345.5 or .25 off
      {"45123453", 1, 4512345.3},
      {"5112347", 1, 511234.7},
      {"451234530", 2, 4512345.30},
      {"4512345.3", 1, 4512345.3},  // a written point governs
      {"4512345.678", 0, 4512345.678},
      // digit strings beyond 2^53: the division of doubles would round twice
      {"123456789012345678", 2, 1234567890123456.78},
      {"9007199254740993", 0, 9007199254740993.0},
      {"90071992547409935", 1, 9007199254740993.5},
      {"12345678901234567890123", 3, 12345678901234567890.123},
      {"-45123453", 1, -4512345.3},
      {"1", 9, 1e-9},
  };
  for (const Case& c : cases) {
    Format g = f;
    // The digits are changed in a copy of the parsed format, which spares a separate text for each
    // case. Both fields get the same text and digits, so the two positions must give the same
    // double.
    g.field[F_NORTH].digits = c.digits;
    g.field[F_EAST].digits = c.digits;
    // One column for the ID, 25 for north, two blanks for columns 27 and 28, then east from column
    // 29, as the format above expects.
    std::string line = "1" + field(c.text) + "  " + field(c.text);
    int id = 0;
    std::array<int, 3> date{};
    std::array<double, 2> xy{};
    ASSERT_TRUE(decodeRecord(g, line, id, date, xy)) << c.text;
    EXPECT_EQ(xy[0], c.want) << c.text << " / 10^" << c.digits;
    EXPECT_EQ(xy[1], c.want) << c.text << " / 10^" << c.digits;
  }
  // Random digits of up to 15 places with up to 9 implied decimals.
  std::mt19937_64 g(20261224);
  // The generator starts from a fixed seed, so the same 2000 cases are tried in each run and a
  // failure can be repeated.
  for (int k = 0; k < 2000; ++k) {
    // The remainder stays below 10^15, which is less than 2^53 (about 9.007 * 10^15), so the
    // conversion to double further down loses nothing.
    const long long digits = static_cast<long long>(g() % 1000000000000000ULL);
    const int d = static_cast<int>(g() % 10);
    Format h = f;
    // Only north varies; east keeps the 0 digits of the format and a plain 0 as its text.
    h.field[F_NORTH].digits = d;
    const std::string line = "1" + field(std::to_string(digits)) + "  " + field("0");
    int id = 0;
    std::array<int, 3> date{};
    std::array<double, 2> xy{};
    ASSERT_TRUE(decodeRecord(h, line, id, date, xy));
    constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    // With both operands exact, the division rounds once and gives the nearest double, which is
    // why the check can ask for equality.
    const double exact = static_cast<double>(digits) / kPow10[d];  // both exact
    ASSERT_EQ(xy[0], exact) << digits << " / 10^" << d;
  }
}

}  // namespace
}  // namespace rb
