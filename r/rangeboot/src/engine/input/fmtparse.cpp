// Run-time interpretation of an input format text. The text is read twice: a first pass
// checks its syntax with every group taken once, a second pass carries out the repeats and
// the column moves and collects the fields. Nothing is written to the caller's Format
// unless both passes succeed, so a bad text is never half applied.
#include <algorithm>
#include <cctype>
#include <string>

#include "input/fmttxt.hpp"

namespace rb {

namespace {

constexpr int kMaxNumber = 9999;           // counts, columns and widths: far beyond any record
constexpr int kMaxDepth = 16;              // nesting of parenthesised groups
constexpr long kMaxSteps = 100000;         // elements carried out, repeats included
constexpr long long kFarColumn = 1000000;  // any column past the record reads as blank

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  bool run(Format& fmt, std::string* why) {
    for (bool exec : {false, true}) {
      exec_ = exec;
      i_ = 0;
      pos_ = 1;
      n_ = 0;
      steps_ = 0;
      if (!whole()) {
        if (why != nullptr) *why = err_;
        return false;
      }
    }
    bool shape = n_ == 6;
    for (int k = 0; shape && k < 6; ++k) shape = f_.field[k].real == (k >= 4);
    if (!shape) {
      if (why != nullptr) *why = "FORMAT TEXT DOES NOT READ FOUR INTEGERS THEN TWO REALS";
      return false;
    }
    fmt = f_;
    return true;
  }

 private:
  // The next character that is not a blank, in upper case; '\0' at the end of the text.
  char peek() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
    if (i_ == s_.size()) return '\0';
    return static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i_])));
  }

  bool fail(const char* what) {
    err_ = std::string("FORMAT TEXT ") + what + " AT POSITION " + std::to_string(i_ + 1);
    return false;
  }

  bool unexpected() {
    if (peek() == '\0') return fail("ENDS TOO EARLY");
    return fail("HAS AN UNEXPECTED CHARACTER");
  }

  bool isDigit() { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }

  // Digits (blanks among them ignored) giving a value from lo to kMaxNumber.
  bool number(int& v, int lo) {
    if (!isDigit()) return unexpected();
    const std::size_t at = i_;
    long long acc = 0;
    while (isDigit()) {
      acc = std::min<long long>(acc * 10 + (s_[i_] - '0'), kMaxNumber + 1LL);
      ++i_;
    }
    if (acc < lo || acc > kMaxNumber) {
      i_ = at;
      return fail("HAS A NUMBER OUT OF RANGE");
    }
    v = static_cast<int>(acc);
    return true;
  }

  bool step() {
    if (++steps_ > kMaxSteps) return fail("REPEATS TOO MANY TIMES");
    return true;
  }

  bool whole() {
    if (peek() != '(') return fail("DOES NOT BEGIN WITH (");
    ++i_;
    if (!list(1)) return false;
    if (peek() != ')') return unexpected();
    ++i_;
    if (peek() != '\0') return fail("HAS TEXT AFTER ITS CLOSING )");
    return true;
  }

  bool list(int depth) {
    if (depth > kMaxDepth) return fail("HAS GROUPS NESTED TOO DEEPLY");
    for (;;) {
      if (!item(depth)) return false;
      if (peek() != ',') return true;
      ++i_;
    }
  }

  bool item(int depth) {
    int k = 1;
    const bool counted = isDigit();
    if (counted && !number(k, 1)) return false;
    const char c = peek();
    if (c == '(') {
      ++i_;
      const std::size_t start = i_;
      // Once all six fields are placed, columns no longer matter: one pass through the
      // group is enough to find a seventh field.
      const int reps = (exec_ && n_ < 6) ? k : 1;
      for (int r = 0; r < reps; ++r) {
        i_ = start;
        if (!list(depth + 1)) return false;
      }
      if (peek() != ')') return unexpected();
      ++i_;
      return true;
    }
    if (c == 'X') {
      ++i_;
      return move(pos_ + k);
    }
    if (c == 'T') {
      if (counted) return unexpected();
      ++i_;
      const char how = peek();
      if (how == 'L' || how == 'R') ++i_;
      int n = 0;
      if (!number(n, 1)) return false;
      if (how == 'L') return move(std::max<long long>(1, pos_ - n));
      if (how == 'R') return move(pos_ + n);
      return move(n);
    }
    if (c == 'I' || c == 'F' || c == 'E' || c == 'D' || c == 'G') {
      ++i_;
      int w = 0, d = 0;
      if (!number(w, 1)) return false;
      const bool real = c != 'I';
      if (real || peek() == '.') {
        // Iw.m: the minimum digit count matters only on output.
        if (peek() != '.') return unexpected();
        ++i_;
        if (!number(d, 0)) return false;
      }
      if (!exec_) return true;
      for (int r = 0; r < k; ++r) {
        if (!step()) return false;
        if (n_ == 6) return fail("HAS MORE THAN SIX FIELDS");
        f_.field[n_++] =
            FieldSpec{static_cast<int>(std::min(pos_, kFarColumn)), w, real ? d : 0, real};
        pos_ += w;
      }
      return true;
    }
    return unexpected();
  }

  bool move(long long to) {
    if (!exec_) return true;
    if (!step()) return false;
    pos_ = std::min(to, kFarColumn);
    return true;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  bool exec_ = false;
  long long pos_ = 1;  // column the next field starts at
  int n_ = 0;          // fields placed so far
  long steps_ = 0;
  Format f_{};
  std::string err_;
};

}  // namespace

bool parseFormat(std::string_view text, Format& fmt, std::string* why) {
  return Parser(text).run(fmt, why);
}

}  // namespace rb
