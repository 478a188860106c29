// Text shown on a terminal: control characters and bytes that are not UTF-8 escaped,
// letters of every script kept.
#include "files/visible.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Visible, ControlCharactersAndBrokenUtf8AreEscapedLettersKept) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Elk 17", "Elk 17"},
      {"\xC3\x85sa \xE6\x9D\xB1 \xF0\x9F\x90\xBB", "\xC3\x85sa \xE6\x9D\xB1 \xF0\x9F\x90\xBB"},
      {"\x1B]0;title\x07", "\\x1B]0;title\\x07"},
      {"a\rb\nc\td", "a\\rb\\nc\\td"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7F", "\\x7F"},
      {"\xC2\x9B"
       "2J",
       "\\x9B2J"},                          // C1 control, as UTF-8
      {"\xC2\xA0", "\xC2\xA0"},             // no-break space: printable
      {"caf\xE9", "caf\\xE9"},              // ISO-8859-1, not UTF-8
      {"\xC0\xAF", "\\xC0\\xAF"},           // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"\xE6\x9D", "\\xE6\\x9D"},           // cut inside a character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rb::visible(c.in), c.out) << c.out;
    EXPECT_EQ(rb::needsEscape(c.in), c.in != c.out) << c.out;
  }
}

}  // namespace
