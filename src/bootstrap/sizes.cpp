#include "bootstrap/sizes.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "run/limits.hpp"

namespace rb {

namespace {

std::vector<int> stepSizes(int first, int incr, int last) {
  std::vector<int> v;
  if (incr < 1) return v;  // refused by the bootstrap, which checks the settings itself
  for (long long s = first; s <= last; s += incr) v.push_back(static_cast<int>(s));
  return v;
}

// Evenly on a log scale from a to b, rounded to the nearest whole number. log and exp come
// from the machine's mathematics library, whose last bits may differ from another's; a
// value within 1e-9 of a half (far beyond any library's error at these magnitudes, far
// below the spacing of distinct sizes) is rounded up whatever its last bits say, so that the
// sizes are the same on every machine.
std::vector<int> logSizes(int a, int b, int m) {
  std::vector<int> v;
  if (a > b) return v;
  if (m >= b - a + 1 || m < 2) {
    if (m < 2) return {a};
    for (int s = a; s <= b; ++s) v.push_back(s);
    return v;
  }
  const double la = std::log(static_cast<double>(a));
  const double lb = std::log(static_cast<double>(b));
  for (int i = 0; i < m; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(m - 1);
    const double x = i == m - 1 ? static_cast<double>(b) : std::exp(la + (lb - la) * t);
    const double whole = std::floor(x);
    int s = static_cast<int>(whole) + (x - whole >= 0.5 - 1e-9 ? 1 : 0);
    // Distinct and within reach: above the size before, and leaving room for the rest.
    if (!v.empty()) s = std::max(s, v.back() + 1);
    s = std::min(s, b - (m - 1 - i));
    v.push_back(s);
  }
  return v;
}

bool wholeNumber(std::string_view t, long long& v) {
  const char* b = t.data();
  const char* e = b + t.size();
  const auto res = std::from_chars(b, e, v);
  return !t.empty() && res.ec == std::errc() && res.ptr == e;
}

}  // namespace

std::vector<int> sampleSizes(const RUNSET& rs, int npts, int* dropped) {
  if (dropped != nullptr) *dropped = 0;
  const int last = npts - 1;
  switch (rs.SIZES.kind) {
    case SizeSchedule::Kind::Step:
      return stepSizes(rs.INITSZ, rs.INCR, last);
    case SizeSchedule::Kind::Log:
      return logSizes(std::max(rs.INITSZ, 3), last, rs.SIZES.count);
    case SizeSchedule::Kind::List:
      break;
  }
  std::vector<int> v(rs.SIZES.list);
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  const auto keep = std::remove_if(v.begin(), v.end(), [&](int s) { return s < 3 || s > last; });
  if (dropped != nullptr) *dropped = static_cast<int>(v.end() - keep);
  v.erase(keep, v.end());
  return v;
}

std::optional<SizeSchedule> parseSizes(std::string_view text, std::string& why) {
  SizeSchedule s;
  long long v = 0;
  if (text.starts_with("log:")) {
    const std::string_view m = text.substr(4);
    if (!wholeNumber(m, v) || !limits::LOG_SIZES.holds(v)) {
      why = "log:" + std::string(m) + " needs a whole number of sizes from " +
            std::to_string(limits::LOG_SIZES.lo) + " to " + std::to_string(limits::LOG_SIZES.hi);
      return std::nullopt;
    }
    s.kind = SizeSchedule::Kind::Log;
    s.count = static_cast<int>(v);
    return s;
  }
  s.kind = SizeSchedule::Kind::List;
  for (std::size_t at = 0;;) {
    const std::size_t comma = text.find(',', at);
    const std::string_view item =
        text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
    if (!wholeNumber(item, v) || !limits::SIZE.holds(v)) {
      why = "\"" + std::string(item) + "\" is not a sample size from " +
            std::to_string(limits::SIZE.lo) + " to " + std::to_string(limits::SIZE.hi) +
            " (give log:M or sizes separated by commas)";
      return std::nullopt;
    }
    s.list.push_back(static_cast<int>(v));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return s;
}

SizeSchedule listedSizes(std::span<const int> sizes) {
  SizeSchedule s;
  s.kind = SizeSchedule::Kind::List;
  s.list.assign(sizes.begin(), sizes.end());
  return s;
}

}  // namespace rb
