// The polygons of one sample size on every core. The calling thread draws the subsamples,
// strictly in sequence since every draw continues the run's one random sequence, and
// publishes them as it goes; the pool's threads (and the caller, once its drawing is done)
// gather and evaluate them in any order, each with its own PTS and WORK. The areas are
// kept per sample, so that the caller can take them into the sums in drawing order.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "polygon/poly.hpp"
#include "run/console.hpp"
#include "run/types.hpp"

namespace rb {

// The set's locations in the order in which a subsample is gathered: rank r holds location
// order[r] (0-based), its north in x[r] and east in y[r], widened to 64 bits.
struct GatherPlan {
  int n = 0;
  std::array<int, MAXPTS> order{};
  std::array<double, MAXPTS> x{};
  std::array<double, MAXPTS> y{};

  // The flagged locations into px, py in rank order; returns how many there were. Every
  // rank writes its point and only a flagged one advances: no branch to mispredict, and
  // nothing is written past row n.
  int gather(const bool* flags, double* px, double* py) const {
    int m = 0;
    for (int r = 0; r < n; ++r) {
      px[m] = x[r];
      py[m] = y[r];
      m += flags[order[r]] ? 1 : 0;
    }
    return m;
  }
  // The same from flags packed 64 to a word, location i (0-based) in bit i % 64 of word
  // i / 64.
  int gather(const std::uint64_t* bits, double* px, double* py) const {
    int m = 0;
    for (int r = 0; r < n; ++r) {
      const unsigned i = static_cast<unsigned>(order[r]);
      px[m] = x[r];
      py[m] = y[r];
      m += static_cast<int>((bits[i / 64] >> (i % 64)) & 1u);
    }
    return m;
  }
};

// Words of packed inclusion flags per sample.
inline constexpr int FLAGWORDS = (MAXPTS + 63) / 64;

class BootPool {
 public:
  // Code of a sample whose evaluation must be repeated by the caller, on the real console:
  // the gather count was wrong or the polygon routine stopped the program.
  static constexpr int REPLAY = -1;

  // `threads` takes part in all, the caller included; threads - 1 are started here.
  explicit BootPool(int threads);
  ~BootPool();
  BootPool(const BootPool&) = delete;
  BootPool& operator=(const BootPool&) = delete;

  int threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Opens a batch of nboot samples of SAMSIZ points; the threads start waiting for draws.
  void begin(const GatherPlan& plan, int SAMSIZ, int nboot, decltype(&POLY) poly);
  // Keeps flags 0..n-1 of sample j (0-based), packed: one cache line a sample, so that
  // handing a sample to another core moves little.
  void store(int j, const bool* flags, int n);
  // Flags 0..n-1 of sample j back into flags.
  void load(int j, bool* flags, int n) const;
  // Samples 0..drawn-1 have been drawn (passed on to the threads a chunk at a time).
  void publish(int drawn);
  // Drawing stopped after `drawn` samples (all of them, or fewer when a draw ended the
  // run). The caller evaluates with the threads until every drawn sample is done; its
  // own share uses PTS and WORK. Afterwards no thread touches the batch any more.
  void finish(int drawn, MatView PTS, MatView WORK);

  int code(int j) const { return code_[static_cast<std::size_t>(j)]; }
  double area(int j) const { return area_[static_cast<std::size_t>(j)]; }

  // A console on a private buffer, for draws whose messages must wait for the progress
  // lines that precede them.
  Console& drawConsole() { return drawCon_; }
  std::string takeDrawText();

 private:
  struct Worker {
    std::vector<double> pts, work;  // MAXPTS x 2 and LDWORK x NCWORK
    std::istringstream in;
    std::ostringstream out;
    Console con{in, out, false};
    std::thread thread;
  };
  void loop(Worker& wk);
  void evaluate(Console& con, MatView PTS, MatView WORK);
  void awaitDrawn(int need);

  // The batch in hand.
  const GatherPlan* plan_ = nullptr;
  int samsiz_ = 0;
  int nboot_ = 0;
  decltype(&POLY) poly_ = nullptr;
  std::atomic<int> drawn_{0};
  std::atomic<int> limit_{0};
  std::atomic<int> next_{0};
  std::atomic<int> sleepers_{0};

  std::unique_ptr<std::uint64_t[]> bits_;  // MAXBOOT samples of FLAGWORDS words
  std::vector<int> code_;
  std::vector<double> area_;

  std::istringstream drawIn_;
  std::ostringstream drawOut_;
  Console drawCon_{drawIn_, drawOut_, false};
  std::ostringstream evalOut_;  // the caller's polygon console
  Console evalCon_{drawIn_, evalOut_, false};

  std::mutex mu_;
  std::condition_variable start_, done_;
  std::uint64_t generation_ = 0;
  int active_ = 0;
  bool stop_ = false;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace rb
