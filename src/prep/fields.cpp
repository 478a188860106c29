#include "prep/fields.hpp"

#include <charconv>
#include <cmath>

namespace rb::prep {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Exactly n digits at s[pos...]; advances pos.
bool digits(std::string_view s, std::size_t& pos, int n, int& v) {
  if (pos + static_cast<std::size_t>(n) > s.size()) return false;
  v = 0;
  for (int k = 0; k < n; ++k) {
    const char c = s[pos++];
    if (!isDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

bool take(std::string_view s, std::size_t& pos, char c) {
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

int daysIn(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// "hh:mm[:ss[.fff]]" and an optional offset, to the end of the text.
bool timeOfDay(std::string_view s, std::size_t pos) {
  int h = 0, m = 0, sec = 0;
  if (!digits(s, pos, 2, h) || !take(s, pos, ':') || !digits(s, pos, 2, m)) return false;
  if (take(s, pos, ':')) {
    if (!digits(s, pos, 2, sec)) return false;
    if (take(s, pos, '.') || take(s, pos, ',')) {
      const std::size_t from = pos;
      while (pos < s.size() && isDigit(s[pos])) ++pos;
      if (pos == from) return false;
    }
  }
  // 24:00 is the end of the day it belongs to; 60 seconds is a leap second.
  const bool valid = (h < 24 && m < 60 && sec <= 60) || (h == 24 && m == 0 && sec == 0);
  if (!valid) return false;
  if (pos == s.size()) return true;
  if (take(s, pos, 'Z') || take(s, pos, 'z')) return pos == s.size();
  if (!take(s, pos, '+') && !take(s, pos, '-')) return false;
  int oh = 0, om = 0;
  if (!digits(s, pos, 2, oh)) return false;
  if (pos < s.size()) {
    take(s, pos, ':');
    if (!digits(s, pos, 2, om)) return false;
  }
  return pos == s.size() && oh <= 14 && om < 60;
}

}  // namespace

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool parseNumber(std::string_view s, double& v) {
  s = trim(s);
  if (!s.empty() && s[0] == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s[0] == '-') return false;
  }
  if (s.empty()) return false;
  // from_chars would take "inf" and "nan"; only digits, a point and an exponent belong here.
  for (char c : s)
    if (!isDigit(c) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') return false;
  double d = 0.0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(d)) return false;
  v = d;
  return true;
}

bool parseTimestamp(std::string_view s, std::array<int, 3>& ymd) {
  s = trim(s);
  std::size_t pos = 0;
  int y = 0, m = 0, d = 0;
  if (!digits(s, pos, 4, y) || !take(s, pos, '-') || !digits(s, pos, 2, m) || !take(s, pos, '-') ||
      !digits(s, pos, 2, d))
    return false;
  if (m < 1 || m > 12 || d < 1 || d > daysIn(y, m)) return false;
  if (pos < s.size()) {
    if (!take(s, pos, 'T') && !take(s, pos, 't') && !take(s, pos, ' ')) return false;
    if (!timeOfDay(s, pos)) return false;
  }
  ymd = {y, m, d};
  return true;
}

}  // namespace rb::prep
