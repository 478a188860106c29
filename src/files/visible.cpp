/*
 * Walks text one UTF-8 sequence at a time, either to write out what a terminal might act on or to
 * judge the encoding. Both walks step by the length one shared decoder returns, and 0 marks bad
 * bytes: the rewriting walk escapes a byte and goes on, the checking walk stops.
 */
#include "files/visible.hpp"

namespace rb {

namespace {

const char kHex[] = "0123456789ABCDEF";

// Writes the low eight bits only, so v must not exceed FF.
void hex(std::string& out, unsigned v) {
  out += "\\x";
  out += kHex[(v >> 4) & 0xF];
  out += kHex[v & 0xF];
}

// The length of the well-formed UTF-8 sequence at s[k] (1 to 4), or 0 when the bytes there
// are not one: overlong forms, surrogates and code points beyond U+10FFFF included.
std::size_t sequence(std::string_view s, std::size_t k, unsigned& cp) {
  const auto b = static_cast<unsigned char>(s[k]);
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  std::size_t n = 0;
  // These bounds narrow for the second byte alone; later bytes take the full 80 to BF.
  unsigned lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    cp = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    cp = b & 0x0Fu;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    cp = b & 0x07u;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (k + n > s.size()) return 0;
  for (std::size_t j = 1; j < n; ++j) {
    const auto c = static_cast<unsigned char>(s[k + j]);
    if (c < (j == 1 ? lo : 0x80u) || c > (j == 1 ? hi : 0xBFu)) return 0;
    // Six bits per continuation byte: C3 A9 gives 3 << 6 | 29 = E9.
    cp = (cp << 6) | (c & 0x3Fu);
  }
  return n;
}

}  // namespace

std::string visible(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t k = 0; k < s.size();) {
    unsigned cp = 0;
    const std::size_t n = sequence(s, k, cp);
    if (n == 0) {
      hex(out, static_cast<unsigned char>(s[k]));
      // Skipping one byte keeps a good character after a cut sequence: E2 41 becomes \xE2A.
      ++k;
      continue;
    }
    if (cp == '\n')
      out += "\\n";
    else if (cp == '\r')
      out += "\\r";
    else if (cp == '\t')
      out += "\\t";
    else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
      hex(out, cp);
    else
      out.append(s.substr(k, n));
    k += n;
  }
  return out;
}

bool wellFormedUtf8(std::string_view s) {
  for (std::size_t k = 0; k < s.size();) {
    unsigned cp = 0;
    const std::size_t n = sequence(s, k, cp);
    if (n == 0) return false;
    k += n;
  }
  return true;
}

bool needsEscape(std::string_view s) {
  return visible(s) != s;
}

}  // namespace rb
