// Decoding one location record with a parsed format text.
#include <algorithm>
#include <array>
#include <cmath>

#include "console/text.hpp"
#include "input/fmttxt.hpp"

namespace rb {

namespace {

constexpr int kRecordWidth = 132;  // columns of a record that count
constexpr double kMaxCoordinate = 3.4028234663852886e38;

// The non-blank characters of a field: blanks anywhere in a numeric field are ignored,
// and columns past the end of the line are blanks. At most a whole record of them.
struct FieldText {
  std::array<char, kRecordWidth> c;  // the first n hold the field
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

// The field's non-blank characters: a view into the record when they stand together (a
// number aligned either way in its columns, as nearly every field is), else gathered
// into t.
std::string_view fieldText(std::string_view rec, const FieldSpec& f, FieldText& t) {
  const auto first = static_cast<std::size_t>(std::max(f.col, 1) - 1);
  if (first >= rec.size() || f.width <= 0) return {};
  std::size_t a = first, b = std::min(first + static_cast<std::size_t>(f.width), rec.size());
  while (a < b && rec[a] == ' ') ++a;
  while (b > a && rec[b - 1] == ' ') --b;
  const std::string_view s = rec.substr(a, b - a);
  if (s.find(' ') == std::string_view::npos) return s;
  gather(rec, f, t);
  return std::string_view(t.c.data(), static_cast<std::size_t>(t.n));
}

using Kind = DecodeFault::Kind;

Kind kindOf(FieldFault f) {
  switch (f) {
    case FieldFault::None:
      return Kind::None;
    case FieldFault::BadCharacter:
      return Kind::BadCharacter;
    case FieldFault::TooLarge:
      break;
  }
  return Kind::TooLarge;
}

// The grammar is the one of every numeric field (console/text.hpp).
Kind toInt(std::string_view t, int& v) {
  return kindOf(wholeField(t, v));
}

Kind toReal(std::string_view t, int digits, double& v) {
  double f = 0.0;
  const FieldFault fault = realField(t, digits, f);
  if (fault != FieldFault::None) return kindOf(fault);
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
    const std::string_view text = fieldText(rec, f, t);
    const Kind kind = k < 4 ? toInt(text, iv[k]) : toReal(text, f.digits, rv[k - 4]);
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
  return fieldText(rec, fmt.field[static_cast<std::size_t>(field)], t).empty();
}

}  // namespace rb
