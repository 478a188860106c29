// The bootstrap's polygon (the octagon and the monotone chains) against the area of the
// convex hull computed in exact integer arithmetic (GMP) from the same doubles, and against
// POLY for the error codes, on many kinds of seeded point sets.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "polygon/poly.hpp"
#include "run/types.hpp"

namespace {

using rb::MatView;
using Pt = std::pair<double, double>;
using Gen = std::mt19937_64;

constexpr double kUntouched = -12345.0;
const std::string kTooFew = "POLY - YOU MUST SUPPLY AT LEAST 3 UNIQUE POINTS.";

std::string padded(const std::string& s) {
  return s + std::string(80 - s.size(), ' ');
}

// ---- The exact hull -------------------------------------------------------------------

// The points as integers times a common power of 2 (every double is one), exactly.
struct Scaled {
  std::vector<std::pair<mpz_class, mpz_class>> p;
  long e = 0;  // value = integer * 2^e
};

Scaled scaled(const std::vector<Pt>& pts) {
  long emin = std::numeric_limits<long>::max();
  auto expOf = [](double v) {
    int ex = 0;
    std::frexp(v, &ex);
    return static_cast<long>(ex) - 53;  // v = (an integer below 2^53) * 2^(ex - 53)
  };
  for (const Pt& q : pts)
    for (const double v : {q.first, q.second})
      if (v != 0.0) emin = std::min(emin, expOf(v));
  if (emin == std::numeric_limits<long>::max()) emin = 0;
  auto toInt = [emin, &expOf](double v) {
    if (v == 0.0) return mpz_class(0);
    int ex = 0;
    const double f = std::frexp(v, &ex);
    mpz_class m(std::ldexp(f, 53));  // an integer, exactly
    mpz_mul_2exp(m.get_mpz_t(), m.get_mpz_t(), static_cast<unsigned long>(expOf(v) - emin));
    return m;
  };
  Scaled s;
  s.e = emin;
  for (const Pt& q : pts) s.p.push_back({toInt(q.first), toInt(q.second)});
  return s;
}

mpq_class withPow2(mpz_class v, long e) {
  mpq_class q(v);
  if (e >= 0)
    mpz_mul_2exp(q.get_num_mpz_t(), q.get_num_mpz_t(), static_cast<unsigned long>(e));
  else
    mpz_mul_2exp(q.get_den_mpz_t(), q.get_den_mpz_t(), static_cast<unsigned long>(-e));
  q.canonicalize();
  return q;
}

struct Exact {
  mpq_class area;    // of the convex hull of the points
  mpq_class extent;  // (max x - min x) + (max y - min y)
  int distinct = 0;
};

Exact exactHull(const std::vector<Pt>& pts) {
  Scaled s = scaled(pts);
  auto& p = s.p;
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
  Exact r;
  r.distinct = static_cast<int>(p.size());
  if (p.empty()) return r;
  mpz_class ymin = p[0].second, ymax = ymin;
  for (const auto& q : p) {
    if (q.second < ymin) ymin = q.second;
    if (q.second > ymax) ymax = q.second;
  }
  r.extent = withPow2(mpz_class(p.back().first - p.front().first + ymax - ymin), s.e);
  if (p.size() < 3) return r;
  auto cross = [](const auto& o, const auto& a, const auto& b) {
    return mpz_class((a.first - o.first) * (b.second - o.second) -
                     (a.second - o.second) * (b.first - o.first));
  };
  std::vector<std::pair<mpz_class, mpz_class>> h(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && sgn(cross(h[k - 2], h[k - 1], p[i])) <= 0) --k;
    h[k++] = p[i];
  }
  for (std::size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && sgn(cross(h[k - 2], h[k - 1], p[i])) <= 0) --k;
    h[k++] = p[i];
  }
  mpz_class twice = 0;
  for (std::size_t i = 0; i + 1 < k; ++i)
    twice += h[i].first * h[i + 1].second - h[i].second * h[i + 1].first;
  r.area = withPow2(twice, 2 * s.e - 1);
  return r;
}

// ---- The routines under test -----------------------------------------------------------

struct Out {
  double area = kUntouched;
  int ierr = -1;
  std::string msg;
  std::string console;
  bool ptsKept = true;  // PTS as it came
};

