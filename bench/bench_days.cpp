// The consecutive-days curve of a GPS-size set: 13 000 fixes over 68 days (a fix every 7.5
// minutes), an Ornstein-Uhlenbeck walk of UTM size about a range centre. The goal: the whole
// curve (2346 windows) in under a second on one core. Run: build/bench/bench_days (a plain
// timing harness; no arguments). It exits with status 1 when the best of five runs misses
// the goal.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "days/days.hpp"

namespace {

rb::LOCSET gpsTrack(int fixes, int days) {
  rb::LOCSET set;
  set.ID = 1;
  set.resize(fixes);
  std::mt19937_64 gen(68);
  std::normal_distribution<double> step(0.0, 1.0);
  // Metres about (4 500 000, 600 000): a pull of 2% a step to the centre and 60 m of noise,
  // a range about 600 m across; the fix as a reader of whole centimetres would give it.
  double n = 0.0, e = 0.0;
  for (int i = 0; i < fixes; ++i) {
    n += -0.02 * n + 60.0 * step(gen);
    e += -0.02 * e + 60.0 * step(gen);
    set.XY[2 * static_cast<std::size_t>(i)] = std::round((4500000.0 + n) * 100.0) / 100.0;
    set.XY[2 * static_cast<std::size_t>(i) + 1] = std::round((600000.0 + e) * 100.0) / 100.0;
    // Day d of 68 from May 1, 2024.
    const int d = static_cast<int>(static_cast<long long>(i) * days / fixes);
    int month = 5, day = 1 + d;
    for (const int len : {31, 30, 31}) {
      if (day <= len) break;
      day -= len;
      ++month;
    }
    set.IDATES[3 * static_cast<std::size_t>(i)] = month;
    set.IDATES[3 * static_cast<std::size_t>(i) + 1] = day;
    set.IDATES[3 * static_cast<std::size_t>(i) + 2] = 2024;
  }
  return set;
}

}  // namespace

int main() {
  const rb::LOCSET set = gpsTrack(13000, 68);
  double best = 1e300;
  double check = 0.0;
  for (int round = 0; round < 5; ++round) {
    const auto t0 = std::chrono::steady_clock::now();
    const rb::DaysCurve c = rb::daysCurve(set);
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    check = c.rows.back().mean;
    if (round == 0)
      std::printf("span %d days, %d windows of one day, area of all fixes %.6g m2\n", c.span,
                  c.rows.front().windows, check);
  }
  std::printf("consecutive-days curve of 13000 fixes over 68 days: %.3f s (goal: under 1 s)\n",
              best);
  return best < 1.0 ? 0 : 1;
}
