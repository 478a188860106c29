// The input format text: built from the column layout, parsed at run time, and used to
// decode one location record into ID, month, day, year, north and east.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace rb {

class Console;
struct RUNSET;

// One field of a parsed format text: where it starts (1-based), its width, and for a
// real the implied decimal digits.
struct FieldSpec {
  int col = 1;
  int width = 0;
  int digits = 0;
  bool real = false;
};

// A format text reduced to the six fields it reads: four integers, then two reals.
struct Format {
  std::array<FieldSpec, 6> field{};
};

// Parses a format text. False (with a reason in `why`) when the text is malformed or does
// not describe four integer fields followed by two real fields; `fmt` is then untouched.
bool parseFormat(std::string_view text, Format& fmt, std::string* why = nullptr);

// Decodes one record (only its first 132 characters count; a shorter one reads as if
// blank-filled). False when a numeric field holds a character that is not allowed.
bool decodeRecord(const Format& fmt, std::string_view line, int& id, std::array<int, 3>& date,
                  std::array<float, 2>& xy);

// The 60-character format text built from a LAYOUT.
std::string buildFmttxt(const std::array<int, 14>& layout);

// Column dialogue of menu item 6: asks all six fields, then rebuilds FMTTXT.
void GETPAR(Console& con, int& begin, int& end);
void GETSET(Console& con, int& begin, int& end, int& digits);
void columnDialogue(Console& con, RUNSET& rs);

}  // namespace rb