// The points (already sorted for the presorted entry) in PTS of leading dimension ld, WORK
// of leading dimension ldw, 5 columns, both full of junk beforehand.
Out runEntry(decltype(&rb::POLY) entry, const std::vector<Pt>& p, int ld, int ldw,
             double junk = std::nan("")) {
  const int n = static_cast<int>(p.size());
  std::vector<double> pb(2 * static_cast<std::size_t>(ld), junk);
  std::vector<double> wb(static_cast<std::size_t>(ldw) * rb::NCWORK, junk);
  const MatView pts{pb.data(), ld}, work{wb.data(), ldw};
  for (int i = 1; i <= n; ++i) pts(i, 1) = p[i - 1].first, pts(i, 2) = p[i - 1].second;
  const std::vector<double> before = pb;
  std::istringstream in;
  std::ostringstream con;
  rb::Console c(in, con, false);
  Out o;
  rb::PolyMsg msg;
  msg.fill('?');
  entry(c, n, pts, work, o.area, o.ierr, msg);
  o.msg.assign(msg.begin(), msg.end());
  o.console = con.str();
  o.ptsKept = std::memcmp(before.data(), pb.data(), pb.size() * sizeof(double)) == 0;
  return o;
}

std::uint64_t bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

// The distance from the exact area within which the result must lie: one unit in the last
// place of the double below the exact area (so the nearest double and its neighbours).
mpq_class ulpBelow(const mpq_class& a) {
  const double t = a.get_d();  // truncated: t <= a < next(t)
  return mpq_class(std::nextafter(t, std::numeric_limits<double>::infinity())) - mpq_class(t);
}

struct Tally {
  int sets = 0, exact = 0, codes = 0, large = 0;
};

// One set through the presorted entry (sorted), the sorting entry (in its own order) and
// POLY: the same code and message as POLY, the area within one unit in the last place of the
// exact hull area and within 4 * 2^-53 * extent^2, exactly equal where wantExact.
void checkSet(std::vector<Pt> p, bool wantExact, Tally& tally) {
  const int n = static_cast<int>(p.size());
  std::vector<Pt> sorted = p;
  std::sort(sorted.begin(), sorted.end());
  const Out a = runEntry(&rb::polyChainPresorted, sorted, n, n);
  ASSERT_EQ(a.console, "");
  ASSERT_TRUE(a.ptsKept);
  // In any order through the entry with the sort: the same bits.
  const Out b = runEntry(&rb::polyChain, p, n, n, 99.9);
  ASSERT_EQ(b.ierr, a.ierr);
  ASSERT_EQ(bits(b.area), bits(a.area));
  ASSERT_EQ(b.msg, a.msg);

  const Exact want = exactHull(p);
  if (n <= 700) {
    // POLY, the reference for the codes, with room for its closing row.
    const int ld = std::max(n, rb::MAXPTS);
    const Out ref = runEntry(&rb::POLY, p, ld, ld + 1);
    ASSERT_EQ(a.ierr, ref.ierr);
    ASSERT_EQ(a.msg, ref.msg);
    if (a.ierr != 0) {
      ASSERT_EQ(a.area, kUntouched);
      ++tally.codes;
      return;
    }
  }
  ASSERT_GE(want.distinct, 3) << "code " << a.ierr;
  ASSERT_EQ(a.ierr, 0);
  ASSERT_EQ(a.msg, std::string(80, ' '));
  ASSERT_TRUE(std::isfinite(a.area)) << a.area;  // before GMP, which takes no NaN
  const mpq_class got(a.area);
  const mpq_class err = abs(got - want.area);
  ASSERT_LE(err, ulpBelow(want.area))
      << "area " << a.area << " exact " << want.area.get_d() << " off by "
      << mpq_class(err / ulpBelow(want.area)).get_d() << " ulp";
  ASSERT_LE(err, mpq_class(4) * withPow2(1, -53) * want.extent * want.extent);
  if (wantExact) {
    ASSERT_EQ(got, want.area);
    ++tally.exact;
  }
  ++tally.sets;
  tally.large += n > rb::URANDPTS;  // beyond the sets the design drew
}

// ---- The kinds of sets ------------------------------------------------------------------

double uni(Gen& g, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(g);
}

int sizeOf(Gen& g, int most = 500) {
  if (g() % 3 == 0) return 3 + static_cast<int>(g() % 8);  // many small sets too
  return 3 + static_cast<int>(g() % static_cast<unsigned>(most - 2));
}

