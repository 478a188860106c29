// The one-core bootstrap of one set beside a lower bound on what any polygon routine can
// cost it. Run: build-release/bench/bench_bound [rounds] (a plain timing harness).
//
// The set is bench_set's: 500 seeded random locations of UTM size, NBOOT 1000, every sample
// size from 3 to 499 and the all-locations step. The bound makes the very draws the
// bootstrap makes on one thread (the stream of candidates split into samples, the flags
// packed by rank) and then only reads each drawn point once, straight from the set's
// locations in gather order, and tests it against the octagon of the sample's extreme
// points, as the polygon does before its chains: no gather, no extremes, no chains, no area.
// The octagons are found beforehand, untimed, and read beside the draws (16 bytes a
// sample). A second bound finds the extremes itself, in a pass of its own over the drawn
// points, before the test.
//
// Every variant is timed once in each round, in turn, so that a slow spell of the shared
// machine falls on all of them alike; the ratios are given from the least times and, as a
// range, from each round's own times.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <vector>

#include "bench_common.hpp"
#include "bootstrap/bootst.hpp"
#include "console/console.hpp"
#include "driver/face.hpp"
#include "files/session.hpp"
#include "parallel/chain.hpp"
#include "polygon/poly.hpp"
#include "run/types.hpp"

namespace {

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

// The set's locations in gather order (ascending north, then east), as the bootstrap's
// plan holds them, and the rank of each location.
struct Plan {
  int n = 0;
  std::vector<double> x, y;
  std::vector<int> rank;
};

Plan planOf(const rb::LOCSET& set) {
  Plan p;
  p.n = set.NPTS;
  const auto n = static_cast<std::size_t>(p.n);
  auto xOf = [&](int i) { return set.XY[static_cast<std::size_t>(2 * i)]; };
  auto yOf = [&](int i) { return set.XY[static_cast<std::size_t>(2 * i + 1)]; };
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return xOf(a) < xOf(b) || (xOf(a) == xOf(b) && yOf(a) < yOf(b)); });
  p.x.resize(n);
  p.y.resize(n);
  p.rank.resize(n);
  for (std::size_t r = 0; r < n; ++r) {
    p.rank[static_cast<std::size_t>(order[r])] = static_cast<int>(r);
    p.x[r] = xOf(order[r]);
    p.y[r] = yOf(order[r]);
  }
  return p;
}

// The ranks of a sample's extreme points: the first and last (least and greatest x), the
// least and greatest y, x + y and x - y, the first of a tie, as the polygon picks them.
struct Extremes {
  std::array<std::uint16_t, 8> r{};  // first, last, sMin, bottom, dMax, dMin, top, sMax
};

// Calls f(rank) for every flagged rank, lowest first.
template <class F>
inline void forEachDrawn(const std::uint64_t* bits, int words, F&& f) {
  for (int w = 0; w < words; ++w)
    for (std::uint64_t word = bits[w]; word != 0; word &= word - 1)
      f(64 * w + std::countr_zero(word));
}

