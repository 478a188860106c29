// Decoding one location record with a parsed format text.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "input/fmttxt.hpp"

namespace rb {

namespace {

constexpr int kRecordWidth = 132;  // columns of a record that count
constexpr double kMaxCoordinate = 3.4028234663852886e38;

// The non-blank characters of a field: blanks anywhere in a numeric field are ignored,
// and columns past the end of the line are blanks. At most a whole record of them.
struct FieldText {
  std::array<char, kRecordWidth> c{};
  int n = 0;
};

void gather(std::string_view rec, const FieldSpec& f, FieldText& t) {
  t.n = 0;
  const long long first = f.col;
  const long long last = std::min<long long>(first + f.width - 1, rec.size());
  for (long long col = first; col <= last; ++col) {
    const char ch = rec[static_cast<std::size_t>(col - 1)];
    if (ch != ' ') t.c[t.n++] = ch;
  }
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

using Kind = DecodeFault::Kind;

// Optional sign, then digits; the value must fit 32 bits.
Kind toInt(const FieldText& t, int& v) {
  if (t.n == 0) {
    v = 0;
    return Kind::None;
  }
  int i = 0;
  bool neg = false;
  if (t.c[0] == '+' || t.c[0] == '-') neg = t.c[i++] == '-';
  if (i == t.n) return Kind::BadCharacter;
  long long acc = 0;
  bool big = false;
  for (; i < t.n; ++i) {
    if (!isDigit(t.c[i])) return Kind::BadCharacter;
    // Past 32 bits the digits are still checked, so that a bad character is named as such.
    if (!big) acc = acc * 10 + (t.c[i] - '0');
    big = big || acc > 2147483648LL;
  }
  if (neg) acc = -acc;
  if (big || acc > 2147483647LL) return Kind::TooLarge;
  v = static_cast<int>(acc);
  return Kind::None;
}

// Optional sign, digits with at most one point, optional exponent (E or D and an
// optionally signed integer, or just a signed integer). Without a point the last
// `digits` digits are the fraction; with one, the point governs.
Kind toReal(const FieldText& t, int digits, double& v) {
  if (t.n == 0) {
    v = 0.0;
    return Kind::None;
  }
  // The value is handed to the library conversion as sign, digit string and a power of
  // ten, so that it is rounded only once, however many digits the field has: the digits
  // over 10^digits as one correctly rounded quotient of the exact values, which a division
  // of doubles gives only while the digits stay below 2^53 and the power below 10^23.
  std::array<char, kRecordWidth + 32> norm{};
  int m = 0, i = 0;
  if (t.c[0] == '+' || t.c[0] == '-') norm[m++] = t.c[i++];
  int mant = 0, frac = 0;
  bool point = false;
  for (; i < t.n; ++i) {
    const char ch = t.c[i];
    if (isDigit(ch)) {
      norm[m++] = ch;
      ++mant;
      if (point) ++frac;
    } else if (ch == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (mant == 0) return Kind::BadCharacter;
  long long expo = 0;
  if (i < t.n) {
    char ch = t.c[i];
    if (ch == 'E' || ch == 'e' || ch == 'D' || ch == 'd') {
      ++i;
    } else if (ch != '+' && ch != '-') {
      return Kind::BadCharacter;
    }
    bool eneg = false;
    if (i < t.n && (t.c[i] == '+' || t.c[i] == '-')) eneg = t.c[i++] == '-';
    if (i == t.n) return Kind::BadCharacter;
    for (; i < t.n; ++i) {
      if (!isDigit(t.c[i])) return Kind::BadCharacter;
      // Beyond this any value is zero or out of range alike.
      expo = std::min(expo * 10 + (t.c[i] - '0'), 100000LL);
    }
    if (eneg) expo = -expo;
  }
  expo -= point ? frac : digits;
  std::snprintf(norm.data() + m, norm.size() - m, "e%lld", expo);
  const double f = std::strtod(norm.data(), nullptr);
  // Beyond what a coordinate may be: about 3.4E38 (the largest float, the bound the
  // program has always had), so that the products of coordinates the polygon forms stay
  // finite in double.
  if (!(std::fabs(f) <= kMaxCoordinate)) return Kind::TooLarge;
  v = f;
  return Kind::None;
}

}  // namespace

std::string_view fieldName(int field) {
  static constexpr std::array<std::string_view, 6> kName{"ID",   "MONTH", "DAY",
                                                         "YEAR", "NORTH", "EAST"};
  return field >= 0 && field < 6 ? kName[static_cast<std::size_t>(field)] : std::string_view();
}

bool decodeRecord(const Format& fmt, std::string_view line, int& id, std::array<int, 3>& date,
                  std::array<double, 2>& xy, DecodeFault* fault) {
  const std::string_view rec = line.substr(0, std::min<std::size_t>(line.size(), kRecordWidth));
  FieldText t;
  std::array<int, 4> iv{};
  std::array<double, 2> rv{};
  for (int k = 0; k < 6; ++k) {
    const FieldSpec& f = fmt.field[k];
    gather(rec, f, t);
    const Kind kind = k < 4 ? toInt(t, iv[k]) : toReal(t, f.digits, rv[k - 4]);
    if (kind != Kind::None) {
      if (fault != nullptr) *fault = DecodeFault{kind, k};
      return false;
    }
  }
  id = iv[0];
  date = {iv[1], iv[2], iv[3]};
  xy = rv;
  return true;
}

bool fieldBlank(const Format& fmt, std::string_view line, int field) {
  const std::string_view rec = line.substr(0, std::min<std::size_t>(line.size(), kRecordWidth));
  FieldText t;
  gather(rec, fmt.field[static_cast<std::size_t>(field)], t);
  return t.n == 0;
}

}  // namespace rb
