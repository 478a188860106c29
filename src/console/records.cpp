#include "console/records.hpp"

#include <cmath>
#include <cstdio>
#include <string>

namespace rb {
namespace {

std::string stars(int w) {
  return std::string(w > 0 ? w : 0, '*');
}

std::string rightAlign(const std::string& s, int w) {
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(w - s.size(), ' ') + s;
}

// Adds 1 to the last digit of a digit string; true when the carry ran out of the front.
bool incrementDigits(std::string& d) {
  for (auto i = d.size(); i-- > 0;) {
    if (d[i] == '9') {
      d[i] = '0';
    } else {
      ++d[i];
      return false;
    }
  }
  return true;
}

std::string printExact(const char* conv, int prec, double a) {
  int n = std::snprintf(nullptr, 0, conv, prec, a);
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(s.data(), s.size(), conv, prec, a);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

// Decides the rounding of a digit string cut after `keep` digits of `all`, rounding a half
// away from zero. `all` carries 20 guard digits, correctly rounded by the C library; only a
// guard run of "5000…0" can hide an exact expansion just below the half, so that case is
// settled from the exact expansion (`exact`, evaluated lazily).
template <class Exact>
bool roundsUp(const std::string& guard, Exact exact) {
  if (guard.empty() || guard[0] < '5') return false;
  if (guard[0] > '5') return true;
  for (std::size_t i = 1; i < guard.size(); ++i)
    if (guard[i] != '0') return true;
  const std::string e = exact();
  return !e.empty() && e[0] >= '5';
}

constexpr int kGuard = 20;

// Fixed-point digits of a >= 0 rounded to d decimals: integer digits and decimals.
void fixedDigits(double a, int d, std::string& ip, std::string& fp) {
  std::string s = printExact("%.*f", d + kGuard, a);
  auto dot = s.find('.');
  ip = s.substr(0, dot);
  std::string frac = s.substr(dot + 1);
  fp = frac.substr(0, d);
  bool up = roundsUp(frac.substr(d), [&] {
    std::string x = printExact("%.*f", 1100, a);
    return x.substr(x.find('.') + 1 + d);
  });
  if (up) {
    std::string all = ip + fp;
    if (incrementDigits(all)) all.insert(all.begin(), '1');
    ip = all.substr(0, all.size() - d);
    fp = all.substr(all.size() - d);
  }
}

// d significant digits of a > 0 rounded, and the decimal exponent of the first digit.
void sigDigits(double a, int d, std::string& digits, int& e10) {
  std::string s = printExact("%.*e", d - 1 + kGuard, a);
  auto epos = s.find('e');
  e10 = std::stoi(s.substr(epos + 1));
  std::string mant = s.substr(0, 1) + s.substr(2, epos - 2);
  digits = mant.substr(0, d);
  bool up = roundsUp(mant.substr(d), [&] {
    std::string x = printExact("%.*e", 800, a);
    auto ep = x.find('e');
    std::string m = x.substr(0, 1) + x.substr(2, ep - 2);
    return m.substr(d);
  });
  if (up && incrementDigits(digits)) {
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    ++e10;
  }
}

}  // namespace

std::string editI(int n, long long v, int m) {
  unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : v;
  std::string s = std::to_string(mag);
  if (static_cast<int>(s.size()) < m) s.insert(0, m - s.size(), '0');
  if (v < 0) s.insert(s.begin(), '-');
  return rightAlign(s, n);
}

std::string editF(int w, int d, double v) {
  if (!std::isfinite(v)) return stars(w);
  double a = std::fabs(v);
  if (a >= std::pow(10.0, w)) return stars(w);  // cannot fit, and keeps the printing short
  std::string ip, fp;
  fixedDigits(a, d, ip, fp);
  bool zero = ip.find_first_not_of('0') == std::string::npos &&
              fp.find_first_not_of('0') == std::string::npos;
  // No zero before the point below 1 (but "0." rather than a bare point when d is 0).
  if (ip == "0" && d > 0) ip.clear();
  std::string s = ip + "." + fp;
  // A negative value that rounds to zero is shown without its sign.
  if (v < 0 && !zero) s.insert(s.begin(), '-');
  return rightAlign(s, w);
}

std::string editG(int w, int d, double v) {
  if (!std::isfinite(v) || d < 1) return stars(w);
  double a = std::fabs(v);
  std::string digits;
  int k = 0;  // digits before the point of the rounded value (0.1 <= r < 1 gives 0)
  if (a == 0.0) {
    digits = std::string(d, '0');
  } else {
    int e10 = 0;
    sigDigits(a, d, digits, e10);
    k = e10 + 1;
  }
  std::string sign = v < 0 && a != 0.0 ? "-" : "";
  if (a == 0.0 || (k >= 0 && k <= d)) {
    std::string s = sign + digits.substr(0, k) + "." + digits.substr(k);
    if (static_cast<int>(s.size()) > w - 4) return stars(w);
    return rightAlign(s, w - 4) + "    ";
  }
  char ex[16];
  if (k >= -99 && k <= 99)
    std::snprintf(ex, sizeof ex, "E%c%02d", k < 0 ? '-' : '+', k < 0 ? -k : k);
  else
    std::snprintf(ex, sizeof ex, "%c%03d", k < 0 ? '-' : '+', k < 0 ? -k : k);
  return rightAlign(sign + "." + digits + ex, w);
}

std::string editA(int w, std::string_view s) {
  return fixed(s, static_cast<std::size_t>(w > 0 ? w : 0));
}

std::string fixed(std::string_view s, std::size_t n) {
  const std::size_t bytes = charBytes(s, n);
  std::string r(s.substr(0, bytes));
  r.append(n - charCount(r), ' ');
  return r;
}

Record& Record::A(std::string_view s) {
  if (pos_ > text_.size()) text_.resize(pos_, ' ');
  if (pos_ + s.size() > text_.size()) text_.resize(pos_ + s.size(), ' ');
  text_.replace(pos_, s.size(), s);
  pos_ += s.size();
  return *this;
}

Record& Record::T(int n) {
  pos_ = n > 1 ? static_cast<std::size_t>(n - 1) : 0;
  if (pos_ > text_.size()) text_.resize(pos_, ' ');
  return *this;
}

}  // namespace rb
