// The records that end a run on bad input data: a headline saying what is wrong, then
// where it is (the line of the input file, the field and its columns) and the record's
// text, so that the user can find it in the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rb {

struct Format;

// Where a record of the input file is at fault.
struct Where {
  long long line = 0;     // line of the input file (1 for the first)
  int field = -1;         // Field of the format text, or -1 for the record as a whole
  std::string_view note;  // added after the field, e.g. "A NUL BYTE" (may be empty)
  bool showText = true;   // the record's text follows
};

// The headline (free format), " LINE 40 OF THE INPUT FILE, FIELD EAST (COLUMNS 21-26):"
// and the record's first 80 characters behind a blank carriage control. Bytes that are not
// printable ASCII show as "?", so that the console and the report stay plain text.
std::vector<std::string> badRecord(std::string_view headline, const Where& w, const Format& fmt,
                                   std::string_view text);

// The text as it may be shown: its first n characters, anything but printable ASCII as "?".
std::string printable(std::string_view text, std::size_t n);

}  // namespace rb