Extremes extremesOf(const Plan& p, const std::uint64_t* bits, int words) {
  const double* x = p.x.data();
  const double* y = p.y.data();
  int first = -1, last = 0, top = 0, bottom = 0, sMin = 0, sMax = 0, dMin = 0, dMax = 0;
  double ymax = 0, ymin = 0, smin = 0, smax = 0, dmin = 0, dmax = 0;
  forEachDrawn(bits, words, [&](int r) {
    const double s = x[r] + y[r], d = x[r] - y[r];
    if (first < 0) {
      first = top = bottom = sMin = sMax = dMin = dMax = r;
      ymax = ymin = y[r];
      smin = smax = s;
      dmin = dmax = d;
    }
    last = r;
    if (__builtin_expect(y[r] > ymax, 0)) ymax = y[r], top = r;
    if (__builtin_expect(y[r] < ymin, 0)) ymin = y[r], bottom = r;
    if (__builtin_expect(s < smin, 0)) smin = s, sMin = r;
    if (__builtin_expect(s > smax, 0)) smax = s, sMax = r;
    if (__builtin_expect(d < dmin, 0)) dmin = d, dMin = r;
    if (__builtin_expect(d > dmax, 0)) dmax = d, dMax = r;
  });
  Extremes e;
  for (const auto& [i, v] : {std::pair{0, first},
                             {1, last},
                             {2, sMin},
                             {3, bottom},
                             {4, dMax},
                             {5, dMin},
                             {6, top},
                             {7, sMax}})
    e.r[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(v);
  return e;
}

// The ranks of one polyline's corners in rank order, a corner named twice kept once.
struct Polyline {
  std::array<int, 5> q{};
  int n = 0;
};

Polyline polyline(int first, int a, int b, int c, int last) {
  if (a > b) std::swap(a, b);
  if (b > c) std::swap(b, c);
  if (a > b) std::swap(a, b);
  Polyline l;
  for (const int r : {first, a, b, c, last})
    if (l.n == 0 || l.q[static_cast<std::size_t>(l.n - 1)] != r)
      l.q[static_cast<std::size_t>(l.n++)] = r;
  return l;
}

// The drawn points not strictly inside the octagon, each read once: the same test against
// the edge of the lower and of the upper polyline over it, with the same margin, as the
// polygon makes.
int outsideOctagon(const Plan& p, const std::uint64_t* bits, int words, const Extremes& e) {
  const double* x = p.x.data();
  const double* y = p.y.data();
  const auto& k = e.r;
  const double size = (x[k[1]] - x[k[0]]) + (y[k[6]] - y[k[3]]);
  const double m = 0x1p-51 * (size * size);
  const Polyline lo = polyline(k[0], k[2], k[3], k[4], k[1]);
  const Polyline up = polyline(k[0], k[5], k[6], k[7], k[1]);
  // Ranks from..to lie under one lower and one upper edge: their flagged bits, word by word.
  int outside = 0;
  int il = 0, iu = 0, from = k[0];
  while (from <= k[1]) {
    const int pl = lo.q[static_cast<std::size_t>(il)], ql = lo.q[static_cast<std::size_t>(il + 1)];
    const int pu = up.q[static_cast<std::size_t>(iu)], qu = up.q[static_cast<std::size_t>(iu + 1)];
    const int to = std::min(ql, qu);
    const double lpx = x[pl], lpy = y[pl], lex = x[ql] - lpx, ley = y[ql] - lpy;
    const double upx = x[pu], upy = y[pu], uex = x[qu] - upx, uey = y[qu] - upy;
    for (int w = from / 64; w <= to / 64 && w < words; ++w) {
      std::uint64_t word = bits[w];
      if (w == from / 64) word &= ~0ULL << (from % 64);
      if (w == to / 64 && to % 64 != 63) word &= (2ULL << (to % 64)) - 1;
      for (; word != 0; word &= word - 1) {
        const int r = 64 * w + std::countr_zero(word);
        const double cl = lex * (y[r] - lpy) - ley * (x[r] - lpx);
        const double cu = uex * (y[r] - upy) - uey * (x[r] - upx);
        outside += static_cast<int>(!((cl > m) & (cu < -m)));
      }
    }
    from = to + 1;
    il += static_cast<int>(ql == to);
    iu += static_cast<int>(qu == to);
  }
  return outside;
}

// The draws of the one-core bootstrap, sample by sample: each sample's packed flags to f.
template <class F>
void eachSample(const Plan& p, F&& f) {
  const int n = p.n;
  auto chain = std::make_unique<rb::IndexChain>();
  chain->open(kSeed1, kSeed2, n, p.rank.data());
  auto cursor = std::make_unique<rb::ChainCursor>(chain.get());
  std::array<std::uint64_t, rb::FLAGWORDS> bits{};
  for (int size = kInitsz; size < n; ++size) {
    const bool include = size <= n / 2;
    for (int j = 0; j < kNboot; ++j) {
      rb::splitSample(*cursor, n, include ? size : n - size, include, bits.data());
      f(size, j, bits.data());
    }
  }
  bits.fill(0);
  for (int r = 0; r < n; ++r) bits[static_cast<std::size_t>(r / 64)] |= 1ULL << (r % 64);
  f(n, 0, bits.data());
}

// Beforehand, untimed: every sample's extremes, and the mean area of every size by the
// polygon routine (the check that these are the bootstrap's own draws).
void prepare(const Plan& p, std::vector<Extremes>& ext, std::vector<double>& means) {
  const int n = p.n, words = rb::flagWords(n);
  rb::Workspace ws;
  ws.fit(n, 0);
  const rb::MatView pts{ws.PTS.data(), static_cast<int>(ws.PTS.size() / 2)};
  const rb::MatView work{ws.WORK.data(), static_cast<int>(ws.WORK.size() / rb::NCWORK)};
  std::istringstream in;
  NullBuf nb;
  std::ostream sink(&nb);
  rb::Console con(in, sink, false);
  ext.clear();
  means.clear();
  double sum = 0.0;
  eachSample(p, [&](int size, int j, const std::uint64_t* bits) {
    ext.push_back(extremesOf(p, bits, words));
    int m = 0;
    forEachDrawn(bits, words, [&](int r) {
      pts(m + 1, 1) = p.x[static_cast<std::size_t>(r)];
      pts(m + 1, 2) = p.y[static_cast<std::size_t>(r)];
      ++m;
    });
    double area = 0.0;
    int ierr = 0;
    rb::PolyMsg msg;
    rb::polyChainPresorted(con, m, pts, work, area, ierr, msg);
    if (ierr != 0) {
      std::fprintf(stderr, "bench_bound: a sample of size %d gave code %d\n", size, ierr);
      std::exit(2);
    }
    if (j == 0) sum = 0.0;
    sum += area;
    const int nboot = size == n ? 1 : kNboot;
    if (j == nboot - 1) means.push_back(sum / nboot);
  });
}

// The bound: the draws, and each drawn point tested once against its sample's octagon
// (found beforehand, or, with own, in a pass of its own first).
double timeBound(const Plan& p, const std::vector<Extremes>& ext, bool own, long long& outside) {
  const int words = rb::flagWords(p.n);
  std::size_t s = 0;
  long long count = 0;
  const auto t0 = std::chrono::steady_clock::now();
  eachSample(p, [&](int, int, const std::uint64_t* bits) {
    const Extremes e = own ? extremesOf(p, bits, words) : ext[s];
    ++s;
    count += outsideOctagon(p, bits, words, e);
  });
  const double t = seconds(t0);
  outside = count;
  return t;
}

// The draws alone: what the bound spends beside its test.
double timeDraws(const Plan& p) {
  std::uint64_t seen = 0;
  const auto t0 = std::chrono::steady_clock::now();
  eachSample(p, [&](int, int, const std::uint64_t* bits) { seen += bits[0]; });
  const double t = seconds(t0);
  if (seen == 1) std::printf(" ");
  return t;
}

// The whole bootstrap of the set on one thread; the mean area of every step is left in w.Y.
double timeBootst(const rb::LOCSET& set, rb::Workspace& w, std::ostream& sink) {
  std::istringstream cin;
  rb::Console con(cin, sink, false);
  rb::Session s(con, [] { return rb::LocalTime{2026, 3, 7, 9, 5, 0, 0}; });
  rb::RUNSET rs;
  rs.NBOOT = kNboot;
  rs.INITSZ = kInitsz;
  rs.INCR = 1;
  rs.SEED1 = kSeed1;
  rs.SEED2 = kSeed2;
  w.threads = 1;
  const auto t0 = std::chrono::steady_clock::now();
  rb::BOOTST(s, set, rs, w);
  return seconds(t0);
}

struct Times {
  std::vector<double> v;
  double min() const { return *std::min_element(v.begin(), v.end()); }
  double median() const {
    std::vector<double> w = v;
    std::sort(w.begin(), w.end());
    return w[w.size() / 2];
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  NullBuf nb;
  std::ostream sink(&nb);
  const rb::LOCSET set = rbbench::randomSet(20260307u);
  const Plan plan = planOf(set);
  auto w = std::make_unique<rb::Workspace>();

  std::vector<Extremes> ext;
  std::vector<double> means;
  prepare(plan, ext, means);

  Times real, bound, boundOwn, draws;
  std::vector<double> ratio, ratioOwn;
  long long outside = 0, outsideOwn = 0;
  bool same = true;
  for (int round = 0; round < rounds; ++round) {
    real.v.push_back(timeBootst(set, *w, sink));
    for (std::size_t i = 0; i < means.size(); ++i) same = same && w->Y[i] == means[i];
    bound.v.push_back(timeBound(plan, ext, false, outside));
    boundOwn.v.push_back(timeBound(plan, ext, true, outsideOwn));
    draws.v.push_back(timeDraws(plan));
    ratio.push_back(real.v.back() / bound.v.back());
    ratioOwn.push_back(real.v.back() / boundOwn.v.back());
  }
  auto range = [](const std::vector<double>& r) {
    return std::pair{*std::min_element(r.begin(), r.end()), *std::max_element(r.begin(), r.end())};
  };
  const auto [lo, hi] = range(ratio);
  const auto [loOwn, hiOwn] = range(ratioOwn);
  std::printf("set of %d locations, NBOOT %d, sample sizes %d to %d and all locations, one core\n",
              set.NPTS, kNboot, kInitsz, set.NPTS - 1);
  std::printf("times: least of %d rounds (middle in brackets)\n", rounds);
  std::printf("draws alone:                                   %7.3f s (%.3f)\n", draws.min(),
              draws.median());
  std::printf("bound: draws, each point read once and tested: %7.3f s (%.3f)  %lld outside\n",
              bound.min(), bound.median(), outside);
  std::printf("bound with the extremes pass:                  %7.3f s (%.3f)  %lld outside\n",
              boundOwn.min(), boundOwn.median(), outsideOwn);
  std::printf("BOOTST, 1 thread:                              %7.3f s (%.3f)\n", real.min(),
              real.median());
  std::printf("ratio to the bound:                    %.2f (rounds %.2f-%.2f; goal 1.6)\n",
              real.min() / bound.min(), lo, hi);
  std::printf("ratio to the bound with the extremes pass: %.2f (rounds %.2f-%.2f)\n",
              real.min() / boundOwn.min(), loOwn, hiOwn);
  std::printf("mean areas of the bootstrap and of the bound's draws: %s\n",
              same ? "bit-identical" : "DIFFER");
  return same ? 0 : 1;
}
