// The consecutive-days curve: for every w from 1 to S calendar days, the convex-polygon area
// of the fixes of each window of w consecutive days, over every window start from the first
// date to the last date - w + 1, reduced to the mean, the standard deviation, the least and
// the greatest area and the number of windows (a window without a fix is left out).
//
// Why the areas are the hull areas of the fixes, to the polygon's own accuracy:
//
// 1. A point of a set that is not a vertex of the set's hull is not a vertex of the hull of
//    any larger set (it lies in the hull of other points of the set, and so in the hull of
//    the larger one). The hull of a union is therefore the hull of the union of the parts'
//    vertices. Each day is reduced once to the vertices of its own hull, and each window's
//    hull is that of the window before it (same first day, one day shorter) merged with the
//    vertices of its new last day.
// 2. The reduction keeps exactly the strict vertices: Andrew's monotone chains over the
//    points in the point sort's order (x, then y), with every orientation sign the exact
//    one (turnSign: in doubles where Shewchuk's error bound makes it sure, else in exact
//    arithmetic), so that no vertex is lost to a rounding and no point on an edge kept.
//    Repeated points are merged first (compared as numbers, so -0 and +0 are one point). No
//    tolerance is used anywhere: none is needed.
// 3. The area of a window is then polyChain's area of those vertices, which is within one
//    unit in the last place of the exact area of their hull, the hull of all the window's
//    fixes (polygon/poly.hpp). A window of fewer than three vertices (fewer than three
//    distinct positions, or all on one line) has area 0. The row w = S, the one window of
//    the whole track, is polyChain's area of all the fixes themselves, the very polygon of
//    all fixes the bootstrap gives.
// 4. The reductions are plain sums in the order of the windows' first days, and the
//    standard deviation takes a second pass about the mean: every row is the same bits on
//    every machine. There are no random numbers and one thread.
//
// Cost: D (D + 1) / 2 hulls for D days with fixes, each a merge and a chain over at most the
// vertices of its hull and of one day (tens of points for GPS tracks), so that the fixes
// themselves are touched only once, by their day's reduction; then S (S + 1) / 2 windows
// that each take an area already made.
#include "days/days.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "console/records.hpp"
#include "console/sink.hpp"
#include "polygon/exact.hpp"
#include "polygon/poly.hpp"

namespace rb {

namespace {

struct Pt {
  double x, y;
};

bool before(const Pt& a, const Pt& b) {
  return a.x < b.x || (a.x == b.x && a.y < b.y);
}
bool same(const Pt& a, const Pt& b) {
  return a.x == b.x && a.y == b.y;
}

// The sign of the turn a, b, c (turnSign).
int turn(const Pt& a, const Pt& b, const Pt& c) {
  return turnSign(a.x, a.y, b.x, b.y, c.x, c.y);
}

// The strict vertices of the hull of sorted, distinct points, in the point sort's order.
// Fewer than three points are their own vertices (two collinear survivors stay two).
void hullVertices(const std::vector<Pt>& p, std::vector<Pt>& chain, std::vector<Pt>& out) {
  out.clear();
  const std::size_t n = p.size();
  if (n < 3) {
    out = p;
    return;
  }
  // Lower chain left to right, then upper chain right to left, in one array.
  chain.assign(2 * n, Pt{0, 0});
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    while (k >= 2 && turn(chain[k - 2], chain[k - 1], p[i]) <= 0) --k;
    chain[k++] = p[i];
  }
  const std::size_t lower = k + 1;
  for (std::size_t i = n - 1; i-- > 0;) {
    while (k >= lower && turn(chain[k - 2], chain[k - 1], p[i]) <= 0) --k;
    chain[k++] = p[i];
  }
  // The last point repeats the first.
  out.assign(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(k - 1));
  if (out.size() < 3) {
    // All on one line: its two ends.
    out = {p.front(), p.back()};
    return;
  }
  std::sort(out.begin(), out.end(), before);
}

// The polygon's area of points (distinct, any order); 0 for fewer than three.
class AreaOf {
 public:
  double operator()(const std::vector<Pt>& v) {
    const int n = static_cast<int>(v.size());
    if (n < 3) return 0.0;
    if (pts_.size() < 2 * v.size()) pts_.resize(2 * v.size());
    if (work_.size() < 4 * v.size()) work_.resize(4 * v.size());
    for (int i = 0; i < n; ++i) {
      pts_[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(i)].x;
      pts_[static_cast<std::size_t>(n + i)] = v[static_cast<std::size_t>(i)].y;
    }
    return area(n);
  }

