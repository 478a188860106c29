// Many small location sets through the bootstrap: 2000 sets of 50 seeded random locations,
// NBOOT 1000, every sample size from 3 to 49 and the all-locations step, the whole of
// BOOTST with its results handed to a receiver that keeps nothing (no report, no output
// file). Run: build/bench/bench_many [sets] (a plain timing harness).
//
// All sets run on every thread; one thread runs a tenth of them, its time scaled up, since
// the sets are alike and the whole would take minutes. The sums of the sets both runs make
// must agree bit for bit.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_common.hpp"
#include "bootstrap/bootst.hpp"
#include "bootstrap/engine.hpp"
#include "console/sink.hpp"
#include "parallel/threads.hpp"
#include "run/types.hpp"

namespace {

constexpr int kFixes = 50;

struct Keep : rb::SetReceiver {
  rb::NullSink quiet;
  std::vector<double> sums;  // sum and sum of squares of every step, set after set
  rb::RecordSink& console() override { return quiet; }
  rb::RecordSink& messages() override { return quiet; }
  void sampleSize(const rb::LOCSET&, const rb::StepResult& r) override {
    sums.push_back(r.sum);
    sums.push_back(r.sumsq);
  }
  void fit(const rb::LOCSET&, const rb::FitResult&) override {}
  void fitSkipped(const rb::LOCSET&, std::string_view) override {}
  void setFailed(const rb::LOCSET&, const std::vector<std::string>&) override {}
};

std::vector<rb::LOCSET> makeSets(int count) {
  std::vector<rb::LOCSET> sets(static_cast<std::size_t>(count));
  std::mt19937 gen(20260307u);
  std::normal_distribution<double> d(0.0, 700.0);
  for (int k = 0; k < count; ++k) {
    rb::LOCSET& set = sets[static_cast<std::size_t>(k)];
    set.ID = k + 1;
    set.resize(kFixes);
    set.PERTXT = " 3/ 5/89 -  4/12/89";
    for (int i = 0; i < kFixes; ++i) {
      set.XY[static_cast<std::size_t>(2 * i)] = static_cast<double>(4500000.0 + d(gen));
      set.XY[static_cast<std::size_t>(2 * i + 1)] = static_cast<double>(600000.0 + d(gen));
    }
  }
  return sets;
}

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; };
  return s(u.ru_utime) + s(u.ru_stime);
}

// Sets 0..count-1 one after another on one workspace, as the program runs them.
double run(const std::vector<rb::LOCSET>& sets, int count, int threads, Keep& keep, double& cpu) {
  auto w = std::make_unique<rb::Workspace>();
  w->threads = threads;
  rb::RUNSET rs = rbbench::benchSettings();
  const double c0 = cpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < count; ++k) rb::BOOTST(sets[static_cast<std::size_t>(k)], rs, *w, keep);
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  cpu = cpuSeconds() - c0;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
  const int part = count / 10;
  const auto sets = makeSets(count);
  Keep one, all;
  double cOne = 0, cAll = 0;
  const double tOne = run(sets, part, 1, one, cOne) * count / part;
  const double tAll = run(sets, count, 0, all, cAll);
  const int threads = rb::defaultThreads();
  const bool same =
      std::memcmp(one.sums.data(), all.sums.data(), one.sums.size() * sizeof(double)) == 0;
  std::printf("%d sets of %d locations, NBOOT 1000, sample sizes 3 to %d and all locations\n",
              count, kFixes, kFixes - 1);
  std::printf("BOOTST, 1 thread (%d sets, scaled): %8.3f s  cpu %.2f s (scaled %.2f s)\n", part,
              tOne, cOne, cOne * count / part);
  std::printf("BOOTST, %2d threads:                 %8.3f s  speed-up %.2f  cpu %.2f s\n", threads,
              tAll, tOne / tAll, cAll);
  std::printf("sums of the first %d sets: 1 and %d threads %s\n", part, threads,
              same ? "bit-identical" : "DIFFER");
  return same ? 0 : 1;
}
