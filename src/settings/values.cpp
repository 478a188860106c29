#include "settings/values.hpp"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <span>

#include "console/records.hpp"
#include "input/fmttxt.hpp"
#include "regression/nlreg.hpp"
#include "run/types.hpp"
#include "settings/defaults.hpp"

namespace rb {

namespace {

constexpr int kRecordColumns = 132;  // columns of a location record that are read

// The digits implied in the saved field when it holds no decimal point.
constexpr int kCritImplied = 1;

bool readsBack(const std::string& t, double v) {
  double back = 0.0;
  // Exact comparison intended: the saved text must give the very value in effect.
  return t.find('*') == std::string::npos && convertReal(t, kCritImplied, back) && back == v;
}

}  // namespace

bool critText(double crit, std::string& text) {
  for (int d = 1; d < CRIT_WIDTH; ++d) {
    text = editF(CRIT_WIDTH, d, crit);
    if (readsBack(text, crit)) return true;
  }
  // ".dE+XX": one significant digit, the point first, as the real forms of the program
  // write exponents.
  if (crit > 0.0 && std::isfinite(crit)) {
    char m[32];
    std::snprintf(m, sizeof m, "%.0e", crit);  // "1e-06": digit, then the exponent
    const int e = std::atoi(m + 2) + 1;
    if (e >= -99 && e <= 99) {
      char t[16];
      std::snprintf(t, sizeof t, ".%cE%c%02d", m[0], e < 0 ? '-' : '+', e < 0 ? -e : e);
      text = t;
      if (readsBack(text, crit)) return true;
    }
  }
  text = editF(CRIT_WIDTH, 1, crit);
  return false;
}

std::string critText(double crit) {
  std::string t;
  critText(crit, t);
  return t;
}

namespace {

// A start value as typed in free format: up to 6 significant digits, no trailing zeros.
std::string shortValue(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6G", v);
  return b;
}

}  // namespace

std::string startFault(double a, double b) {
  if (!(a > 0.0)) return "INVALID START VALUE, PARAMETER 1 MUST BE > 0";
  if (!(b > 0.0)) return "INVALID START VALUE, PARAMETER 2 MUST BE > 0";
  // The fit's normal equations have, on their diagonal, the sums over the sample sizes of
  // the squared derivative columns 1 - e^(-B n) and A n e^(-B n). A set may hold any
  // sample sizes from 1 to 500 (the sizes every set of the dialogue's day could draw), so
  // each of them alone must give each column a square that is a normal number (a zero or
  // subnormal diagonal has no usable reciprocal), and 500 such squares must not overflow.
  // Larger sets draw these sizes and more; a sum of squares that fails for them is caught
  // by the fit itself (its zero-column note). B = 1E300 fails the second column (e^(-B n) is
  // 0), B = 1E-300 the first (e^(-B n) is exactly 1), and so do an A so small or so large
  // that its squares underflow or overflow. The columns are computed by the fit's own model
  // routine, so the rule holds for exactly what the fit computes.
  constexpr int kSizes = 500;
  std::array<double, kSizes> x{};
  std::array<double, 2 * kSizes> der{};
  std::array<double, kSizes> yhat{};
  for (int n = 1; n <= kSizes; ++n) x[static_cast<std::size_t>(n - 1)] = n;
  const std::array<double, 2> p{a, b};
  CURVE(2, 2, kSizes, der, p, x, yhat);
  for (std::size_t k = 0; k < der.size(); ++k) {
    const double sq = der[k] * der[k];
    if (sq >= DBL_MIN && sq <= DBL_MAX / kSizes) continue;
    const std::string n = std::to_string(k % kSizes + 1);
    const std::string as = shortValue(a), bs = shortValue(b);
    if (k < static_cast<std::size_t>(kSizes))  // the column of A: 1 - e^(-B n)
      return "INVALID START VALUES: WITH B = " + bs + " THE CURVE IS FLAT AT SAMPLE SIZE " + n +
             "\n(IT HARDLY RISES FROM 0, THE FIT CANNOT MOVE A); ENTER A LARGER PARAMETER 2.";
    if (!(sq <= DBL_MAX / kSizes))  // the column of B overflows
      return "INVALID START VALUES: PARAMETER 1 = " + as +
             " IS TOO LARGE FOR THE FIT'S SUMS OF\nSQUARES; ENTER A SMALLER PARAMETER 1.";
    return "INVALID START VALUES: WITH A = " + as + " AND B = " + bs +
           " THE CURVE IS LEVEL FROM SAMPLE\nSIZE " + n +
           " ON (THE FIT CANNOT MOVE B FROM THERE); ENTER A SMALLER PARAMETER 2\nOR A LARGER "
           "PARAMETER 1.";
  }
  return {};
}

bool columnsUsable(int begin, int end, int digits) {
  // Only the first 132 columns of a record are read: a field beyond them is always blank.
  return begin >= 1 && end >= begin && end <= kRecordColumns && digits >= 0 &&
         static_cast<long long>(digits) <= static_cast<long long>(end) - begin + 1;
}

bool columnsMatch(const Format& fmt, int k, int begin, int end, int digits) {
  const FieldSpec& f = fmt.field[static_cast<std::size_t>(k)];
  return f.col == begin &&
         static_cast<long long>(f.width) == static_cast<long long>(end) - begin + 1 &&
         (!f.real || f.digits == digits);
}

}  // namespace rb
