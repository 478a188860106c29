// Repeated positions as the reader moves them: 100 000 fixes at exactly one place (a collar
// left lying at a den), each copy moved to the next double east past every copy before it.
// The goal: the whole set in under a second on one core (a search restarted from the den for
// every copy took 80 s). Run: build/bench/bench_repeats (a plain timing harness; no
// arguments). It exits with status 1 when the best of three runs of either move misses the goal.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#include "input/rdlocs.hpp"

int main() {
  constexpr int kCopies = 100000;
  double worst = 0.0;
  for (const rb::RepeatMove move : {rb::RepeatMove::Smallest, rb::RepeatMove::Hundredth}) {
    double best = 1e300, last = 0.0;
    for (int round = 0; round < 3; ++round) {
      const auto t0 = std::chrono::steady_clock::now();
      rb::SetPlaces places;
      for (int k = 0; k < kCopies; ++k) {
        std::array<double, 2> xy{5500000.0, 500000.0};
        places.nudge(xy, move);
        places.add(xy);
        last = xy[1];
      }
      const auto t1 = std::chrono::steady_clock::now();
      best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    std::printf("%d copies of one place, move %s: %.3f s, the last at east %.17g\n", kCopies,
                move == rb::RepeatMove::Smallest ? "smallest" : "0.01", best, last);
    worst = std::max(worst, best);
  }
  std::printf("goal: under 1 s\n");
  return worst < 1.0 ? 0 : 1;
}
