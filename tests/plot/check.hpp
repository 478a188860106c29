// Checkers for the picture: XML well-formedness, and the pixels of a PNG as rendered.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace plottest {

// A minimal well-formedness check: one root element, tags nested and closed in order,
// attributes quoted and not repeated, only the five predefined entities and character
// references, no '<' or bare '&' in text or attribute values. Returns "" or the fault.
inline std::string xmlFault(const std::string& s) {
  // Names of the elements still open, innermost last: a start tag pushes, and an end tag has to
  // equal the last one, which is what enforces nesting.
  std::vector<std::string> open;
  std::size_t i = 0;
  int roots = 0;
  // The cast to unsigned char matters: std::isalnum is undefined for negative values, which bytes
  // of UTF-8 text can be where char is signed.
  auto nameChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' ||
           c == '.';
  };
  // Takes the text between the '&' and the next ';', however far off that is, and judges it whole:
  // "&amp;" gives "amp", while a bare '&' gives a long stretch that matches nothing.
  auto entityOk = [&](std::size_t at) {  // s[at] == '&'
    const std::size_t semi = s.find(';', at);
    if (semi == std::string::npos) return false;
    const std::string e = s.substr(at + 1, semi - at - 1);
    if (e == "amp" || e == "lt" || e == "gt" || e == "quot" || e == "apos") return true;
    // Decimal digits only, and at least one: "&#65;" passes and "&#;" does not.
    if (e.size() > 1 && e[0] == '#') {
      for (std::size_t k = 1; k < e.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(e[k]))) return false;
      return true;
    }
    return false;
  };
  // A declaration is skipped unread, and only at the very start; a later "<?" falls through to the
  // start-tag branch and ends as an empty tag name.
  if (s.rfind("<?xml", 0) == 0) {
    i = s.find("?>");
    if (i == std::string::npos) return "unclosed XML declaration";
    i += 2;
  }
  while (i < s.size()) {
    if (s[i] != '<') {
      if (s[i] == '&' && !entityOk(i)) return "bad entity at " + std::to_string(i);
      if (open.empty() && !std::isspace(static_cast<unsigned char>(s[i])))
        return "text outside the root at " + std::to_string(i);
      ++i;
      continue;
    }
    // Has to come before the start-tag branch, since '!' is no name character and a comment would
    // be reported as an empty tag name.
    if (s.compare(i, 4, "<!--") == 0) {
      const std::size_t e = s.find("-->", i);
      if (e == std::string::npos) return "unclosed comment";
      i = e + 3;
      continue;
    }
    if (s.compare(i, 2, "</") == 0) {
      std::size_t j = i + 2;
      while (j < s.size() && nameChar(s[j])) ++j;
      const std::string name = s.substr(i + 2, j - i - 2);
      while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
      if (j >= s.size() || s[j] != '>') return "bad end tag " + name;
      if (open.empty() || open.back() != name) return "end tag " + name + " does not match";
      open.pop_back();
      i = j + 1;
      continue;
    }
    std::size_t j = i + 1;
    while (j < s.size() && nameChar(s[j])) ++j;
    const std::string name = s.substr(i + 1, j - i - 1);
    if (name.empty()) return "empty tag name at " + std::to_string(i);
    std::vector<std::string> attrs;
    for (;;) {
      while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
      if (j >= s.size()) return "unclosed tag " + name;
      // The loop leaves j on the '>' or on the '/' of "/>"; the code after it tells the two apart
      // by that character.
      if (s[j] == '>' || s.compare(j, 2, "/>") == 0) break;
      std::size_t k = j;
      while (k < s.size() && nameChar(s[k])) ++k;
      const std::string an = s.substr(j, k - j);
      // The tests run in this order so that s[k] and s[k + 1] are read only once k + 1 is known to
      // lie inside the string.
      if (an.empty() || k + 1 >= s.size() || s[k] != '=' || (s[k + 1] != '"' && s[k + 1] != '\''))
        return "bad attribute in " + name + " at " + std::to_string(j);
      for (const std::string& a : attrs)
        if (a == an) return "repeated attribute " + an + " in " + name;
      attrs.push_back(an);
      const char q = s[k + 1];
      // The value ends at the same kind of quote that opened it, so the other kind may stand
      // inside.
      const std::size_t e = s.find(q, k + 2);
      if (e == std::string::npos) return "unclosed attribute value";
      for (std::size_t m = k + 2; m < e; ++m) {
        if (s[m] == '<') return "'<' in attribute " + an;
        if (s[m] == '&' && !entityOk(m)) return "bad entity in attribute " + an;
      }
      j = e + 1;
    }
    // An empty stack here means a new root. It is counted before the push, so that a self-closing
    // root such as "<svg/>" counts as well.
    if (open.empty()) {
      if (++roots > 1) return "more than one root element";
    }
    if (s[j] == '>') {
      open.push_back(name);
      i = j + 1;
    } else {
      // A self-closing tag is never pushed, as no end tag will come to pop it.
      i = j + 2;
    }
  }
  if (!open.empty()) return "unclosed element " + open.back();
  // More than one root has returned above, so this catches zero: empty text, or nothing but
  // whitespace and comments.
  if (roots != 1) return "no root element";
  return "";
}