// Coordinates as a file gives them: rounded to a tenth, to single precision, or full.
double asWritten(double v, int how) {
  switch (how) {
    case 0:
      return std::round(v * 10.0) / 10.0;
    case 1:
      return static_cast<float>(v);
    default:
      return v;
  }
}

// A point set and whether its area is exact in doubles (small integers, halves, quarters).
struct Made {
  std::vector<Pt> p;
  bool exact = false;
};

struct Kind {
  const char* name;
  int sets;
  std::function<Made(Gen&)> make;
};

Made utmFixes(Gen& g) {
  // A few centres of activity, scatter of metres to kilometres, near 4.5e6 N, 5e5 E.
  const int n = sizeOf(g);
  const int how = static_cast<int>(g() % 3);
  const double spread = std::ldexp(1.0, 2 + static_cast<int>(g() % 10));
  std::normal_distribution<double> d(0.0, spread);
  std::vector<Pt> centres(1 + g() % 3);
  for (Pt& c : centres) c = {4.5e6 + uni(g, -2e4, 2e4), 5e5 + uni(g, -2e4, 2e4)};
  for (Pt& c : centres) c = {centres[0].first + 3 * d(g), centres[0].second + 3 * d(g)};
  Made m;
  for (int i = 0; i < n; ++i) {
    const Pt& c = centres[g() % centres.size()];
    m.p.push_back({asWritten(c.first + d(g), how), asWritten(c.second + d(g), how)});
  }
  return m;
}

double farOffset(Gen& g) {
  const double offsets[] = {1e5, 1e6, 4.5e6, 9e6};
  return offsets[g() % 4] * (g() % 5 == 0 ? -1.0 : 1.0);
}

Made disc(Gen& g) {
  const double cx = farOffset(g), cy = farOffset(g);
  const double r = std::pow(10.0, uni(g, 0.0, 4.0));
  Made m;
  for (int i = sizeOf(g); i > 0; --i) {
    const double t = uni(g, 0.0, 2 * std::numbers::pi), s = r * std::sqrt(uni(g, 0.0, 1.0));
    m.p.push_back({cx + s * std::cos(t), cy + s * std::sin(t)});
  }
  return m;
}

Made square(Gen& g) {
  const double cx = farOffset(g), cy = farOffset(g);
  const double h = std::pow(10.0, uni(g, 0.0, 4.0));
  Made m;
  for (int i = sizeOf(g); i > 0; --i) m.p.push_back({cx + uni(g, -h, h), cy + uni(g, -h, h)});
  // Its corners, sometimes: the hull is then the square itself.
  if (g() % 2)
    for (const double sx : {-h, h})
      for (const double sy : {-h, h}) m.p.push_back({cx + sx, cy + sy});
  return m;
}

Made circle(Gen& g) {
  // Every point on the hull, or nearly.
  const double cx = farOffset(g) * (g() % 2), cy = farOffset(g) * (g() % 2);
  const double r = std::pow(10.0, uni(g, -2.0, 4.0));
  Made m;
  for (int i = sizeOf(g); i > 0; --i) {
    const double t = uni(g, 0.0, 2 * std::numbers::pi);
    m.p.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
  }
  return m;
}

// Nudged by a few units in the last place, either way.
double ulps(double v, int k) {
  for (; k > 0; --k) v = std::nextafter(v, std::numeric_limits<double>::infinity());
  for (; k < 0; ++k) v = std::nextafter(v, -std::numeric_limits<double>::infinity());
  return v;
}

Made nearLine(Gen& g) {
  // Runs along one line, each point off it by a rounding or a few units in the last place.
  const double ox = farOffset(g) * (g() % 2), oy = farOffset(g) * (g() % 2);
  const double a = uni(g, -3.0, 3.0), len = std::pow(10.0, uni(g, 0.0, 4.0));
  Made m;
  for (int i = sizeOf(g); i > 0; --i) {
    const double t = uni(g, 0.0, len);
    m.p.push_back({ox + t, ulps(oy + a * t, static_cast<int>(g() % 5) - 2)});
  }
  return m;
}

