// Pieces the benchmarks share: a seeded set of UTM-size locations and a plain hull area to
// measure the program against.
#pragma once

#include <algorithm>
#include <random>

#include "run/types.hpp"

namespace rbbench {

// The settings every benchmark runs with: 1000 samples at every sample size from 3, seeds 1
// and 2, so that runs compare with one another.
inline rb::RUNSET benchSettings() {
  rb::RUNSET rs;
  rs.NBOOT = 1000;
  rs.INITSZ = 3;
  rs.INCR = 1;
  rs.SEED1 = 1;
  rs.SEED2 = 2;
  return rs;
}

inline rb::LOCSET randomSet(unsigned seed) {
  rb::LOCSET set;
  set.ID = 1;
  set.resize(500);  // the benchmark set: 500 fixes
  set.PERTXT = " 3/ 5/89 -  4/12/89";
  std::mt19937 gen(seed);
  // A 5 km square in metres; at this size a 32-bit real resolves half a metre. Repeats are
  // nudged apart as the reader would, so that the locations are distinct.
  std::uniform_real_distribution<double> north(4500000.0, 4505000.0), east(600000.0, 605000.0);
  for (int i = 0; i < set.NPTS; ++i) {
    for (;;) {
      const float n = static_cast<float>(north(gen)), e = static_cast<float>(east(gen));
      bool seen = false;
      for (int k = 0; k < i && !seen; ++k)
        seen = set.XY[static_cast<std::size_t>(2 * k)] == n &&
               set.XY[static_cast<std::size_t>(2 * k + 1)] == e;
      if (seen) continue;
      set.XY[static_cast<std::size_t>(2 * i)] = n;
      set.XY[static_cast<std::size_t>(2 * i + 1)] = e;
      break;
    }
  }
  return set;
}

struct P2 {
  double x, y;
  bool operator<(const P2& o) const { return x < o.x || (x == o.x && y < o.y); }
};

// Andrew's monotone chain, coordinates relative to the first sorted point.
inline double chainArea(P2* p, int n, P2* h) {
  std::sort(p, p + n);
  const double ox = p[0].x, oy = p[0].y;
  auto cross = [](const P2& o, const P2& a, const P2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  int k = 0;
  for (int i = 0; i < n; ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (int i = n - 2, t = k + 1; i >= 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  double sum = 0.0;
  for (int i = 0; i + 1 < k; ++i)
    sum += (h[i].x - ox) * (h[i + 1].y - oy) - (h[i].y - oy) * (h[i + 1].x - ox);
  return sum / 2.0;
}

}  // namespace rbbench
