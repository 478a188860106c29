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

// Parses a format text: "(" ... ")" holding, separated by commas, Tn, TLn, TRn, nX, Iw,
// Iw.m, Fw.d (Ew.d, Dw.d, Gw.d read alike) and repeat groups k(...); blanks are ignored
// anywhere. False when the text is malformed or does not read exactly four integer fields
// followed by two real fields; `fmt` is then untouched and `why` gets a one-line upper-case
// reason beginning "FORMAT TEXT ", e.g. "FORMAT TEXT HAS AN UNEXPECTED CHARACTER AT
// POSITION 7" or "FORMAT TEXT DOES NOT READ FOUR INTEGERS THEN TWO REALS".
bool parseFormat(std::string_view text, Format& fmt, std::string* why = nullptr);

// The fields of a record in the order they are decoded.
enum Field { F_ID, F_MONTH, F_DAY, F_YEAR, F_NORTH, F_EAST };
// "ID", "MONTH", "DAY", "YEAR", "NORTH", "EAST".
std::string_view fieldName(int field);

// Why a record was not decoded: which field, and whether it held a character that is not
// allowed or a number beyond what the field's value can hold.
struct DecodeFault {
  enum class Kind { None, BadCharacter, TooLarge };
  Kind kind = Kind::None;
  int field = -1;
};

// Decodes one record. A coordinate is the double nearest the decimal value its field
// writes: with implied decimals the digits over 10^digits, with a written point the value
// as written, each rounded once.
// Decodes one record (only its first 132 characters count; a shorter one reads as if
// blank-filled). False when a numeric field holds a character that is not allowed, or a
// value that does not fit (an integer beyond 32 bits, a coordinate beyond about 3.4E38); the
// outputs are then untouched and `fault`, when given, says which field failed and how.
bool decodeRecord(const Format& fmt, std::string_view line, int& id, std::array<int, 3>& date,
                  std::array<double, 2>& xy, DecodeFault* fault = nullptr);

// True when the field holds nothing but blanks in the record (columns past its end count as
// blanks), so that it reads as zero.
bool fieldBlank(const Format& fmt, std::string_view line, int field);

// The 60-character format text built from a LAYOUT (begin, end of ID, month, day, year;
// begin, end, digits of north; of east). Values the text cannot hold come out as asterisks,
// which parseFormat refuses.
std::string buildFmttxt(const std::array<int, 14>& layout);

// Column dialogue of menu item 6: asks all six fields, then sets LAYOUT and rebuilds FMTTXT.
// GETPAR and GETSET ask again until the columns fit the format text (begin 1 to 99, width
// 1 to 9, digits 0 to 9 and at most the width).
void GETPAR(Console& con, int& begin, int& end);
void GETSET(Console& con, int& begin, int& end, int& digits);
void columnDialogue(Console& con, RUNSET& rs);

}  // namespace rb
