// A large set at log-spaced sample sizes against a set of the old capacity at every size,
// the whole of BOOTST on all threads, both measured in the same run: one set of 5000 seeded
// locations at 100 sample sizes spaced evenly on a log scale from 3 to 4999, and one set of
// 500 at every size from 3 to 499; NBOOT 1000 for both, then the all-locations step and the
// fit. The two take about the same number of points (some 2.5E8 and 1.2E8 gathered and
// hulled; the polygons of the large samples cost more per point), and the goal is that the
// large set takes no more time than the small one. Three rounds, each timing both, the
// least times compared. Run: build/bench/bench_large [threads] (a plain timing harness).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_common.hpp"
#include "bootstrap/bootst.hpp"
#include "bootstrap/engine.hpp"
#include "bootstrap/sizes.hpp"
#include "console/sink.hpp"
#include "parallel/threads.hpp"
#include "run/types.hpp"

namespace {

struct Keep : rb::SetReceiver {
  rb::NullSink quiet;
  long long points = 0;  // points gathered, over all samples
  int sizes = 0;
  rb::RecordSink& console() override { return quiet; }
  rb::RecordSink& messages() override { return quiet; }
  void sampleSize(const rb::LOCSET&, const rb::StepResult& r) override {
    points += static_cast<long long>(r.K) * r.SAMSIZ;
    ++sizes;
  }
  void fit(const rb::LOCSET&, const rb::FitResult&) override {}
  void fitSkipped(const rb::LOCSET&, std::string_view) override {}
  void setFailed(const rb::LOCSET&, const std::vector<std::string>&) override {}
};

// n distinct locations in a 5 km square at UTM size, in whole centimetres.
rb::LOCSET makeSet(int n, unsigned seed) {
  rb::LOCSET set;
  set.ID = 1;
  set.resize(n);
  set.PERTXT = " 3/ 5/89 -  4/12/89";
  std::mt19937 gen(seed);
  std::uniform_int_distribution<long> north(0, 500000), east(0, 500000);
  for (int i = 0; i < n; ++i) {
    set.XY[static_cast<std::size_t>(2 * i)] =
        (450000000.0 + static_cast<double>(north(gen))) / 100.0;
    set.XY[static_cast<std::size_t>(2 * i + 1)] =
        (60000000.0 + static_cast<double>(east(gen))) / 100.0;
  }
  return set;
}

double timeRun(const rb::LOCSET& set, const rb::RUNSET& settings, rb::Workspace& w, Keep& k) {
  rb::RUNSET rs = settings;
  k = Keep{};
  const auto t0 = std::chrono::steady_clock::now();
  rb::BOOTST(set, rs, w, k);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : rb::defaultThreads();
  const rb::LOCSET large = makeSet(5000, 20261224u), small = makeSet(500, 20260307u);
  rb::RUNSET every = rbbench::benchSettings();
  rb::RUNSET logged = every;
  logged.SIZES.kind = rb::SizeSchedule::Kind::Log;
  logged.SIZES.count = 100;
  auto w = std::make_unique<rb::Workspace>();
  w->threads = threads;
  std::array<double, 3> tLarge{}, tSmall{};
  Keep kLarge, kSmall;
  for (int round = 0; round < 3; ++round) {
    tSmall[static_cast<std::size_t>(round)] = timeRun(small, every, *w, kSmall);
    tLarge[static_cast<std::size_t>(round)] = timeRun(large, logged, *w, kLarge);
  }
  const double l = *std::min_element(tLarge.begin(), tLarge.end());
  const double s = *std::min_element(tSmall.begin(), tSmall.end());
  std::printf("threads %d, NBOOT %d, least of three rounds\n", threads, every.NBOOT);
  std::printf("5000 locations, %3d log-spaced sizes: %8.3f s  (%.3g points)\n", kLarge.sizes - 1, l,
              static_cast<double>(kLarge.points));
  std::printf(" 500 locations, %3d sizes:            %8.3f s  (%.3g points)\n", kSmall.sizes - 1, s,
              static_cast<double>(kSmall.points));
  std::printf("ratio large / small: %.2f (goal: at most 1)\n", l / s);
  return 0;
}
