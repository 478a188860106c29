// The sort shortcuts against the plain quicksorts they stand in for: the same rows, the
// same areas, bit for bit, on many seeded point sets, ties and awkward values included.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "polygon/poly.hpp"
#include "polygon/sorts.hpp"
#include "run/types.hpp"

namespace {

using rb::MatView;
using Pt = std::pair<double, double>;

std::vector<std::uint64_t> bitsOf(const std::vector<double>& v) {
  std::vector<std::uint64_t> b(v.size());
  std::transform(v.begin(), v.end(), b.begin(),
                 [](double d) { return std::bit_cast<std::uint64_t>(d); });
  return b;
}

struct Quiet {
  std::istringstream in;
  std::ostringstream out;
  rb::Console con{in, out, false};
};

// Keys of several kinds: distinct, a few ties, many ties, all equal, an outlying largest
// key (as the centroid marker), NaN, and signed zeros.
std::vector<double> keys(int kind, int n, std::mt19937_64& g) {
  std::uniform_real_distribution<double> u(-5.0, 5.0);
  std::vector<double> k(n);
  for (double& v : k) v = u(g);
  switch (kind) {
    case 1:
      for (int i = 0; i + 1 < n; i += 7) k[i + 1] = k[i];
      break;
    case 2:
      for (double& v : k) v = std::floor(v);
      break;
    case 3:
      std::fill(k.begin(), k.end(), 2.5);
      break;
    case 4:
      k[g() % n] = 99.9;
      break;
    case 5:
      k[g() % n] = std::nan("");
      break;
    case 6:
      k[g() % n] = 0.0;
      k[g() % n] = -0.0;
      break;
    case 7:  // crowded into a narrow band, with one far off
      for (double& v : k) v = 1.0 + v * 1e-9;
      k[0] = -1e6;
      break;
  }
  return k;
}

TEST(SortShortcuts, RowSortLeavesTheQuicksortsRows) {
  std::mt19937_64 g(4242);
  const std::pair<int, int> shapes[] = {{3, 3}, {2, 2}, {1, 5}, {4, 4}};
  for (int kind = 0; kind <= 7; ++kind) {
    for (int n = 2; n <= (rb::LDWORK - 1); n += (n < 40 ? 1 : 13)) {
      for (auto [KEY, NCOPY] : shapes) {
        std::vector<double> a(rb::LDWORK * rb::NCWORK);
        for (double& v : a) v = static_cast<double>(g() % 1000) / 8.0;
        const std::vector<double> k = keys(kind, n, g);
        for (int i = 0; i < n; ++i) a[static_cast<std::size_t>((KEY - 1) * rb::LDWORK + i)] = k[i];
        std::vector<double> b = a;
        rb::SORTRK(MatView{a.data(), rb::LDWORK}, n, KEY, NCOPY);
        rb::sortRowsExact(MatView{b.data(), rb::LDWORK}, n, KEY, NCOPY);
        ASSERT_EQ(bitsOf(a), bitsOf(b)) << "kind " << kind << " n " << n << " KEY " << KEY;
      }
    }
  }
}

TEST(SortShortcuts, PointSortOnOrderedInputLeavesTheQuicksortsRows) {
  std::mt19937_64 g(777);
  for (int kind = 0; kind < 4; ++kind) {
    for (int n = 0; n <= (rb::LDWORK - 1); n += (n < 30 ? 1 : 17)) {
      std::vector<Pt> p(n);
      for (Pt& q : p) {
        q = {static_cast<double>(g() % 9), static_cast<double>(g() % 5) - 2.0};
        if (kind == 1 && g() % 3 == 0) q = {0.0, -0.0};  // equal, not the same bits
        if (kind == 2 && g() % 3 == 0) q = {-0.0, 0.0};
      }
      std::sort(p.begin(), p.end());  // sorted, ties in whatever order std::sort left
      if (kind == 3 && n > 1) std::swap(p[0], p[n - 1]);  // not in order at all
      std::vector<double> a(2 * (rb::LDWORK - 1), -3.0);
      for (int i = 0; i < n; ++i) a[i] = p[i].first, a[(rb::LDWORK - 1) + i] = p[i].second;
      std::vector<double> b = a;
      Quiet q;
      rb::SORTR8(q.con, MatView{a.data(), (rb::LDWORK - 1)}, n);
      rb::sortPointsExact(MatView{b.data(), (rb::LDWORK - 1)}, n);
      ASSERT_EQ(bitsOf(a), bitsOf(b)) << "kind " << kind << " n " << n;
      ASSERT_EQ(q.out.str(), "");
    }
  }
}

enum class Kind { Uniform, Grid, Circle, Utm, Symmetric, Line, Huge, Needle, NearLine };

std::vector<Pt> pointSet(Kind kind, std::mt19937_64& g) {
  int n = 3 + static_cast<int>(g() % 498);
  if (g() % 3 == 0) n = 3 + static_cast<int>(g() % 30);
  std::vector<Pt> p(n);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  switch (kind) {
    case Kind::Uniform:
      for (Pt& a : p) a = {u(g) * 100.0, u(g) * 100.0};
      break;
    case Kind::Grid: {  // exact collinearity with the centroid, repeated angles
      const int m = 1 + static_cast<int>(g() % 6);
      for (Pt& a : p) a = {static_cast<double>(g() % (m + 1)), static_cast<double>(g() % (m + 1))};
      break;
    }
    case Kind::Circle: {
      const double r = 1.0 + 1e4 * std::fabs(u(g));
      for (Pt& a : p) {
        const double t = std::numbers::pi * (1.0 + u(g));
        a = {5e3 + r * std::cos(t), -2e3 + r * std::sin(t)};
      }
      break;
    }
    case Kind::Utm: {
      std::normal_distribution<double> d(0.0, std::ldexp(1.0, 2 + static_cast<int>(g() % 11)));
      for (Pt& a : p) a = {static_cast<float>(4.5e6 + d(g)), static_cast<float>(6e5 + d(g))};
      break;
    }
    case Kind::Symmetric: {  // point pairs mirrored through the centre: angles tie with pi
      for (std::size_t i = 0; i + 1 < p.size(); i += 2) {
        const double x = std::round(u(g) * 20.0), y = std::round(u(g) * 20.0);
        p[i] = {x, y};
        p[i + 1] = {-x, -y};
      }
      p.back() = {0.0, 0.0};
      break;
    }
    case Kind::Line:  // on one line, and one point a hair off it
      for (Pt& a : p) {
        const double t = u(g);
        a = {1.0 + 3.0 * t, -2.0 + 5.0 * t};
      }
      p[0].second += 1e-12;
      break;
    case Kind::Huge:  // squares overflow, or come close to it
      for (Pt& a : p) a = {u(g) * 1e160, u(g) * 1e155};
      break;
    case Kind::Needle: {  // long and thin in any direction, in full double precision
      const double th = std::numbers::pi * u(g), w = std::pow(10.0, -6.0 - 10.0 * std::fabs(u(g)));
      const double c = std::cos(th), s = std::sin(th), len = 1e3 * (1.5 + u(g));
      for (Pt& a : p) {
        const double t = len * u(g), v = len * w * u(g);
        a = {4.5e6 + t * c - v * s, 6e5 + t * s + v * c};
      }
      break;
    }
    case Kind::NearLine: {  // along one line, each point off it by up to two last places
      const double slope = 3.0 * u(g), ox = 1e3 * u(g), oy = 1e3 * u(g);
      for (Pt& a : p) {
        const double t = 500.0 * u(g);
        double y = oy + slope * t;
        for (int k = static_cast<int>(g() % 5) - 2; k != 0; k += k > 0 ? -1 : 1)
          y = std::nextafter(y, k > 0 ? 1e300 : -1e300);
        a = {ox + t, y};
      }
      break;
    }
  }
  return p;
}

struct PolyOut {
  double area = -7.0;
  int ierr = -9;
  std::string msg;
  std::vector<double> pts;
};

PolyOut runPoly(decltype(&rb::POLY) poly, const std::vector<Pt>& p) {
  const int n = static_cast<int>(p.size());
  PolyOut o;
  o.pts.assign(2 * (rb::LDWORK - 1), 0.0);
  for (int i = 0; i < n; ++i) o.pts[i] = p[i].first, o.pts[(rb::LDWORK - 1) + i] = p[i].second;
  std::vector<double> work(rb::LDWORK * rb::NCWORK, 99.9);
  Quiet q;
  rb::PolyMsg msg;
  msg.fill('?');
  poly(q.con, n, MatView{o.pts.data(), (rb::LDWORK - 1)}, MatView{work.data(), rb::LDWORK}, o.area,
       o.ierr, msg);
  o.msg.assign(msg.begin(), msg.end());
  return o;
}

// The presorted entry's rule: each row follows the one before it or is that very row.
bool inSortsOrder(const std::vector<Pt>& p) {
  for (std::size_t i = 1; i < p.size(); ++i) {
    const Pt& a = p[i - 1];
    const Pt& b = p[i];
    const bool follows = a.first < b.first || (a.first == b.first && a.second < b.second);
    const bool same =
        std::bit_cast<std::uint64_t>(a.first) == std::bit_cast<std::uint64_t>(b.first) &&
        std::bit_cast<std::uint64_t>(a.second) == std::bit_cast<std::uint64_t>(b.second);
    if (!follows && !same) return false;
  }
  return true;
}

// The distinct entry's rule: each row follows the one before it.
bool allDifferent(const std::vector<Pt>& p) {
  for (std::size_t i = 1; i < p.size(); ++i) {
    const Pt& a = p[i - 1];
    const Pt& b = p[i];
    if (!(a.first < b.first || (a.first == b.first && a.second < b.second))) return false;
  }
  return true;
}

TEST(SortShortcuts, PolygonAreasBitForBit) {
  std::mt19937_64 g(0xA11CE);
  int ties = 0;
  int presorted = 0;
  int distinct = 0;
  for (Kind kind : {Kind::Uniform, Kind::Grid, Kind::Circle, Kind::Utm, Kind::Symmetric, Kind::Line,
                    Kind::Huge, Kind::Needle, Kind::NearLine}) {
    for (int set = 0; set < 400; ++set) {
      std::vector<Pt> p = pointSet(kind, g);
      // In drawn order, and sorted as the bootstrap gathers a subsample.
      for (int sorted = 0; sorted < 2; ++sorted) {
        if (sorted) std::sort(p.begin(), p.end());
        const PolyOut b = runPoly(&rb::polyExact, p);
        const auto same = [&](decltype(&rb::POLY) entry) {
          const PolyOut a = runPoly(entry, p);
          ASSERT_EQ(a.ierr, b.ierr) << static_cast<int>(kind) << " set " << set;
          ASSERT_EQ(std::bit_cast<std::uint64_t>(a.area), std::bit_cast<std::uint64_t>(b.area))
              << static_cast<int>(kind) << " set " << set << ": " << a.area << " " << b.area;
          ASSERT_EQ(a.msg, b.msg);
          ASSERT_EQ(bitsOf(a.pts), bitsOf(b.pts));
        };
        ASSERT_NO_FATAL_FAILURE(same(&rb::POLY));
        if (!sorted || !inSortsOrder(p)) continue;  // -0 beside +0 breaks the entry's rule
        ASSERT_NO_FATAL_FAILURE(same(&rb::polyPresorted));
        ++presorted;
        if (!allDifferent(p)) continue;
        ASSERT_NO_FATAL_FAILURE(same(&rb::polyDistinct));
        ++distinct;
      }
      ties += kind == Kind::Grid || kind == Kind::Symmetric;
    }
  }
  EXPECT_GT(ties, 0);
  EXPECT_GT(presorted, 2000);
  EXPECT_GT(distinct, 1000);
}

// Sorted rows with repeats, -0 and +0 among them: where each row follows the one before it
// or is that very row, the presorted entry gives what POLY gives and leaves the rows alone.
TEST(SortShortcuts, PresortedEntryOnRowsInTheSortsOrder) {
  std::mt19937_64 g(0x5047);
  int zeros = 0;
  for (int set = 0; set < 600; ++set) {
    const int n = 3 + static_cast<int>(g() % 120);
    std::vector<Pt> p(n);
    for (Pt& q : p) {
      q = {static_cast<double>(g() % 7) - 3.0, static_cast<double>(g() % 7) - 3.0};
      if (q.first == 0.0 && g() % 2) q.first = -0.0;
      if (q.second == 0.0 && g() % 2) q.second = -0.0;
    }
    std::sort(p.begin(), p.end());
    // Equal rows made identical, as a gather from one sorted list leaves them.
    for (int i = 1; i < n; ++i)
      if (p[static_cast<std::size_t>(i)] == p[static_cast<std::size_t>(i - 1)])
        p[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(i - 1)];
    for (const Pt& q : p) zeros += std::signbit(q.first) || std::signbit(q.second);
    const PolyOut a = runPoly(&rb::POLY, p);
    const PolyOut b = runPoly(&rb::polyPresorted, p);
    ASSERT_EQ(a.ierr, b.ierr) << "set " << set;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(a.area), std::bit_cast<std::uint64_t>(b.area))
        << "set " << set;
    ASSERT_EQ(a.msg, b.msg);
    ASSERT_EQ(bitsOf(a.pts), bitsOf(b.pts));
  }
  EXPECT_GT(zeros, 0);
}

}  // namespace
