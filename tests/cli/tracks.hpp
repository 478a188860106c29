// Simulated GPS tracks for the tests of tracking time, and the location file they make: a
// resident animal (an Ornstein-Uhlenbeck walk about a centre, kept in a disc) and a
// diffusing one (a Brownian walk), fixes every 15 minutes. Seeded, with its own generator
// and normal deviates, so that a seed gives the same track wherever the test runs.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace rbtest {

struct TrackFix {
  int id, month, day, year;
  double north, east;  // hectometres, so that areas are hectares
};

class SplitMix {
 public:
  explicit SplitMix(std::uint64_t seed) : s_(seed) {}
  double uniform() {  // (0, 1)
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return (static_cast<double>(z >> 11) + 0.5) / 9007199254740992.0;
  }
  double normal() {  // Box-Muller, one of the pair
    return std::sqrt(-2.0 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
  }

 private:
  std::uint64_t s_;
};

// `days` days of 96 fixes from May 1, 2024, steps of 50 m a coordinate; the resident is
// pulled `pull` of the way home each step and reflected into a disc of `disc` metres (none
// when `disc` is 0).
inline std::vector<TrackFix> simulatedTrack(int id, bool resident, std::uint64_t seed,
                                            int days = 60, double pull = 0.05,
                                            double disc = 400.0) {
  SplitMix g(seed);
  std::vector<TrackFix> t;
  double n = 0.0, e = 0.0;
  for (int d = 0; d < days; ++d) {
    int month = 5, day = 1 + d;
    for (const int len : {31, 30, 31, 31}) {
      if (day <= len) break;
      day -= len;
      ++month;
    }
    for (int k = 0; k < 96; ++k) {
      const double dn = 50.0 * g.normal(), de = 50.0 * g.normal();
      if (resident) {
        n += -pull * n + dn;
        e += -pull * e + de;
        const double r = std::hypot(n, e);
        if (disc > 0.0 && r > disc) n *= (2.0 * disc - r) / r, e *= (2.0 * disc - r) / r;
      } else {
        n += dn;
        e += de;
      }
      t.push_back({id, month, day, 24, 4500.0 + n / 100.0, 500.0 + e / 100.0});
    }
  }
  return t;
}

// The rows of a location file in the example's layout (defaults.def): ID, month, day and
// year in two columns each, north F7.2 from column 13, east F6.2 from column 21.
inline std::vector<std::string> locationRows(const std::vector<TrackFix>& t) {
  std::vector<std::string> rows;
  for (const TrackFix& f : t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2d %2d %2d %2d %7.2f %6.2f", f.id, f.month, f.day, f.year,
                  f.north, f.east);
    rows.push_back(buf);
  }
  return rows;
}

}  // namespace rbtest