Made needle(Gen& g) {
  // Long and thin, in any direction: a width of 1e-6 to 1e-13 of the length.
  const double ox = farOffset(g) * (g() % 2), oy = farOffset(g) * (g() % 2);
  const double th = uni(g, 0.0, std::numbers::pi), len = std::pow(10.0, uni(g, 0.0, 4.0));
  const double w = len * std::pow(10.0, -uni(g, 6.0, 13.0));
  Made m;
  for (int i = sizeOf(g); i > 0; --i) {
    const double t = uni(g, 0.0, len), s = uni(g, -w, w);
    m.p.push_back(
        {ox + t * std::cos(th) - s * std::sin(th), oy + t * std::sin(th) + s * std::cos(th)});
  }
  return m;
}

Made onEdges(Gen& g) {
  // A lattice triangle or rectangle with points on its edges and inside, at UTM size
  // (integers, so the area is exact in doubles).
  const double ox = std::round(farOffset(g)), oy = std::round(farOffset(g));
  const int w = 2 + static_cast<int>(g() % 200), h = 2 + static_cast<int>(g() % 200);
  const bool triangle = g() % 2;  // (0, 0), (w, 0), (0, h); else the w x h rectangle
  const int gcd = std::gcd(w, h);
  Made m;
  m.exact = true;
  auto below = [](unsigned k) { return static_cast<int>(k); };
  for (int i = sizeOf(g); i > 0; --i) {
    int x = below(g() % static_cast<unsigned>(w + 1));
    int y = below(g() % static_cast<unsigned>(h + 1));
    switch (g() % 3) {
      case 0:  // on the bottom or the left edge
        (g() % 2 ? y : x) = 0;
        break;
      case 1:
        if (triangle) {  // on the hypotenuse: a lattice point of it
          const int t = below(g() % static_cast<unsigned>(gcd + 1));
          x = w - t * (w / gcd);
          y = t * (h / gcd);
        } else if (g() % 2) {  // on the top or the right edge
          y = h;
        } else {
          x = w;
        }
        break;
      default:
        break;
    }
    if (triangle && static_cast<long>(x) * h + static_cast<long>(y) * w > static_cast<long>(w) * h)
      continue;  // outside the triangle
    m.p.push_back({ox + x, oy + y});
  }
  if (triangle)
    m.p.insert(m.p.end(), {{ox, oy}, {ox + w, oy}, {ox, oy + h}});
  else
    m.p.insert(m.p.end(), {{ox, oy}, {ox + w, oy}, {ox + w, oy + h}, {ox, oy + h}});
  return m;
}

Made nearEdges(Gen& g) {
  // A triangle or a quadrilateral (its corners the extreme points, so the octagon's edges
  // are its own) with points on its edges as doubles round them, each off the edge by a
  // rounding or by a few units in the last place, either way, inside or out. About the
  // origin too: there the differences round, and so can an orientation. Thin ones as
  // well (corners on an ellipse of 1 to 1e-6 aspect, turned): there a point lost from the
  // hull would cost many units in the area's last place.
  const bool far = g() % 2;
  const double cx = far ? farOffset(g) : 0.0, cy = far ? farOffset(g) : 0.0;
  const double r = std::pow(10.0, uni(g, 0.0, 4.0));
  const double thin = g() % 2 ? 1.0 : std::pow(10.0, -uni(g, 0.0, 6.0));
  const double turn = uni(g, 0.0, std::numbers::pi);
  const int corners = 3 + static_cast<int>(g() % 2);
  const double t0 = uni(g, 0.0, 2 * std::numbers::pi);
  std::vector<Pt> c;
  for (int i = 0; i < corners; ++i) {
    const double t = t0 + 2 * std::numbers::pi * (i + uni(g, -0.2, 0.2)) / corners;
    const double u = r * std::cos(t), v = thin * r * std::sin(t);
    c.push_back({cx + u * std::cos(turn) - v * std::sin(turn),
                 cy + u * std::sin(turn) + v * std::cos(turn)});
  }
  Made m;
  m.p = c;
  for (int i = sizeOf(g); i > 0; --i) {
    const std::size_t e = g() % c.size();
    const Pt& a = c[e];
    const Pt& b = c[(e + 1) % c.size()];
    const double t = uni(g, 0.0, 1.0);
    const int k = static_cast<int>(g() % 5) - 2;
    m.p.push_back({ulps(a.first + t * (b.first - a.first), g() % 2 ? k : 0),
                   ulps(a.second + t * (b.second - a.second), g() % 2 ? 0 : k)});
  }
  return m;
}

