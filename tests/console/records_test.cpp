#include "console/records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace rb {
namespace {

struct IntCase {
  int n, m;
  long long v;
  const char* want;
};

TEST(Edit, Integers) {
  const IntCase cases[] = {
      {3, 1, 1000, "***"}, {3, 1, -5, " -5"},
      {2, 2, 0, "00"},     {2, 2, 7, "07"},
      {2, 1, 100, "**"},   {5, 1, 12, "   12"},
      {2, 1, -10, "**"},   {11, 1, 2147483647, " 2147483647"},
      {3, 1, 0, "  0"},    {6, 1, -32768, "-32768"},
  };
  for (const auto& c : cases) EXPECT_EQ(editI(c.n, c.v, c.m), c.want) << c.v;
}

struct RealCase {
  int w, d;
  double v;
  const char* want;
};

TEST(Edit, FixedPoint) {
  const double inf = std::numeric_limits<double>::infinity();
  const RealCase cases[] = {
      {10, 2, 12345.678, "  12345.68"},
      {10, 2, 0.004, "       .00"},
      {8, 1, 3.0, "     3.0"},
      {6, 1, 0.5, "    .5"},
      {6, 1, -0.5, "   -.5"},
      {10, 2, 0.0, "       .00"},
      {10, 2, 1.0e7, "**********"},
      {10, 2, 9999999.996, "**********"},  // rounds up to 10000000.00, one column too many
      {10, 2, 9999999.99, "9999999.99"},
      {10, 2, -999999.99, "-999999.99"},
      {10, 2, -1000000.0, "**********"},
      {10, 2, std::nan(""), "**********"},
      {10, 2, inf, "**********"},
      {10, 2, -inf, "**********"},
      {6, 1, 1.96, "   2.0"},
      {6, 1, 0.05, "    .1"},
      {6, 1, 0.001, "    .0"},
      {5, 2, 0.125, "  .13"},  // exactly halfway: away from zero
      {5, 2, -0.125, " -.13"},
      {4, 1, 0.25, "  .3"},
      {3, 0, 2.5, " 3."},
      {4, 0, 0.4, "  0."},
      {10, 2, -0.001, "       .00"},  // no sign on a value that rounds to zero
      {10, 4, 1234.56789, " 1234.5679"},
      {8, 2, 0.996, "    1.00"},
      {16, 4, 1.0e10, "10000000000.0000"},
      {15, 4, 1.0e10, "***************"},
  };
  for (const auto& c : cases) EXPECT_EQ(editF(c.w, c.d, c.v), c.want) << c.v;
}

TEST(Edit, FixedPointHalfwayHiddenBelowGuardDigits) {
  // 0.145 is stored just below the half (0.14499999999999999), so it rounds down.
  EXPECT_EQ(editF(5, 2, 0.145), "  .14");
  // 1.005 is stored as 1.00499999999999989...: down as well.
  EXPECT_EQ(editF(5, 2, 1.005), " 1.00");
  // 2.675 likewise (2.67499999999999982236431605997495353221893310546875).
  EXPECT_EQ(editF(5, 2, 2.675), " 2.67");
}

TEST(Edit, General) {
  const RealCase cases[] = {
      {12, 6, 150.5, " 150.500    "},      {12, 6, 0.5, " .500000    "},
      {12, 6, 0.05, " .500000E-01"},       {12, 6, 0.0234, " .234000E-01"},
      {12, 6, 1234567.0, " .123457E+07"},  {12, 6, 123.4567, " 123.457    "},
      {12, 6, -0.5, "-.500000    "},       {12, 6, 999999.0, " 999999.    "},
      {12, 6, 999999.5, " .100000E+07"},   {12, 6, 0.1, " .100000    "},
      {12, 6, -1234567.0, "-.123457E+07"}, {12, 6, 0.0, " .000000    "},
      {12, 6, 1.0e-120, " .100000-119"},   {12, 6, std::nan(""), "************"},
  };
  for (const auto& c : cases) EXPECT_EQ(editG(c.w, c.d, c.v), c.want) << c.v;
}

TEST(Edit, TextAndPositions) {
  EXPECT_EQ(editA(5, "ab"), "ab   ");
  EXPECT_EQ(editA(2, "abcd"), "ab");
  EXPECT_EQ(fixed("name", 6), "name  ");
  EXPECT_EQ(trimRight("name   "), "name");
  EXPECT_EQ(trimRight("   "), "");
  EXPECT_EQ(Record().A("abc").T(6).A("x").str(), "abc  x");
  EXPECT_EQ(Record().A("abcdef").T(2).A("Z").str(), "aZcdef");
  EXPECT_EQ(Record(" ").I(2, 7).X(2).F(6, 1, 0.5).A(2, "xyz").str(), "  7      .5xy");
}

// Text fields count characters: a UTF-8 sequence fills one column and is never cut in two;
// a byte that begins no valid sequence counts as one column of its own.
TEST(Edit, TextFieldsCountCharactersNotBytes) {
  struct Case {
    std::string text;
    std::size_t width;
    std::string field;
    std::size_t chars;
  };
  const std::string e = "\xC3\xA9";             // U+00E9
  const std::string euro = "\xE2\x82\xAC";      // U+20AC
  const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E
  const Case cases[] = {
      {e + e + "x", 5, e + e + "x  ", 3},
      {e + e + e, 2, e + e, 3},
      {euro + clef, 3, euro + clef + " ", 2},
      {"a\xC3", 3, "a\xC3 ", 2},                // a sequence cut short: its byte alone
      {"\xC0\xAF", 3, "\xC0\xAF ", 2},          // an overlong form is no character
      {"\xED\xA0\x80", 4, "\xED\xA0\x80 ", 3},  // nor is a surrogate
      {"\x80" + e, 1, "\x80", 2},               // a stray continuation byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed(c.text, c.width), c.field) << c.text;
    EXPECT_EQ(editA(static_cast<int>(c.width), c.text), c.field) << c.text;
    EXPECT_EQ(charCount(c.text), c.chars) << c.text;
  }
}

}  // namespace
}  // namespace rb