  // The area of the set's own fixes, as the bootstrap takes the polygon of all of them.
  double all(const LOCSET& set) {
    const int n = set.NPTS;
    const auto u = static_cast<std::size_t>(n);
    if (pts_.size() < 2 * u) pts_.resize(2 * u);
    if (work_.size() < 4 * u) work_.resize(4 * u);
    for (int i = 0; i < n; ++i) {
      pts_[static_cast<std::size_t>(i)] = set.XY[static_cast<std::size_t>(2 * i)];
      pts_[static_cast<std::size_t>(n + i)] = set.XY[static_cast<std::size_t>(2 * i + 1)];
    }
    return area(n);
  }

 private:
  double area(int n) {
    double a = 0.0;
    int ierr = 0;
    PolyMsg msg{};
    polyChain(null_, n, MatView{pts_.data(), n}, MatView{work_.data(), n}, a, ierr, msg);
    // Codes 1 and 3: fewer than three distinct points (or three on a line about their
    // centre), whose polygon has no area.
    return ierr == 0 ? a : 0.0;
  }

  std::vector<double> pts_, work_;
  NullSink null_;
};

DaysRow reduce(int w, const std::vector<double>& a) {
  DaysRow r;
  r.w = w;
  r.windows = static_cast<int>(a.size());
  if (a.empty()) {
    r.mean = r.sd = r.min = r.max = std::numeric_limits<double>::quiet_NaN();
    return r;
  }
  double sum = 0.0;
  r.min = r.max = a[0];
  for (const double v : a) {
    sum += v;
    r.min = std::min(r.min, v);
    r.max = std::max(r.max, v);
  }
  r.mean = sum / static_cast<double>(a.size());
  if (a.size() < 2) {
    r.sd = std::numeric_limits<double>::quiet_NaN();
  } else {
    double ss = 0.0;
    for (const double v : a) ss += (v - r.mean) * (v - r.mean);
    r.sd = std::sqrt(ss / static_cast<double>(a.size() - 1));
  }
  return r;
}

}  // namespace

// Its sign is the exact one when the determinant in doubles exceeds (3 + 16 eps) eps times
// the sum of the two products' sizes (eps = 2^-53: Shewchuk's bound for this very sequence
// of two differences, two products and a difference, without fused multiply-add). Near zero,
// or where a product may have overflowed or lost digits to underflow, the exact expansion
// decides.
int turnSign(double ax, double ay, double bx, double by, double cx, double cy) {
  const double left = (bx - ax) * (cy - ay);
  const double right = (by - ay) * (cx - ax);
  const double det = left - right;
  const double size = std::fabs(left) + std::fabs(right);
  constexpr double kEps = 0x1p-53;
  constexpr double kBound = (3.0 + 16.0 * kEps) * kEps;
  // Below this the products may be short of digits (subnormal): no bound holds there.
  constexpr double kLeast = 0x1p-900;
  if (size >= kLeast && size <= std::numeric_limits<double>::max()) {
    const double bound = kBound * size;
    if (det > bound) return 1;
    if (-det > bound) return -1;
  }
  return exact::orientationSign(ax, ay, bx, by, cx, cy);
}

bool dayNumber(int month, int day, int year, long long& n) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap)) return false;
  // Days from the civil calendar (March-based years, 400-year eras).
  const long long y = static_cast<long long>(year) - (month <= 2);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  n = era * 146097 + doe;
  return true;
}