Made duplicates(Gen& g) {
  // Few distinct fixes, each many times: a pool of 1 to 12 UTM-size points.
  std::vector<Pt> pool(1 + g() % 12);
  for (Pt& q : pool)
    q = {static_cast<float>(4.5e6 + uni(g, -500, 500)),
         static_cast<float>(6e5 + uni(g, -500, 500))};
  Made m;
  for (int i = sizeOf(g); i > 0; --i) m.p.push_back(pool[g() % pool.size()]);
  return m;
}

Made grid(Gen& g) {
  // Small lattices of step 1, 1/2 or 1/4, some about the origin: exact in doubles.
  const int k = 1 + static_cast<int>(g() % 8);
  const double step = std::ldexp(1.0, -static_cast<int>(g() % 3));
  const double o = g() % 2 ? 0.0 : -k / 2.0;
  Made m;
  m.exact = true;
  for (int i = sizeOf(g); i > 0; --i)
    m.p.push_back({(o + static_cast<int>(g() % static_cast<unsigned>(k + 1))) * step,
                   (o + static_cast<int>(g() % static_cast<unsigned>(k + 1))) * step});
  return m;
}

Made fewPoints(Gen& g) {
  // Three or four points: UTM-size doubles, or small integers (collinear ones among them).
  const int n = 3 + static_cast<int>(g() % 2);
  Made m;
  if (g() % 2) {
    for (int i = 0; i < n; ++i)
      m.p.push_back({asWritten(4.5e6 + uni(g, -50, 50), static_cast<int>(g() % 3)),
                     asWritten(6e5 + uni(g, -50, 50), static_cast<int>(g() % 3))});
  } else {
    m.exact = true;
    for (int i = 0; i < n; ++i)
      m.p.push_back({static_cast<double>(g() % 5), static_cast<double>(g() % 5)});
  }
  return m;
}

Made tinyOrHuge(Gen& g) {
  // Scatter scaled to 1e-150 .. 1e-90 or 1e90 .. 6e153 (past 2^510 the set is scaled), or
  // a needle 2e300 long and 1e-5 wide, whose differences could not be split unscaled.
  Made m;
  if (g() % 4 == 0) {
    for (int i = sizeOf(g); i > 0; --i) m.p.push_back({uni(g, -1e300, 1e300), uni(g, -1e-5, 1e-5)});
    return m;
  }
  const double s =
      g() % 2 ? std::pow(10.0, -uni(g, 90.0, 150.0)) : std::pow(10.0, uni(g, 90.0, 153.7));
  const double cx = g() % 2 ? 0.0 : uni(g, -5.0, 5.0) * s;
  for (int i = sizeOf(g); i > 0; --i) m.p.push_back({cx + uni(g, -s, s) / 2, uni(g, -s, s) / 2});
  return m;
}

Made acrossZero(Gen& g) {
  // Scatter about the origin of any size, zeros included.
  const double s = std::ldexp(1.0, static_cast<int>(g() % 60) - 20);
  Made m;
  for (int i = sizeOf(g); i > 0; --i) {
    Pt q{uni(g, -s, s), uni(g, -s, s)};
    if (g() % 8 == 0) q.first = 0.0;
    if (g() % 8 == 0) q.second = 0.0;
    m.p.push_back(q);
  }
  return m;
}

Made smallIntegers(Gen& g) {
  const int k = 1 + static_cast<int>(g() % 1000);
  Made m;
  m.exact = true;
  for (int i = sizeOf(g); i > 0; --i)
    m.p.push_back(
        {static_cast<double>(static_cast<int>(g() % static_cast<unsigned>(2 * k + 1)) - k),
         static_cast<double>(static_cast<int>(g() % static_cast<unsigned>(2 * k + 1)) - k)});
  return m;
}

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> k = {
      {"UTM fixes", 400, utmFixes},
      {"disc far out", 200, disc},
      {"square far out", 200, square},
      {"circle", 150, circle},
      {"near-collinear run", 250, nearLine},
      {"needle", 250, needle},
      {"points on edges", 200, onEdges},
      {"points near edges", 300, nearEdges},
      {"duplicates", 200, duplicates},
      {"grid", 250, grid},
      {"three or four points", 600, fewPoints},
      {"tiny or huge", 200, tinyOrHuge},
      {"across zero", 200, acrossZero},
      {"small integers", 200, smallIntegers},
  };
  return k;
}

