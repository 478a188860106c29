// The bootstrap's polygon built two lanes wide, as on every machine, against the library's
// own build, which goes four lanes wide where the processor has the vector unit: the two
// must give the same bits on every set. (On a processor without it both are two lanes.)
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "polygon/poly.hpp"
#include "run/types.hpp"

// The same source, built here without the wider lanes and under names of its own.
#define RB_POLYGON_NARROW
#define polyChainPresorted polyChainPresortedNarrow
#define polyChain polyChainNarrow
#include "polygon/chain.cpp"
#undef polyChain
#undef polyChainPresorted
#undef RB_POLYGON_NARROW

namespace {

using Pt = std::pair<double, double>;
using Gen = std::mt19937_64;

double uni(Gen& g, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(g);
}

struct Result {
  double area = -1.0;
  int ierr = -1;
};

Result run(decltype(&rb::polyChainPresorted) entry, const std::vector<Pt>& sorted) {
  const int n = static_cast<int>(sorted.size());
  std::vector<double> pb(2 * sorted.size() + 2), wb(static_cast<std::size_t>(n + 1) * rb::NCWORK);
  for (int i = 0; i < n; ++i) {
    pb[static_cast<std::size_t>(i)] = sorted[static_cast<std::size_t>(i)].first;
    pb[static_cast<std::size_t>(n + i)] = sorted[static_cast<std::size_t>(i)].second;
  }
  std::istringstream in;
  std::ostringstream out;
  rb::Console con(in, out, false);
  rb::PolyMsg msg;
  Result r;
  entry(con, n, rb::MatView{pb.data(), n}, rb::MatView{wb.data(), n + 1}, r.area, r.ierr, msg);
  return r;
}

TEST(HullChainWidth, TwoLanesAndTheLibrarysOwnGiveTheSameBits) {
  Gen g(0x51DE);
  // Kinds of sets whose corners and ties fall differently across the lanes: scatter at UTM
  // size (as the reader gives it, to single precision), clusters, a circle (every point on
  // the hull), a small lattice (ties in every direction), repeats, a needle, and scatter
  // so wide or so small that it is scaled or taken without the octagon.
  const std::vector<std::pair<const char*, std::function<Pt()>>> kinds = {
      {"UTM scatter",
       [&] {
         return Pt{static_cast<float>(4.5e6 + uni(g, 0, 5e3)),
                   static_cast<float>(6e5 + uni(g, 0, 5e3))};
       }},
      {"clusters",
       [&] {
         const double c = static_cast<double>(g() % 3) * 700.0;
         std::normal_distribution<double> d(0.0, 40.0);
         return Pt{4.5e6 + c + d(g), 5e5 - c + d(g)};
       }},
      {"circle",
       [&] {
         const double t = uni(g, 0, 2 * std::numbers::pi);
         return Pt{9e6 + 1e3 * std::cos(t), 1e3 * std::sin(t)};
       }},
      {"lattice",
       [&] {
         return Pt{static_cast<double>(g() % 9), static_cast<double>(g() % 9)};
       }},
      {"repeats",
       [&] {
         const double k = static_cast<double>(g() % 5);
         return Pt{4.5e6 + 3 * k, 6e5 + k * k};
       }},
      {"needle",
       [&] {
         const double s = uni(g, 0, 1e4);
         return Pt{1e6 + 0.6 * s, 2e6 + 0.8 * s + uni(g, 0, 1e-7)};
       }},
      {"huge",
       [&] {
         return Pt{uni(g, -1e300, 1e300), uni(g, -1e-5, 1e-5)};
       }},
      {"tiny",
       [&] {
         return Pt{uni(g, -1e-160, 1e-160), uni(g, -1e-160, 1e-160)};
       }},
  };
  for (const auto& [name, point] : kinds) {
    for (int set = 0; set < 300; ++set) {
      const int n = set % 4 == 0 ? 3 + static_cast<int>(g() % 30)
                                 : 3 + static_cast<int>(g() % (set % 7 == 0 ? 3000 : 500));
      std::vector<Pt> p(static_cast<std::size_t>(n));
      for (Pt& q : p) q = point();
      std::sort(p.begin(), p.end());
      const Result lib = run(&rb::polyChainPresorted, p);
      const Result two = run(&rb::polyChainPresortedNarrow, p);
      SCOPED_TRACE(std::string(name) + " set " + std::to_string(set) + " n=" + std::to_string(n));
      ASSERT_EQ(two.ierr, lib.ierr);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(two.area), std::bit_cast<std::uint64_t>(lib.area));
    }
  }
}

}  // namespace
