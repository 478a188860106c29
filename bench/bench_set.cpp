// One whole location set through the bootstrap, beside a yardstick, and single-threaded
// beside every core. Run: build/bench/bench_set (a plain timing harness; no arguments).
//
// The set is 500 seeded random locations of UTM size; NBOOT 1000, INITSZ 3, INCR 1: every
// sample size from 3 to 499 and the all-locations step, about half a million polygons. The
// report and the output file are not opened (their records are dropped) and the console
// writes to nowhere, so what is timed is the drawing, gathering, polygons, statistics and
// the curve fit.
//
// The yardstick makes the same draws from the same seeds with the same drawing loop,
// gathers each subsample in the same order as the bootstrap does (ascending north, then
// east), and takes a plain monotone-chain hull area of it (with its own sort), summing the
// areas per sample size. Every variant is timed in each of three rounds; the least times
// give the ratios, the middle ones are shown beside them. The draws from the stream of
// candidates as one thread makes them are timed alone beside them: on many cores they are
// split ahead, speculatively, and only checked by the drawing thread, so that the
// all-thread run can go below them.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <ostream>
#include <random>
#include <span>
#include <sstream>
#include <streambuf>
#include <thread>
#include <vector>

#include "bench_common.hpp"
#include "bootstrap/bootst.hpp"
#include "console/console.hpp"
#include "driver/face.hpp"
#include "files/session.hpp"
#include "parallel/chain.hpp"
#include "parallel/threads.hpp"
#include "random/draw.hpp"
#include "random/drawfast.hpp"
#include "run/types.hpp"

namespace {

using rbbench::chainArea;
using rbbench::P2;
using rbbench::randomSet;

constexpr int kNboot = 1000;
constexpr int kInitsz = 3;
constexpr std::int16_t kSeed1 = 1, kSeed2 = 2;

struct NullBuf : std::streambuf {
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

double seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Processor time of the whole process so far, user and system, in seconds.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; };
  return s(u.ru_utime) + s(u.ru_stime);
}

// The whole bootstrap of the set with the given thread count (0: every core). Returns the
// time and leaves the processor time it took in cpu; the mean area of every step is left
// in w.Y.
double timeBootst(const rb::LOCSET& set, rb::Workspace& w, int threads, std::ostream& sink,
                  double& cpu) {
  std::istringstream cin;
  rb::Console con(cin, sink, false);
  rb::Session s(con, [] { return rb::LocalTime{2026, 3, 7, 9, 5, 0, 0}; });
  rb::RUNSET rs;
  rs.NBOOT = kNboot;
  rs.INITSZ = kInitsz;
  rs.INCR = 1;
  rs.SEED1 = kSeed1;
  rs.SEED2 = kSeed2;
  w.threads = threads;
  const double c0 = cpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  rb::BOOTST(s, set, rs, w);
  const double t = seconds(t0);
  cpu = cpuSeconds() - c0;
  return t;
}

// The same draws and gathers as the bootstrap, a monotone-chain area per subsample; the
// mean area of every sample size goes to means.
double timeBaseline(const rb::LOCSET& set, std::vector<double>& means, std::ostream& sink) {
  std::istringstream cin;
  rb::Console con(cin, sink, false);
  const int n = set.NPTS;
  const auto t0 = std::chrono::steady_clock::now();
  std::int16_t s1 = kSeed1, s2 = kSeed2;
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::vector<P2> sorted(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    sorted[static_cast<std::size_t>(i)] = {set.XY[static_cast<std::size_t>(2 * i)],
                                           set.XY[static_cast<std::size_t>(2 * i + 1)]};
  std::sort(order.begin(), order.end(), [&](int a, int b) { return sorted[a] < sorted[b]; });
  std::vector<P2> byRank(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r) byRank[r] = sorted[order[r]];
  std::vector<char> flagBytes(static_cast<std::size_t>(n));
  const std::span<bool> flags(reinterpret_cast<bool*>(flagBytes.data()), flagBytes.size());
  std::vector<P2> p(static_cast<std::size_t>(n)), h(static_cast<std::size_t>(2 * n + 1));
  means.clear();
  for (int size = kInitsz; size <= n; ++size) {
    const int nboot = size == n ? 1 : kNboot;
    double sum = 0.0, sumsq = 0.0;
    for (int j = 0; j < nboot; ++j) {
      if (size == n)
        std::fill(flags.begin(), flags.end(), true);
      else
        rb::drawSample(con, s1, s2, n, size, flags, size <= n / 2);
      int m = 0;
      for (int r = 0; r < n; ++r) {
        p[m] = byRank[r];
        m += flags[order[r]];
      }
      const double a = chainArea(p.data(), m, h.data());
      sum += a;
      sumsq += a * a;
    }
    means.push_back(sum / nboot);
  }
  return seconds(t0);
}

// The draws alone, by DRAWIN and DRAWEX or by the bootstrap's own loop: the part that
// stays sequential on any number of cores.
double timeDraws(const rb::LOCSET& set, std::ostream& sink, bool own) {
  std::istringstream cin;
  rb::Console con(cin, sink, false);
  const int n = set.NPTS;
  std::int16_t s1 = kSeed1, s2 = kSeed2;
  std::vector<char> flagBytes(static_cast<std::size_t>(n));
  const std::span<bool> flags(reinterpret_cast<bool*>(flagBytes.data()), flagBytes.size());
  long long picked = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int size = kInitsz; size < n; ++size)
    for (int j = 0; j < kNboot; ++j) {
      if (own)
        rb::drawSample(con, s1, s2, n, size, flags, size <= n / 2);
      else if (size <= n / 2)
        rb::DRAWIN(con, s1, s2, n, size, flags);
      else
        rb::DRAWEX(con, s1, s2, n, size, flags);
      picked += flags[static_cast<std::size_t>(j % n)];
    }
  const double t = seconds(t0);
  if (picked < 0) std::printf("%lld\n", picked);
  return t;
}

