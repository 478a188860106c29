// Hull area throughput: POLY and the bootstrap's chains on random fixes of UTM size, beside
// a plain monotone chain hull on the same points as the yardstick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "bench_common.hpp"
#include "bootstrap/workspace.hpp"
#include "console/console.hpp"
#include "polygon/poly.hpp"
#include "run/types.hpp"

namespace {

constexpr int kSets = 64;  // distinct point sets cycled through, so no one set is learnt

// kSets sets of n fixes: northings near 4,500,000 m and eastings near 500,000 m, spread
// over a few kilometres, rounded to single precision as the reader delivers them.
std::vector<std::vector<std::pair<double, double>>> makeSets(int n) {
  std::mt19937_64 g(4500000 + n);
  std::normal_distribution<double> d(0.0, 1500.0);
  std::vector<std::vector<std::pair<double, double>>> sets(kSets);
  for (auto& s : sets) {
    s.resize(n);
    for (auto& p : s)
      p = {static_cast<float>(4500000.0 + d(g)), static_cast<float>(500000.0 + d(g))};
  }
  return sets;
}

// POLY on the fixes in their drawn order, or (presorted) in ascending x, then y, the order
// in which the bootstrap gathers a subsample.
constexpr int kCap = 500;  // rows of PTS: the largest set measured

void polyBench(benchmark::State& state, bool presorted, decltype(&rb::POLY) poly = &rb::POLY) {
  const int n = static_cast<int>(state.range(0));
  auto sets = makeSets(n);
  if (presorted)
    for (auto& set : sets) std::sort(set.begin(), set.end());
  // Column-major copies of each set, ready to be dropped into PTS (which POLY sorts).
  std::vector<std::array<double, 2 * kCap>> src(kSets);
  for (int s = 0; s < kSets; ++s)
    for (int i = 0; i < n; ++i) {
      src[s][i] = sets[s][i].first;
      src[s][kCap + i] = sets[s][i].second;
    }
  rb::Workspace ws;
  ws.fit(kCap, 0);
  rb::MatView pts{ws.PTS.data(), kCap};
  rb::MatView work{ws.WORK.data(), rb::LDWORK};
  std::istringstream in;
  std::ostringstream out;
  rb::Console con(in, out, false);
  rb::PolyMsg msg;
  int s = 0;
  for (auto _ : state) {
    std::copy_n(src[s].data(), n, ws.PTS.data());
    std::copy_n(src[s].data() + kCap, n, ws.PTS.data() + kCap);
    double area = 0.0;
    int ierr = 0;
    poly(con, n, pts, work, area, ierr, msg);
    benchmark::DoNotOptimize(area);
    benchmark::DoNotOptimize(ierr);
    s = (s + 1) % kSets;
  }
  state.counters["hulls"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Andrew's monotone chain on the same data, with its own copy and sort per hull.
void BM_MonotoneChain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto sets = makeSets(n);
  std::vector<rbbench::P2> p(n), h(2 * n + 1);
  int s = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) p[i] = {sets[s][i].first, sets[s][i].second};
    const double sum = rbbench::chainArea(p.data(), n, h.data());
    benchmark::DoNotOptimize(sum);
    s = (s + 1) % kSets;
  }
  state.counters["hulls"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_POLY(benchmark::State& state) {
  polyBench(state, false);
}
void BM_POLY_Presorted(benchmark::State& state) {
  polyBench(state, true);
}
// The entry for gathers already in the sort's order, which skips the order check.
void BM_polyPresorted(benchmark::State& state) {
  polyBench(state, true, &rb::polyPresorted);
}

// The bootstrap's polygon: the octagon and the monotone chains, on the gathers' order.
void BM_polyChainPresorted(benchmark::State& state) {
  polyBench(state, true, &rb::polyChainPresorted);
}

BENCHMARK(BM_POLY)->Arg(3)->Arg(50)->Arg(250)->Arg(500);
BENCHMARK(BM_POLY_Presorted)->Arg(3)->Arg(50)->Arg(250)->Arg(500);
BENCHMARK(BM_polyPresorted)->Arg(3)->Arg(50)->Arg(250)->Arg(500);
BENCHMARK(BM_polyChainPresorted)->Arg(3)->Arg(50)->Arg(250)->Arg(500);
BENCHMARK(BM_MonotoneChain)->Arg(3)->Arg(50)->Arg(250)->Arg(500);

}  // namespace

BENCHMARK_MAIN();
