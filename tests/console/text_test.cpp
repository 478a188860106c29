// The text utility: the numeric-field grammar both the location reader and the saved
// defaults read by, UTF-8 lengths and trimming.
#include "console/text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>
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

// A real field is the double nearest its decimal, however it is reached: whether in one
// double operation or through the library, the value is the library's reading of the same
// decimal text, to the bit (the sign of a zero included).
TEST(Text, RealFieldsAreTheLibrarysReadingOfTheirDecimal) {
  const auto same = [](const std::string& text, int digits, const std::string& decimal) {
    double v = 1.0;
    ASSERT_EQ(realField(text, digits, v), FieldFault::None) << text;
    const double want = std::strtod(decimal.c_str(), nullptr);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(want))
        << text << " / 10^" << digits << " against " << decimal;
  };
  // Where one operation is exact and where it is not: digits up to 2^53 and beyond, powers
  // up to 10^22 and beyond, on both sides of the point.
  same("9007199254740992", 0, "9007199254740992");
  same("9007199254740993", 0, "9007199254740993");
  same("9007199254740993", 3, "9007199254740.993");
  same("9007199254740991", 22, "9007199254740991e-22");
  same("9007199254740991", 23, "9007199254740991e-23");
  same("9007199254740991E22", 0, "9007199254740991e22");
  same("9007199254740991E23", 0, "9007199254740991e23");
  same("123456789E-30", 0, "123456789e-30");
  same("17976931348623157E292", 0, "17976931348623157e292");
  same("-0", 2, "-0");
  same("-0.000", 0, "-0");
  same("+000000000000000000000012345", 2, "123.45");
  same("0000000000000000000000000001", 22, "1e-22");
  // Random digit strings of 1 to 20 places, with implied decimals, a written point or an
  // exponent.
  std::mt19937_64 g(20270102);
  for (int k = 0; k < 20000; ++k) {
    const int places = 1 + static_cast<int>(g() % 20);
    std::string digits;
    for (int p = 0; p < places; ++p) digits.push_back(static_cast<char>('0' + g() % 10));
    const std::string sign = g() % 4 == 0 ? "-" : "";
    switch (g() % 3) {
      case 0: {
        const int d = static_cast<int>(g() % 30);
        same(sign + digits, d, sign + digits + "e-" + std::to_string(d));
        break;
      }
      case 1: {
        const auto at = static_cast<std::size_t>(g() % (digits.size() + 1));
        const std::string written = digits.substr(0, at) + "." + digits.substr(at);
        same(sign + written, 5, sign + written);
        break;
      }
      default: {
        const long long e = static_cast<long long>(g() % 61) - 30;
        // Without a point the implied decimals count too.
        same(sign + digits + "E" + std::to_string(e), 3,
             sign + digits + "e" + std::to_string(e - 3));
        break;
      }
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