TEST(HullChain, AreaOfTheExactHull) {
  Gen g(0xC4A1);
  for (const Kind& kind : kinds()) {
    Tally t;
    for (int i = 0; i < kind.sets; ++i) {
      const Made m = kind.make(g);
      SCOPED_TRACE(std::string(kind.name) + " set " + std::to_string(i) +
                   " n=" + std::to_string(m.p.size()));
      ASSERT_NO_FATAL_FAILURE(checkSet(m.p, m.exact, t));
    }
    SCOPED_TRACE(kind.name);
    EXPECT_GT(t.sets, kind.sets / 2);  // most sets have an area to check
    if (kind.make(g).exact) {
      EXPECT_GT(t.exact, 0);
    }
  }
}

TEST(HullChain, LargeSets) {
  // Sets far beyond this system's 500: the arrays are the caller's, sized to the set.
  Gen g(0x100000);
  auto many = [](int n, const std::function<Pt()>& point) {
    std::vector<Pt> p(static_cast<std::size_t>(n));
    for (Pt& q : p) q = point();
    return p;
  };
  Tally t;
  const int n = 100000;
  // UTM fixes; every point on a circle; a needle; a small lattice (exact).
  ASSERT_NO_FATAL_FAILURE(
      checkSet(many(n,
                    [&] {
                      return Pt{4.5e6 + uni(g, -3e3, 3e3), 6e5 + uni(g, -3e3, 3e3)};
                    }),
               false, t));
  ASSERT_NO_FATAL_FAILURE(checkSet(many(n,
                                        [&] {
                                          const double th = uni(g, 0, 2 * std::numbers::pi);
                                          return Pt{9e6 + 1e3 * std::cos(th), 1e3 * std::sin(th)};
                                        }),
                                   false, t));
  ASSERT_NO_FATAL_FAILURE(checkSet(many(n,
                                        [&] {
                                          const double s = uni(g, 0, 1e4);
                                          return Pt{1e6 + 0.6 * s, 2e6 + 0.8 * s + uni(g, 0, 1e-7)};
                                        }),
                                   false, t));
  ASSERT_NO_FATAL_FAILURE(
      checkSet(many(n,
                    [&] {
                      return Pt{static_cast<double>(g() % 300), static_cast<double>(g() % 300)};
                    }),
               true, t));
  EXPECT_EQ(t.large, 4);
  EXPECT_EQ(t.exact, 1);
}

// POLY's codes 1 and 3 on the sets that can give them: three distinct points in a line,
// evenly spaced as doubles give it or not, with repeats; two distinct points; one.
TEST(HullChain, TooFewPointsAsPOLYSaysIt) {
  Gen g(0x3);
  Tally t;
  int ones = 0;
  for (int i = 0; i < 3000; ++i) {
    const double scale = std::pow(10.0, uni(g, -5.0, 7.0));
    const double ax = g() % 3 ? farOffset(g) : uni(g, -1, 1) * scale;
    const double ay = uni(g, -1, 1) * scale;
    // Steps that are small integers, decimals, or any double.
    double dx = 0, dy = 0;
    switch (g() % 3) {
      case 0:
        dx = static_cast<double>(g() % 5), dy = static_cast<double>(g() % 5);
        break;
      case 1:
        dx = static_cast<double>(g() % 50) / 10.0, dy = static_cast<double>(g() % 50) / 10.0;
        break;
      default:
        dx = uni(g, -1, 1) * scale, dy = uni(g, -1, 1) * scale;
    }
    std::vector<Pt> p;
    const int distinct = 1 + static_cast<int>(g() % 3);
    for (int k = 0; k < distinct; ++k) p.push_back({ax + k * dx, ay + k * dy});
    for (int r = static_cast<int>(g() % 6); r > 0; --r) p.push_back(p[g() % p.size()]);
    std::shuffle(p.begin(), p.end(), g);
    SCOPED_TRACE("set " + std::to_string(i));
    const int before = t.codes;
    ASSERT_NO_FATAL_FAILURE(checkSet(p, false, t));
    if (t.codes > before && exactHull(p).distinct == 3) ++ones;
  }
  EXPECT_GT(t.codes, 1000);
  EXPECT_GT(ones, 100);  // code 1
  EXPECT_GT(t.sets, 300);
}

