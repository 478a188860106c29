// Text from files and command lines as a terminal may be given it: a name from an export
// can hold anything, and an escape sequence printed raw retitles or recolours the terminal.
#pragma once

#include <string>
#include <string_view>

namespace rb {

// The text with every control character written out: line feed, carriage return and tab
// as \n, \r and \t, the other C0 controls, DEL, and the C1 controls (U+0080 to U+009F) as
// \xHH (the code point), and bytes that are not well-formed UTF-8 as \xHH too. Printable
// text, UTF-8 letters included, stays as it is.
std::string visible(std::string_view text);

// Whether the text is well-formed UTF-8 (ASCII included).
bool wellFormedUtf8(std::string_view text);

// Whether visible() would change the text.
bool needsEscape(std::string_view text);

}  // namespace rb
