#include "console/text.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace rb {

std::size_t utf8SequenceAt(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = 0;
  unsigned lowest = 0;
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    lowest = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    lowest = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    lowest = 0x10000;
  } else {
    return 1;
  }
  if (i + n > s.size()) return 1;
  unsigned cp = b & (0x7Fu >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 1;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if (cp < lowest || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 1;
  return n;
}

std::size_t charCount(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += utf8SequenceAt(s, i)) ++n;
  return n;
}

std::size_t charBytes(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) i += utf8SequenceAt(s, i);
  return i;
}

std::string_view trimRight(std::string_view s) {
  auto e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Beyond this any exponent gives zero or a value out of range alike.
constexpr long long kExponentCap = 100000;

// The digits' value (below 2^53) times 10^expo, in one rounding, where the power is at
// most 10^22: both are exact doubles, so their product or quotient, rounded once, is the
// double nearest the decimal, as the library conversion gives it. False when the power is
// beyond that.
bool exactlyRounded(std::uint64_t digits, bool neg, long long expo, double& v) {
  static constexpr std::array<double, 23> kTen{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (expo < -22 || expo > 22) return false;
  const double d = static_cast<double>(digits);
  const double ten = kTen[static_cast<std::size_t>(expo < 0 ? -expo : expo)];
  const double f = expo < 0 ? d / ten : d * ten;
  v = neg ? -f : f;
  return true;
}

}  // namespace

FieldFault wholeField(std::string_view t, int& v) {
  if (t.empty()) {
    v = 0;
    return FieldFault::None;
  }
  std::size_t i = 0;
  bool neg = false;
  if (t[0] == '+' || t[0] == '-') neg = t[i++] == '-';
  if (i == t.size()) return FieldFault::BadCharacter;
  long long acc = 0;
  bool big = false;
  for (; i < t.size(); ++i) {
    if (!isDigit(t[i])) return FieldFault::BadCharacter;
    if (!big) acc = acc * 10 + (t[i] - '0');
    big = big || acc > 2147483648LL;
  }
  if (neg) acc = -acc;
  if (big || acc > 2147483647LL) return FieldFault::TooLarge;
  v = static_cast<int>(acc);
  return FieldFault::None;
}

FieldFault realField(std::string_view t, int digits, double& v, long long exponentLimit) {
  if (t.empty()) {
    v = 0.0;
    return FieldFault::None;
  }
  std::size_t i = 0;
  if (t[0] == '+' || t[0] == '-') ++i;
  const bool neg = t[0] == '-';
  int mant = 0, frac = 0;
  bool point = false;
  // The digits' value while it stays at most 2^53.
  std::uint64_t value = 0;
  bool small = true;
  for (; i < t.size(); ++i) {
    const char ch = t[i];
    if (isDigit(ch)) {
      if (small) {
        value = value * 10 + static_cast<std::uint64_t>(ch - '0');
        small = value <= (std::uint64_t{1} << 53);
      }
      ++mant;
      if (point) ++frac;
    } else if (ch == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (mant == 0) return FieldFault::BadCharacter;
  const std::size_t mantEnd = i;
  long long expo = 0;
  if (i < t.size()) {
    const char ch = t[i];
    if (ch == 'E' || ch == 'e' || ch == 'D' || ch == 'd') {
      ++i;
    } else if (ch != '+' && ch != '-') {
      return FieldFault::BadCharacter;
    }
    bool eneg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
    if (i == t.size()) return FieldFault::BadCharacter;
    for (; i < t.size(); ++i) {
      if (!isDigit(t[i])) return FieldFault::BadCharacter;
      expo = std::min(expo * 10 + (t[i] - '0'), kExponentCap);
      if (exponentLimit > 0 && expo > exponentLimit) return FieldFault::BadCharacter;
    }
    if (eneg) expo = -expo;
  }
  expo -= point ? frac : digits;
  if (small && exactlyRounded(value, neg, expo, v)) return FieldFault::None;
  // Beyond: the value is handed to the library conversion as sign, digit string and a power
  // of ten, so that it is rounded only once, however many digits the field has. On the
  // stack for any field of a record (132 columns), on the heap beyond.
  std::array<char, 192> onStack;
  std::string onHeap;
  char* norm = onStack.data();
  if (t.size() + 32 > onStack.size()) {
    onHeap.assign(t.size() + 32, '\0');
    norm = onHeap.data();
  }
  std::size_t m = 0;
  for (std::size_t k = 0; k < mantEnd; ++k)
    if (t[k] != '.') norm[m++] = t[k];
  std::snprintf(norm + m, 32, "e%lld", expo);
  const double f = std::strtod(norm, nullptr);
  if (!std::isfinite(f)) return FieldFault::TooLarge;
  v = f;
  return FieldFault::None;
}

}  // namespace rb
