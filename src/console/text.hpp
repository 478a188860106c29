// Text, the one place for it: lengths of UTF-8 text in characters, trimming, and the grammar
// of the numeric fields of fixed-width records (the location records and the saved
// defaults read their numbers by it).
#pragma once

#include <cstddef>
#include <string_view>

namespace rb {

// UTF-8: the bytes of the well-formed sequence at s[i] (no overlong form, no surrogate,
// nothing above U+10FFFF), or 1 for a byte that begins none, which then stands for one
// character on its own. s[i] must exist.
std::size_t utf8SequenceAt(std::string_view s, std::size_t i);

// Characters, not bytes, fill the columns of a text field: a UTF-8 sequence is one
// character (a file name of accented letters takes the columns it shows in), and a byte
// that is not part of a valid sequence counts as one on its own. For ASCII text both counts
// agree, so every record of the program's own texts is unchanged.
std::size_t charCount(std::string_view s);
// Bytes taken by the first n characters of s (all of s when it has fewer).
std::size_t charBytes(std::string_view s, std::size_t n);

// The text without its trailing blanks.
std::string_view trimRight(std::string_view s);
// The text without the blanks and tabs around it.
std::string_view trim(std::string_view s);

// The numeric fields. `text` is a field's characters with its blanks taken out (blanks
// anywhere in a numeric field are ignored); an empty text is zero.
enum class FieldFault {
  None,
  BadCharacter,  // not of the grammar below
  TooLarge,      // of the grammar, but beyond what the value may be
};
// A whole number: an optional sign, then digits; the value must fit 32 bits. Past 32 bits
// the digits are still checked, so that a bad character is named as such.
FieldFault wholeField(std::string_view text, int& v);
// A real: an optional sign, digits with at most one point, an optional exponent (E or D
// and an optionally signed integer, or just a signed integer). Without a point the last
// `digits` digits are the fraction; with one, the point governs. The value is rounded once,
// correctly, however many digits the field has. An exponent written larger than
// `exponentLimit` is a bad character (0: any exponent, those beyond 100000 read as 100000);
// a value that is not finite is too large.
FieldFault realField(std::string_view text, int digits, double& v, long long exponentLimit = 0);

}  // namespace rb
