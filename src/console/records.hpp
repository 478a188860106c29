// Formatted records: the field edits every layout of the program is made of.
//
// A record is assembled left to right from literal texts and edited fields, e.g.
//   Record().A(" ANIMAL ID: ").I(2, id).str()
// Edits follow the classic fixed-field rules: numbers are right-aligned, a value that
// does not fit (or is not finite) fills its whole field with asterisks, fixed-point
// values below 1 in magnitude carry no zero before the point, and a value exactly
// halfway between two results rounds away from zero.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/text.hpp"  // charCount: the columns a text field's characters take

namespace rb {

// In and In.m: integer right-aligned in n columns, at least m digits.
std::string editI(int n, long long v, int m = 1);
// Fw.d: fixed point, d decimals, in w columns.
std::string editF(int w, int d, double v);
// Gw.d: general form with d significant digits in w columns.
std::string editG(int w, int d, double v);
// Aw: text left-justified in w columns (first w characters when longer).
std::string editA(int w, std::string_view s);

// A text of exactly n characters: cut or blank-padded (fixed-length text fields).
std::string fixed(std::string_view s, std::size_t n);

class Record {
 public:
  Record() = default;
  explicit Record(std::string_view text) { A(text); }

  Record& A(std::string_view s);  // text as it stands
  Record& A(int w, std::string_view s) { return A(editA(w, s)); }
  Record& I(int n, long long v, int m = 1) { return A(editI(n, v, m)); }
  Record& F(int w, int d, double v) { return A(editF(w, d, v)); }
  Record& G(int w, int d, double v) { return A(editG(w, d, v)); }
  Record& X(int n) { return A(std::string(n > 0 ? n : 0, ' ')); }
  // Tn: continue at position n (1-based); later text overwrites what stands there.
  Record& T(int n);

  const std::string& str() const { return text_; }
  operator std::string_view() const { return text_; }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

}  // namespace rb