// The polygon's classic edge cases, and the size rule: exact answers.
TEST(HullChain, KnownCasesAndTheWorkArray) {
  struct Case {
    const char* what;
    std::vector<Pt> p;
    int ierr;
    double area;  // below 0: the exact area of the doubles, near 0.06
    int ldw = 0;  // 0: NPT
  };
  const std::vector<Pt> tri = {{0, 0}, {4, 0}, {0, 3}};
  auto moved = [](std::vector<Pt> p, double dx, double dy) {
    for (Pt& q : p) q.first += dx, q.second += dy;
    return p;
  };
  const std::vector<Case> cases = {
      {"triangle", tri, 0, 6},
      {"square with its centroid", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}}, 0, 4},
      {"triangle corners twice", {{0, 0}, {4, 0}, {0, 3}, {0, 3}, {4, 0}, {0, 0}}, 0, 6},
      {"two distinct positions", {{1, 1}, {2, 3}, {1, 1}, {2, 3}, {2, 3}, {1, 1}}, 3, 0},
      {"one position", {{5, 5}, {5, 5}, {5, 5}}, 3, 0},
      {"no points", {}, 3, 0},
      {"one point", {{1, 2}}, 3, 0},
      {"two points", {{1, 2}, {3, 4}}, 3, 0},
      {"evenly spaced collinear triple", {{0, 0}, {1, 1}, {2, 2}}, 1, 0},
      {"the same, repeated", {{3, 0}, {3, 1}, {3, 2}, {3, 1}}, 1, 0},
      {"UTM-size collinear triple", moved({{0, 0}, {1, 1}, {2, 2}}, 4e6, 3e5), 1, 0},
      {"unevenly spaced collinear triple", {{0, 0}, {1, 1}, {3, 3}}, 0, 0},
      {"oblique line", {{0, 0}, {1, 2}, {2, 4}, {5, 10}, {7, 14}}, 0, 0},
      {"vertical line", {{-2, 0}, {-2, 9}, {-2, 1}, {-2, 4}}, 0, 0},
      {"rectangle corners and side midpoints",
       {{0, 0}, {4, 0}, {4, 2}, {0, 2}, {2, 0}, {4, 1}, {2, 2}, {0, 1}},
       0,
       8},
      {"hexagon with interior points",
       {{0, 0}, {6, -1}, {9, 3}, {7, 7}, {2, 8}, {-2, 4}, {3, 3}, {1, 2}, {6, 5}, {4, 0}, {2, 7}},
       0,
       67.5},
      {"twelve grid points",
       {{0, 2},
        {0, 3},
        {0, 4},
        {1, 2},
        {1, 4},
        {1, 5},
        {2, 3},
        {3, 3},
        {3, 4},
        {3, 6},
        {4, 4},
        {5, 5}},
       0,
       11.5},
      {"UTM-size triangle", moved(tri, 4500000, 500000), 0, 6},
      {"UTM-size triangle in decimals", moved({{0, 0}, {0.4, 0}, {0, 0.3}}, 4500000.5, 500000.25),
       0, -1},
      {"WORK one row short", tri, 2, 0, 2},
      {"WORK one row short, no points", {{1, 1}, {1, 1}}, 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Pt> sorted = c.p;
    std::sort(sorted.begin(), sorted.end());
    const int n = static_cast<int>(c.p.size());
    for (const auto entry : {&rb::polyChainPresorted, &rb::polyChain}) {
      const Out o = runEntry(entry, entry == &rb::polyChain ? c.p : sorted, std::max(n, 1),
                             c.ldw ? c.ldw : n);
      ASSERT_EQ(o.ierr, c.ierr);
      EXPECT_EQ(o.console, "");
      switch (c.ierr) {
        case 0:
          EXPECT_EQ(o.msg, std::string(80, ' '));
          if (c.area < 0) {  // decimals: the exact area of the doubles they become
            const Exact e = exactHull(c.p);
            ASSERT_TRUE(std::isfinite(o.area));
            EXPECT_LE(abs(mpq_class(o.area) - e.area), ulpBelow(e.area));
            EXPECT_NEAR(o.area, 0.06, 1e-9);
          } else {
            EXPECT_EQ(o.area, c.area);
          }
          break;
        case 2:
          EXPECT_EQ(o.msg, padded("WORK ARRAY SIZE TOO SMALL"));
          EXPECT_EQ(o.area, kUntouched);
          EXPECT_TRUE(o.ptsKept);
          break;
        default:
          EXPECT_EQ(o.msg, padded(kTooFew));
          EXPECT_EQ(o.area, kUntouched);
      }
    }
  }
}

