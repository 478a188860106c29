// The text utility: the numeric-field grammar both the location reader and the saved
// defaults read by, UTF-8 lengths and trimming.
#include "console/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rb {
namespace {

TEST(Text, NumericFieldsOfTheOneGrammar) {
  struct Case {
    const char* text;  // blanks already taken out
    int digits;
    long long exponentLimit;
    FieldFault fault;
    double value;
  };
  const Case cases[] = {
      {"", 2, 0, FieldFault::None, 0.0},
      {"12345", 2, 0, FieldFault::None, 123.45},  // implied decimals
      {"123.4", 2, 0, FieldFault::None, 123.4},   // a written point governs
      {"-1.5E3", 0, 0, FieldFault::None, -1500.0},
      {"15D-1", 0, 0, FieldFault::None, 1.5},
      {"15-1", 0, 0, FieldFault::None, 1.5},  // a signed exponent without its letter
      {"+.5", 0, 0, FieldFault::None, 0.5},
      {"1.2.3", 0, 0, FieldFault::BadCharacter, 0.0},
      {"+", 0, 0, FieldFault::BadCharacter, 0.0},
      {"1E", 0, 0, FieldFault::BadCharacter, 0.0},
      {"1E+", 0, 0, FieldFault::BadCharacter, 0.0},
      {"1x", 0, 0, FieldFault::BadCharacter, 0.0},
      {"1E400", 0, 0, FieldFault::TooLarge, 0.0},
      {"1E10000", 0, 9999, FieldFault::BadCharacter, 0.0},  // the saved defaults' limit
      {"1E-10000", 0, 9999, FieldFault::BadCharacter, 0.0},
      {"1E-10000", 0, 0, FieldFault::None, 0.0},
  };
  for (const Case& c : cases) {
    double v = 0.0;
    EXPECT_EQ(realField(c.text, c.digits, v, c.exponentLimit), c.fault) << c.text;
    // Exact comparison intended: one correctly rounded conversion of the decimal value.
    if (c.fault == FieldFault::None) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // An implied decimal is one division of the exact values: the double nearest 0.3, which
  // 3 * 0.1 in doubles is not.
  double third = 0.0;
  ASSERT_EQ(realField("3", 1, third), FieldFault::None);
  EXPECT_EQ(third, 0.3);

  struct Whole {
    const char* text;
    FieldFault fault;
    int value;
  };
  const Whole wholes[] = {{"", FieldFault::None, 0},
                          {"-2147483648", FieldFault::None, -2147483647 - 1},
                          {"2147483647", FieldFault::None, 2147483647},
                          {"2147483648", FieldFault::TooLarge, 0},
                          {"99999999999x", FieldFault::BadCharacter, 0},  // named as bad
                          {"1.0", FieldFault::BadCharacter, 0},
                          {"-", FieldFault::BadCharacter, 0}};
  for (const Whole& w : wholes) {
    int v = 0;
    EXPECT_EQ(wholeField(w.text, v), w.fault) << w.text;
    if (w.fault == FieldFault::None) {
      EXPECT_EQ(v, w.value) << w.text;
    }
  }
}

TEST(Text, LengthsInCharactersAndTrimming) {
  EXPECT_EQ(charCount("abc"), 3u);
  EXPECT_EQ(charCount("G\xC3\xA4nse"), 5u);      // a two-byte letter
  EXPECT_EQ(charCount("\xF0\x9F\xA6\x8C"), 1u);  // four bytes
  EXPECT_EQ(charCount("a\x80z"), 3u);            // a stray continuation byte is one
  EXPECT_EQ(charCount("\xC0\xAF"), 2u);          // an overlong form is two bytes alone
  EXPECT_EQ(charCount("\xED\xA0\x80"), 3u);      // a surrogate is no character
  EXPECT_EQ(charBytes("G\xC3\xA4nse", 2), 3u);
  EXPECT_EQ(charBytes("ab", 5), 2u);
  EXPECT_EQ(trimRight("  a b  "), "  a b");
  EXPECT_EQ(trim(" \ta b\t "), "a b");
  EXPECT_EQ(trim(" \t "), "");
}

}  // namespace
}  // namespace rb