DaysCurve daysCurve(const LOCSET& set) {
  DaysCurve c;
  const int n = set.NPTS;
  if (n < 1) return c;
  std::vector<long long> day(static_cast<std::size_t>(n));
  long long lo = 0, hi = 0;
  for (int i = 0; i < n; ++i) {
    const int* d = &set.IDATES[3 * static_cast<std::size_t>(i)];
    long long k = 0;
    const double x = set.XY[static_cast<std::size_t>(2 * i)];
    const double y = set.XY[static_cast<std::size_t>(2 * i + 1)];
    // A position that is not a number has no place in a polygon: such a set gets no curve.
    if (!dayNumber(d[0], d[1], d[2], k) || std::isnan(x) || std::isnan(y)) {
      ++c.undated;
      continue;
    }
    day[static_cast<std::size_t>(i)] = k;
    if (i == 0 || k < lo) lo = k, c.first = {d[0], d[1], d[2]};
    if (i == 0 || k > hi) hi = k, c.last = {d[0], d[1], d[2]};
  }
  if (c.undated > 0) return c;
  c.dated = true;
  // A year from a package may be any int: the span is held to an int's range.
  c.span = static_cast<int>(std::min<long long>(hi - lo + 1, std::numeric_limits<int>::max()));
  if (c.tooLong()) {
    std::sort(day.begin(), day.end());
    c.daysWithFixes = static_cast<int>(std::unique(day.begin(), day.end()) - day.begin());
    return c;
  }
  const auto S = static_cast<std::size_t>(c.span);

  // Each day's fixes, then its vertices.
  std::vector<std::vector<Pt>> pts(S);
  for (int i = 0; i < n; ++i)
    pts[static_cast<std::size_t>(day[static_cast<std::size_t>(i)] - lo)].push_back(
        {set.XY[static_cast<std::size_t>(2 * i)], set.XY[static_cast<std::size_t>(2 * i + 1)]});
  std::vector<int> counts;
  std::vector<std::vector<Pt>> verts(S);
  std::vector<Pt> chain;
  for (std::size_t d = 0; d < S; ++d) {
    auto& p = pts[d];
    if (p.empty()) continue;
    counts.push_back(static_cast<int>(p.size()));
    c.thinDays += static_cast<int>(p.size()) < DAYS_FEW_FIXES;
    std::sort(p.begin(), p.end(), before);
    p.erase(std::unique(p.begin(), p.end(), same), p.end());
    hullVertices(p, chain, verts[d]);
    std::vector<Pt>().swap(p);
  }
  c.daysWithFixes = static_cast<int>(counts.size());
  std::vector<int> sorted = counts;
  std::sort(sorted.begin(), sorted.end());
  c.medianFixes = sorted[(sorted.size() - 1) / 2];
  c.thinFirst = counts.front() * DAYS_EDGE_SHARE < c.medianFixes;
  c.thinLast = counts.size() > 1 && counts.back() * DAYS_EDGE_SHARE < c.medianFixes;

  // Windows by first day; each row's areas in the order of their first days. A window's
  // hull changes only where a day with fixes joins it, and a window whose first day has no
  // fix holds what the window from the next day with fixes to the same last day holds: the
  // hulls are made for the first days with fixes alone, at the days with fixes after them,
  // and every window takes the area of the last change at or before its last day. The areas
  // are those of the same hulls as window by window, added in the same order.
  struct Change {
    std::size_t e;  // the last day from which the area holds
    double area;
  };
  std::vector<std::vector<Change>> changes(S);  // by first day with fixes
  AreaOf areaOf;
  std::vector<Pt> hull, merged;
  for (std::size_t s = 0; s < S; ++s) {
    if (verts[s].empty()) continue;
    hull.clear();
    for (std::size_t e = s; e < S; ++e) {
      if (verts[e].empty()) continue;
      merged.resize(hull.size() + verts[e].size());
      auto end = std::merge(hull.begin(), hull.end(), verts[e].begin(), verts[e].end(),
                            merged.begin(), before);
      merged.erase(std::unique(merged.begin(), end, same), merged.end());
      hullVertices(merged, chain, hull);
      // The last window of the first start is the whole track: taken below from the fixes.
      if (!(s == 0 && e == S - 1)) changes[s].push_back({e, areaOf(hull)});
    }
  }
  std::vector<std::vector<double>> areas(S);
  std::size_t next = S;  // the first day with fixes at or after s
  std::vector<std::size_t> nextFix(S);
  for (std::size_t s = S; s-- > 0;) nextFix[s] = next = verts[s].empty() ? next : s;
  for (std::size_t s = 0; s < S; ++s) {
    const std::size_t f = nextFix[s];
    if (f == S) break;  // no fix from s on: every window from here on is empty
    const std::vector<Change>& ch = changes[f];
    std::size_t k = 0;
    for (std::size_t e = f; e < S && !(s == 0 && e == S - 1); ++e) {
      while (k + 1 < ch.size() && ch[k + 1].e <= e) ++k;
      areas[e - s].push_back(ch[k].area);
    }
  }
  areas[S - 1].push_back(areaOf.all(set));
  c.rows.reserve(S);
  for (std::size_t w = 1; w <= S; ++w) c.rows.push_back(reduce(static_cast<int>(w), areas[w - 1]));
  double n0 = set.XY[0], n1 = n0, e0 = set.XY[1], e1 = e0;
  for (int i = 1; i < n; ++i) {
    n0 = std::min(n0, set.XY[2 * static_cast<std::size_t>(i)]);
    n1 = std::max(n1, set.XY[2 * static_cast<std::size_t>(i)]);
    e0 = std::min(e0, set.XY[2 * static_cast<std::size_t>(i) + 1]);
    e1 = std::max(e1, set.XY[2 * static_cast<std::size_t>(i) + 1]);
  }
  const double extent = std::max(n1 - n0, e1 - e0);
  c.flat = !(c.rows.back().mean > DAYS_FLAT_SHARE * extent * extent);
  return c;
}