// A hull vertex just outside an edge of the octagon, by less than the rounding of the
// octagon's own test: it must stay. The points: P and Q the ends of an edge falling at
// nearly 45 degrees (P the least x and greatest y, Q the greatest x and least y, so that
// PQ is the octagon's whole lower side), T a little above its middle (the greatest x + y,
// a corner of the upper side), points inside, and X below the middle of PQ, where the
// rounded orientation against PQ says inside and the exact one outside. The triangle is
// thin, so losing X would cost many units in the area's last place.
TEST(HullChain, AVertexWithinARoundingOfTheOctagonStays) {
  Gen g(0x0C7A);
  const Pt P{-0.37, 0.41}, Q{P.first + 0.98, P.second - 0.98 * (1 - 1e-4)};
  const Pt T{P.first + 0.49, P.second - 0.49 * (1 - 1e-4) + 1e-3};
  auto exactSign = [](const Pt& a, const Pt& b, const Pt& c) {
    const Scaled s = scaled({a, b, c});
    const auto& [ax, ay] = s.p[0];
    const auto& [bx, by] = s.p[1];
    const auto& [cx, cy] = s.p[2];
    return sgn(mpz_class((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)));
  };
  int found = 0;
  for (int tries = 0; tries < 200000 && found < 20; ++tries) {
    const double t = uni(g, 0.3, 0.7);
    const Pt X{ulps(P.first + t * (Q.first - P.first), static_cast<int>(g() % 3) - 1),
               ulps(P.second + t * (Q.second - P.second), -static_cast<int>(g() % 3))};
    // As the octagon's test computes it.
    const double ex = Q.first - P.first, ey = Q.second - P.second;
    const double rounded = ex * (X.second - P.second) - ey * (X.first - P.first);
    if (!(rounded > 0.0) || exactSign(P, Q, X) >= 0) continue;
    ++found;
    std::vector<Pt> p = {P, Q, T, X};
    for (int i = 0; i < 12; ++i) {
      const double s = uni(g, 0.4, 0.6);
      p.push_back({P.first + s * (Q.first - P.first),
                   P.second + s * (Q.second - P.second) + uni(g, 1e-5, 1e-4)});
    }
    SCOPED_TRACE("try " + std::to_string(tries));
    Tally tally;
    ASSERT_NO_FATAL_FAILURE(checkSet(p, false, tally));
  }
  EXPECT_GT(found, 5);
}

// Past the range of doubles: an area too large for one is infinite; a point at infinity
// (or a NaN) gives no area at all, as POLY gives none.
TEST(HullChain, NumbersPastTheRange) {
  const double big = std::numeric_limits<double>::max();
  const std::vector<Pt> wide = {{-big, -big}, {big, -big}, {0.0, big}, {0.0, 0.0}};
  const std::vector<Pt> far = {
      {0, 0}, {1, 0}, {0, 1}, {std::numeric_limits<double>::infinity(), 5}};
  std::vector<Pt> sorted = wide;
  std::sort(sorted.begin(), sorted.end());
  Out o = runEntry(&rb::polyChainPresorted, sorted, 4, 4);
  EXPECT_EQ(o.ierr, 0);
  EXPECT_EQ(o.area, std::numeric_limits<double>::infinity());
  // Wide, but with a small area: the set is scaled into range and back, exactly.
  const std::vector<Pt> flat = {{-big, 0}, {big, 0}, {0.0, 0x1p-900}, {0.0, -0x1p-900}};
  sorted = flat;
  std::sort(sorted.begin(), sorted.end());
  o = runEntry(&rb::polyChainPresorted, sorted, 4, 4);
  EXPECT_EQ(o.ierr, 0);
  ASSERT_TRUE(std::isfinite(o.area));
  EXPECT_EQ(mpq_class(o.area), exactHull(flat).area);
  sorted = far;
  std::sort(sorted.begin(), sorted.end());
  o = runEntry(&rb::polyChainPresorted, sorted, 4, 4);
  EXPECT_EQ(o.ierr, 0);
  EXPECT_TRUE(std::isnan(o.area));
  const Out ref = runEntry(&rb::POLY, far, rb::LDWORK - 1, rb::LDWORK);
  EXPECT_TRUE(std::isnan(ref.area)) << ref.area << " " << ref.ierr << " " << ref.console;
}

}  // namespace