// The draws alone as one thread makes them from the stream of candidates: the candidates
// made and split into the samples of every size. With more threads most of this is made
// ahead by the others, guessed and checked.
double timeSplit(const rb::LOCSET& set) {
  const int n = set.NPTS;
  auto chain = std::make_unique<rb::IndexChain>();
  chain->open(kSeed1, kSeed2, n, nullptr);
  rb::ChainCursor cursor{chain.get()};
  std::array<std::uint64_t, rb::FLAGWORDS> bits{};
  long long picked = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int size = kInitsz; size < n; ++size) {
    const bool include = size <= n / 2;
    for (int j = 0; j < kNboot; ++j) {
      rb::splitSample(cursor, n, include ? size : n - size, include, bits.data());
      picked += static_cast<long long>(bits[0] & 1u);
    }
  }
  const double t = seconds(t0);
  if (picked < 0) std::printf("%lld\n", picked);
  return t;
}

}  // namespace

// The least and the middle of three.
struct Three {
  std::array<double, 3> v{};
  double min() const { return *std::min_element(v.begin(), v.end()); }
  double median() const {
    std::array<double, 3> w = v;
    std::sort(w.begin(), w.end());
    return w[1];
  }
};

int main() {
  NullBuf nb;
  std::ostream sink(&nb);
  const rb::LOCSET set = randomSet(20260307u);
  auto w = std::make_unique<rb::Workspace>();

  std::vector<double> means;
  const double tDraw = timeDraws(set, sink, false);
  const double tOwn = timeDraws(set, sink, true);
  const double tSplit = timeSplit(set);
  const int cores = rb::defaultThreads();
  const int eight = std::min(8, cores);
  // Three rounds, each timing every variant once, so that a slow spell of the machine
  // falls on all of them alike; the ratios are of the least times.
  Three tBase, tOne, tAll, tEight, cOne, cAll, cEight;
  bool same = true;
  double worst = 0.0;
  for (int round = 0; round < 3; ++round) {
    const auto k = static_cast<std::size_t>(round);
    tBase.v[k] = timeBaseline(set, means, sink);
    tOne.v[k] = timeBootst(set, *w, 1, sink, cOne.v[k]);
    const std::vector<double> yOne(w->Y.begin(), w->Y.begin() + static_cast<long>(means.size()));
    tAll.v[k] = timeBootst(set, *w, 0, sink, cAll.v[k]);
    same = same && std::memcmp(yOne.data(), w->Y.data(), yOne.size() * sizeof(double)) == 0;
    tEight.v[k] = cores > 8 ? timeBootst(set, *w, eight, sink, cEight.v[k]) : tAll.v[k];
    for (std::size_t i = 0; i < means.size(); ++i)
      worst = std::max(worst, std::fabs(means[i] - yOne[i]) / means[i]);
  }
  const double base = tBase.min(), one = tOne.min(), all = tAll.min();

  std::printf("set of %d locations, NBOOT %d, sample sizes %d to %d and all locations\n", set.NPTS,
              kNboot, kInitsz, set.NPTS - 1);
  std::printf("times: least of three rounds (middle in brackets)\n");
  std::printf("draws alone, DRAWIN/DRAWEX:                        %8.3f s\n", tDraw);
  std::printf("draws alone, the bootstrap's drawing loop:         %8.3f s\n", tOwn);
  std::printf("draws alone, split from the stream of candidates:  %8.3f s\n", tSplit);
  std::printf("baseline (same draws and gathers, monotone chain): %8.3f s (%.3f)\n", base,
              tBase.median());
  std::printf(
      "BOOTST, 1 thread:                                  %8.3f s (%.3f)  ratio %.2f  cpu %.2f s\n",
      one, tOne.median(), one / base, cOne.min());
  std::printf(
      "BOOTST, %2d threads:                                %8.3f s (%.3f)  ratio %.3f  speed-up "
      "%.2f  efficiency %.0f%%  cpu %.2f s (%.2fx one thread)  %.2fx the draws alone\n",
      cores, all, tAll.median(), all / base, one / all, 100.0 * one / all / cores, cAll.min(),
      cAll.min() / cOne.min(), all / tSplit);
  if (cores > 8)
    std::printf(
        "BOOTST, %2d threads:                                %8.3f s (%.3f)  speed-up %.2f  cpu "
        "%.2f s\n",
        eight, tEight.min(), tEight.median(), one / tEight.min(), cEight.min());
  std::printf("mean areas: 1 and %d threads %s; largest relative difference to baseline %.1e\n",
              cores, same ? "bit-identical" : "DIFFER", worst);
  return same ? 0 : 1;
}