std::vector<std::string> daysNotes(const DaysCurve& c) {
  std::vector<std::string> r;
  if (!c.dated) {
    r.push_back(Record("0DAYS: ")
                    .A(std::to_string(c.undated))
                    .A(" FIXES HAVE NO CALENDAR DATE: NO CURVE OF CONSECUTIVE DAYS")
                    .str());
    return r;
  }
  if (c.tooLong()) {
    r.push_back(Record("0DAYS: THE DATES SPAN ")
                    .A(std::to_string(c.span))
                    .A(" DAYS, MORE THAN ")
                    .A(std::to_string(DAYS_MAX_SPAN))
                    .A(": NO CURVE OF CONSECUTIVE DAYS")
                    .str());
    if (c.first[2] < 100 || c.last[2] < 100)
      r.push_back("0DAYS: A TWO-DIGIT YEAR IS GIVEN NO CENTURY: WRITE FOUR-DIGIT YEARS");
    return r;
  }
  if (c.flat) r.push_back("0DAYS: THE FIXES LIE ON A LINE: NO VERDICT ON TRACKING TIME");
  if (c.daysWithFixes < DAYS_MIN_DAYS)
    r.push_back(Record("0DAYS: ONLY ")
                    .A(std::to_string(c.daysWithFixes))
                    .A(" DAYS WITH FIXES, FEWER THAN ")
                    .A(std::to_string(DAYS_MIN_DAYS))
                    .A(": NO VERDICT ON TRACKING TIME")
                    .str());
  if (c.thinDays > 0)
    r.push_back(Record("0DAYS: ")
                    .A(std::to_string(c.thinDays))
                    .A(" OF ")
                    .A(std::to_string(c.daysWithFixes))
                    .A(" DAYS HAVE FEWER THAN ")
                    .A(std::to_string(DAYS_FEW_FIXES))
                    .A(" FIXES")
                    .str());
  if (c.thinFirst || c.thinLast)
    r.push_back(Record("0DAYS: ")
                    .A(c.thinFirst && c.thinLast ? "FIRST AND LAST DAYS HOLD"
                       : c.thinFirst             ? "FIRST DAY HOLDS"
                                                 : "LAST DAY HOLDS")
                    .A(" UNDER 1/4 OF THE MEDIAN DAY'S ")
                    .A(std::to_string(c.medianFixes))
                    .A(" FIXES")
                    .str());
  return r;
}

}  // namespace rb