inline bool haveXmllint() {
  // The shell is asked once per process; later calls reuse the answer.
  static const bool have = std::system("command -v xmllint >/dev/null 2>&1") == 0;
  return have;
}

// What xmllint (Debian libxml2-utils), a full XML parser, says of the SVG text: "" when it
// parses, else its messages. Every picture a test makes goes through it; without xmllint
// only the checker above looks at them, and Svg.CheckerFindsFaults is skipped saying so.
inline std::string xmllintFault(const std::string& svg) {
  if (!haveXmllint()) return "";
  // A writable array, because mkstemp puts the unique name in place of the X's. It also creates
  // the file, so the descriptor can be closed at once and the file reopened by name.
  char name[] = "/tmp/rb_plot_lint_XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) return "cannot make a temporary file for xmllint";
  ::close(fd);
  {
    // The inner block closes the stream, and so flushes it, before xmllint opens the file.
    std::ofstream o(name, std::ios::binary);
    o << svg;
  }
  const std::string msgs = std::string(name) + ".msg";
  const std::string cmd = "xmllint --noout '" + std::string(name) + "' > '" + msgs + "' 2>&1";
  const int st = std::system(cmd.c_str());
  std::ifstream in(msgs, std::ios::binary);
  std::stringstream m;
  m << in.rdbuf();
  std::remove(name);
  std::remove(msgs.c_str());
  if (st == 0) return "";
  // A failure without messages still needs a text, since "" means that the picture parsed.
  return m.str().empty() ? "xmllint failed" : m.str();
}

// Both checkers: "" for a picture an XML reader takes.
inline std::string svgFault(const std::string& svg) {
  const std::string own = xmlFault(svg);
  return own.empty() ? xmllintFault(svg) : own;
}

// A decoded 8-bit RGB or RGBA PNG.
struct Image {
  int w = 0, h = 0, channels = 0;
  std::vector<std::uint8_t> px;  // rows top to bottom, channels per pixel
  const std::uint8_t* at(int x, int y) const {
    // No bounds check: x must be in 0..w-1 and y in 0..h-1. With w 4 and 3 channels, pixel (1, 2)
    // starts at byte (2 * 4 + 1) * 3 = 27.
    return &px[(static_cast<std::size_t>(y) * w + x) * channels];
  }
};

// zlib's uncompress, taken from the shared library that every Debian system has, so that
// the test needs no development package.
using Uncompress = int (*)(unsigned char*, unsigned long*, const unsigned char*, unsigned long);
inline Uncompress zlibUncompress() {
  // Looked up once. The library is never closed, so the pointer stays valid; it is null when the
  // library or the symbol is missing, which callers have to test.
  static Uncompress fn = [] {
    void* h = dlopen("libz.so.1", RTLD_NOW);
    return h ? reinterpret_cast<Uncompress>(dlsym(h, "uncompress")) : nullptr;
  }();
  return fn;
}

