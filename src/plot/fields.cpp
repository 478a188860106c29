/*
 * Turns fixed-width text columns into checked values. The text cut by cols goes to readReal or
 * readInt, which trim and classify it; the returned state tells whether the number may be used.
 */
#include "plot/fields.hpp"

#include <charconv>
#include <cstdlib>

namespace rb {

namespace {

std::string_view trim(std::string_view f) {
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
  return f;
}

bool allStars(std::string_view f) {
  // A blank field is not an overflowed one: the readers go on to call it Bad.
  if (f.empty()) return false;
  for (char c : f)
    if (c != '*') return false;
  return true;
}

}  // namespace

FieldState readReal(std::string_view f, double& v) {
  f = trim(f);
  if (allStars(f)) return FieldState::Stars;
  std::string_view body = f;
  if (!body.empty() && body.front() == '-') body.remove_prefix(1);
  int digits = 0, points = 0;
  for (char c : body) {
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.')
      ++points;
    else
      return FieldState::Bad;
  }
  // Refuses a blank field, a lone "-" and "1.2.3"; the loop has already kept out exponents and
  // "inf", which strtod would accept.
  if (digits == 0 || points > 1) return FieldState::Bad;
  // The fields carry no zero before the point (".44", "-.44"), which strtod reads as is.
  const std::string s(f);
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() ? FieldState::Number : FieldState::Bad;
}

FieldState readInt(std::string_view f, int& v) {
  f = trim(f);
  if (allStars(f)) return FieldState::Stars;
  if (f.empty()) return FieldState::Bad;
  // "12.5" stops at the point with v already 12, hence the check of the end pointer; a value
  // beyond int sets ec.
  const auto [p, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
  return ec == std::errc() && p == f.data() + f.size() ? FieldState::Number : FieldState::Bad;
}

std::string cols(std::string_view line, int from, int to) {
  // Needs from >= 1: cols("ab", 2, 4) gives "b" and two blanks.
  std::string s(static_cast<std::size_t>(to - from + 1), ' ');
  for (int i = from; i <= to; ++i)
    if (static_cast<std::size_t>(i) <= line.size())
      s[static_cast<std::size_t>(i - from)] = line[static_cast<std::size_t>(i - 1)];
  return s;
}

std::string atLine(std::string_view name, int line, std::string_view what) {
  std::string s(name);
  s += ", line ";
  s += std::to_string(line);
  s += ": ";
  s += what;
  return s;
}

}  // namespace rb
