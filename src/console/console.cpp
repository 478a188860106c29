#include "console/console.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "console/records.hpp"
#include "console/signals.hpp"
#include "console/term.hpp"

namespace rb {

namespace {
constexpr std::size_t kFreeWidth = 79;  // characters after the carriage-control blank

bool isSep(char c) {
  return c == ' ' || c == ',' || c == '\t';
}
}  // namespace

std::vector<std::string> freeFormat(std::initializer_list<Free> items) {
  std::vector<std::string> recs(1, " ");
  auto room = [&] { return kFreeWidth - (recs.back().size() - 1); };
  for (const Free& it : items) {
    std::string text;
    bool number = true;
    if (auto* s = std::get_if<std::string_view>(&it.v)) {
      text = std::string(*s);
      number = false;
    } else if (auto* i = std::get_if<long long>(&it.v)) {
      text = editI(11, *i);
    } else {
      text = editG(24, 15, std::get<double>(it.v));
    }
    if (number) {
      if (text.size() > room()) recs.emplace_back(" ");
      recs.back() += text;
      continue;
    }
    std::string_view rest = text;
    while (rest.size() > room()) {
      std::size_t n = room();
      recs.back() += rest.substr(0, n);
      rest.remove_prefix(n);
      recs.emplace_back(" ");
    }
    recs.back() += rest;
  }
  return recs;
}

Console::Console(std::istream& in, std::ostream& out, bool echo)
    : in_(in), out_(out), echo_(echo) {}

void Console::begin(char cc) {
  if (open_line_) out_ << '\n';
  open_line_ = false;
  // A new page has no meaning on a scrolling console: it shows as a blank line.
  if (cc == '0' || cc == '1') out_ << '\n';
}

void Console::put(std::string_view record) {
  std::lock_guard lock(mu_);
  begin(record.empty() ? ' ' : record[0]);
  if (record.size() > 1) out_ << record.substr(1);
  out_ << '\n';
}

void Console::prompt(std::string_view record) {
  std::lock_guard lock(mu_);
  begin(record.empty() ? ' ' : record[0]);
  if (record.size() > 1) out_ << record.substr(1);
  out_.flush();
  open_line_ = true;
}

void Console::finalLine(std::string_view text) {
  std::lock_guard lock(mu_);
  if (open_line_) out_ << '\n';
  open_line_ = false;
  out_ << text << '\n';
  out_.flush();
}

std::string Console::line() {
  std::string s;
  {
    std::lock_guard lock(mu_);
    out_.flush();
    // Only a bounded prefix of the line is kept: an answer never needs more, and a line
    // without end (a binary stream on standard input) must not fill the memory.
    std::streambuf* sb = in_.rdbuf();
    bool any = false;
    if (sb != nullptr) {
      for (int c = sb->sbumpc(); c != std::char_traits<char>::eof(); c = sb->sbumpc()) {
        any = true;
        if (c == '\n') break;
        if (s.size() < kAnswerKeep) s.push_back(static_cast<char>(c));
      }
    }
    if (any) {
      if (!s.empty() && s.back() == '\r') s.pop_back();
      // A terminal shows what was typed; a script's answers are echoed so that the
      // transcript reads like a typed session.
      // (On a terminal the typed line end has already moved the cursor.)
      if (echo_) out_ << s << '\n';
      open_line_ = false;
      return s;
    }
    in_.setstate(std::ios::eofbit);
  }
  // A stop signal breaks off the wait for an answer: that is not the end of the input.
  if (pendingSignal() != 0) throw Interrupted{pendingSignal()};
  ABTERM(*this, freeFormat({"END OF CONSOLE INPUT"}));
}

char Console::answer() {
  std::string s = line();
  return s.empty() ? ' ' : s[0];
}

bool parseFreeInt(std::string_view tok, int& v) {
  std::size_t i = 0;
  bool neg = false;
  if (i < tok.size() && (tok[i] == '+' || tok[i] == '-')) neg = tok[i++] == '-';
  if (i == tok.size()) return false;
  long long acc = 0;
  for (; i < tok.size(); ++i) {
    if (tok[i] < '0' || tok[i] > '9') return false;
    acc = acc * 10 + (tok[i] - '0');
    if (acc > 2147483648LL) return false;
  }
  if (neg) acc = -acc;
  if (acc > 2147483647LL || acc < -2147483648LL) return false;
  v = static_cast<int>(acc);
  return true;
}

bool parseFreeReal(std::string_view tok, double& v) {
  // sign, digits with at most one point (at least one digit), optional exponent E or D
  // with an optionally signed integer.
  std::string norm;
  std::size_t i = 0;
  if (i < tok.size() && (tok[i] == '+' || tok[i] == '-')) norm += tok[i++];
  int digits = 0;
  bool point = false;
  for (; i < tok.size(); ++i) {
    char c = tok[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      norm += c;
    } else if (c == '.' && !point) {
      point = true;
      norm += c;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i < tok.size()) {
    char c = tok[i];
    if (c != 'E' && c != 'e' && c != 'D' && c != 'd') return false;
    norm += 'e';
    ++i;
    if (i < tok.size() && (tok[i] == '+' || tok[i] == '-')) norm += tok[i++];
    int ed = 0;
    for (; i < tok.size(); ++i) {
      if (tok[i] < '0' || tok[i] > '9') return false;
      if (++ed > 4) return false;
      norm += tok[i];
    }
    if (ed == 0) return false;
  }
  double d = std::strtod(norm.c_str(), nullptr);
  if (!std::isfinite(d)) return false;
  v = d;
  return true;
}

namespace {
template <class T, class Parse>
void readValues(Console& con, std::span<T> out, Parse parse) {
  // Values are gathered apart and handed over only when the read is complete, so that a
  // refused answer never reaches the caller's variables.
  std::array<T, 16> v{};
  const std::size_t want = out.size() < v.size() ? out.size() : v.size();
  std::size_t got = 0;
  while (got < want) {
    std::string s = con.line();
    std::size_t i = 0;
    bool bad = false;
    while (got < want && i < s.size()) {
      while (i < s.size() && isSep(s[i])) ++i;
      if (i == s.size()) break;
      std::size_t j = i;
      while (j < s.size() && !isSep(s[j])) ++j;
      if (!parse(std::string_view(s).substr(i, j - i), v[got])) {
        bad = true;
        break;
      }
      ++got;
      i = j;
    }
    if (bad) {
      con.free({"INVALID NUMBER, PLEASE REENTER"});
      got = 0;
    }
  }
  for (std::size_t k = 0; k < want; ++k) out[k] = v[k];
}
}  // namespace

void Console::ints(std::span<int> v) {
  readValues(*this, v, parseFreeInt);
}
int Console::int1() {
  int v = 0;
  ints(std::span<int>(&v, 1));
  return v;
}
void Console::reals(std::span<double> v) {
  readValues(*this, v, parseFreeReal);
}
double Console::real1() {
  double v = 0;
  reals(std::span<double>(&v, 1));
  return v;
}

}  // namespace rb
