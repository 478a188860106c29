// One whole location set through the bootstrap, single-threaded: 500 random locations at
// UTM size, NBOOT 1000, every sample size from 3 to 499 and the all-locations step.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "bench_common.hpp"
#include "bootstrap/bootst.hpp"
#include "driver/face.hpp"
#include "files/session.hpp"
#include "run/types.hpp"

namespace {

using rbbench::randomSet;

// Keeps its own clock beside the library's: the library times the whole loop body, while seconds
// covers only the BOOTST calls, and both counters and the printed line are built from it.
void BM_BootstWholeSet(benchmark::State& state) {
  const rb::LOCSET set = randomSet(20260307u);
  auto w = std::make_unique<rb::Workspace>();
  w->threads = 1;  // bench_set compares thread counts
  const auto dir = std::filesystem::temp_directory_path();
  // The process id in the names keeps two runs at the same time from writing to each other's
  // files.
  const std::string tag = std::to_string(::getpid());
  const std::string prt = (dir / ("rb_bench_prt_" + tag)).string();
  const std::string out = (dir / ("rb_bench_out_" + tag)).string();
  double seconds = 0.0;
  long long polygons = 0;
  for (auto _ : state) {
    std::istringstream cin;
    std::ostringstream cout;
    rb::Console con(cin, cout, false);
    rb::Session s(con, [] { return rb::LocalTime{2026, 3, 7, 9, 5, 0, 0}; });
    s.LUPRT.create(prt);
    s.LUOUT.create(out);
    rb::RUNSET rs = rbbench::benchSettings();
    // Started after both files are created and read before they are closed, so that this work
    // stays out of the rate.
    const auto t0 = std::chrono::steady_clock::now();
    rb::BOOTST(s, set, rs, *w);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // NBOOT polygons for each size from INITSZ to NPTS - 1, and one for all locations: (500 - 3) *
    // 1000 + 1 = 497001.
    polygons += static_cast<long long>(set.NPTS - rs.INITSZ) * rs.NBOOT + 1;
    benchmark::DoNotOptimize(w->P);
    s.LUPRT.close();
    s.LUOUT.close();
  }
  std::filesystem::remove(prt);
  std::filesystem::remove(out);
  state.counters["seconds"] = seconds;
  state.counters["polygons_per_second"] = static_cast<double>(polygons) / seconds;
  std::printf("bootstrap of 500 locations, NBOOT 1000: %.2f s, %.0f polygons per second\n", seconds,
              static_cast<double>(polygons) / seconds);
}

// Iterations(1) fixes the count, so the library does not repeat the run to fill its minimum time.
BENCHMARK(BM_BootstWholeSet)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