inline std::uint32_t be32(const std::string& s, std::size_t at) {
  // Each byte passes through uint8_t first, or a negative char would spread its sign over the
  // higher bits. Bytes 0, 0, 1, 44 give 300. The caller makes sure that four bytes are there.
  return (std::uint32_t(std::uint8_t(s[at])) << 24) |
         (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint32_t(std::uint8_t(s[at + 3]));
}

// "" on success, else what was wrong.
inline std::string decodePng(const std::string& path, Image& img) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string s = ss.str();
  // A file that cannot be opened reads as an empty string and ends here too.
  if (s.size() < 8 || s.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return "not a PNG";
  std::string idat;
  int depth = 0, colour = 0, interlace = 0;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence the step of 12 +
  // len. The CRC is not compared.
  for (std::size_t p = 8; p + 8 <= s.size();) {
    const std::uint32_t len = be32(s, p);
    const std::string type = s.substr(p + 4, 4);
    if (p + 12 + len > s.size()) return "truncated chunk";
    if (type == "IHDR") {
      img.w = static_cast<int>(be32(s, p + 8));
      img.h = static_cast<int>(be32(s, p + 12));
      depth = std::uint8_t(s[p + 16]);
      colour = std::uint8_t(s[p + 17]);
      interlace = std::uint8_t(s[p + 20]);
    } else if (type == "IDAT") {
      // The compressed stream may be split over several IDAT chunks at any byte, so the pieces are
      // joined before inflating.
      idat += s.substr(p + 8, len);
    }
    p += 12 + len;
  }
  // Without an IHDR chunk the depth is still 0, so such a file is refused here as well.
  if (depth != 8 || interlace != 0 || (colour != 2 && colour != 6))
    return "unsupported PNG kind (depth " + std::to_string(depth) + ", colour " +
           std::to_string(colour) + ")";
  img.channels = colour == 6 ? 4 : 3;
  const std::size_t stride = static_cast<std::size_t>(img.w) * img.channels;
  // Each row is preceded by one filter byte: a 2 by 2 RGB image has a stride of 6 and inflates to
  // (6 + 1) * 2 = 14 bytes.
  std::vector<std::uint8_t> raw((stride + 1) * img.h);
  unsigned long rawLen = raw.size();
  Uncompress un = zlibUncompress();
  if (un == nullptr) return "no zlib";
  // rawLen goes in as the room available and comes back as the bytes written; a stream that is too
  // short fails the comparison after it.
  if (un(raw.data(), &rawLen, reinterpret_cast<const unsigned char*>(idat.data()), idat.size()) !=
          0 ||
      rawLen != raw.size())
    return "bad image data";
  img.px.assign(stride * img.h, 0);
  const int bpp = img.channels;
  // Undoes the row filters. They refer to bytes already restored, to the left and in the row
  // above, so rows must go top down and bytes left to right.
  for (int y = 0; y < img.h; ++y) {
    const std::uint8_t f = raw[y * (stride + 1)];
    const std::uint8_t* src = &raw[y * (stride + 1) + 1];
    std::uint8_t* row = &img.px[y * stride];
    const std::uint8_t* up = y > 0 ? &img.px[(y - 1) * stride] : nullptr;
    for (std::size_t x = 0; x < stride; ++x) {
      // The same channel of the pixel to the left, bpp bytes back; neighbours outside the image
      // count as 0.
      const int a = x >= static_cast<std::size_t>(bpp) ? row[x - bpp] : 0;
      const int b = up ? up[x] : 0;
      const int c = (up && x >= static_cast<std::size_t>(bpp)) ? up[x - bpp] : 0;
      int v = src[x];
      switch (f) {
        case 0:
          break;
        case 1:
          v += a;
          break;
        case 2:
          v += b;
          break;
        case 3:
          // Summed as int, so 200 and 100 average to 150 without wrapping.
          v += (a + b) / 2;
          break;
        case 4: {
          // The Paeth predictor: of a, b and c, the one nearest to a + b - c, ties going to a,
          // then b. For a 10, b 20, c 12 the distances are 8, 2 and 6, so b is taken.
          const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
          v += (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          break;
        }
        default:
          return "bad filter " + std::to_string(f);
      }
      // Filter arithmetic is modulo 256, which the narrowing cast gives: 250 + 10 is stored as 4.
      row[x] = static_cast<std::uint8_t>(v);
    }
  }
  return "";
}

// The SVG group of panel k (from 1), or "" when there is none.
inline std::string panelOf(const std::string& svg, int k) {
  // The closing quote is part of the search text, so that panel 1 does not match "panel-10".
  const std::string open = "<g id=\"panel-" + std::to_string(k) + "\"";
  const std::size_t b = svg.find(open);
  if (b == std::string::npos) return "";
  // The piece runs to the start of the next panel, not to its own end tag; for the last panel it
  // takes in the rest of the SVG.
  const std::size_t e = svg.find("<g id=\"panel-", b + open.size());
  return svg.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

// How often `what` stands in s (overlapping occurrences count).
inline int count(const std::string& s, const std::string& what) {
  int n = 0;
  // Moving on by one character instead of the length of `what` is what counts overlaps: "aa"
  // stands twice in "aaa".
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

}  // namespace plottest
