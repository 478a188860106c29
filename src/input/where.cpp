/*
 * Builds the lines of a message about one input record: the headline, the line and field it
 * concerns, and, if asked for, the record's text passed through printable().
 */
#include "input/where.hpp"

#include "console/sink.hpp"
#include "input/fmttxt.hpp"

namespace rb {

namespace {
constexpr std::size_t kShown = 80;  // characters of a record shown
}

std::string printable(std::string_view text, std::size_t n) {
  std::string s(text.substr(0, n));
  for (char& c : s) {
    const auto u = static_cast<unsigned char>(c);
    // One mark for each byte, so later characters keep their columns; a tab becomes a single '?'.
    if (u < 0x20 || u > 0x7e) c = '?';
  }
  return s;
}

std::vector<std::string> badRecord(std::string_view headline, const Where& w, const Format& fmt,
                                   std::string_view text) {
  std::vector<std::string> r = freeFormat({headline});
  std::string at = " LINE " + std::to_string(w.line) + " OF THE INPUT FILE";
  // Any other field number, such as -1, leaves the message with the line alone.
  if (w.field >= 0 && w.field < 6) {
    const FieldSpec& f = fmt.field[static_cast<std::size_t>(w.field)];
    // Both ends count: column 5 with width 3 gives 5-7.
    at += ", FIELD " + std::string(fieldName(w.field)) + " (COLUMNS " + std::to_string(f.col) +
          "-" + std::to_string(f.col + f.width - 1) + ")";
  }
  if (!w.note.empty()) at += ", " + std::string(w.note);
  if (w.showText) at += ":";
  r.push_back(at);
  if (w.showText) r.push_back(" " + printable(text, kShown));
  return r;
}

}  // namespace rb
