// The polygons of the bootstrap on every core. The calling thread draws the subsamples,
// strictly in sequence since every draw continues the run's one random sequence, and
// publishes them as it goes; the pool's threads (and the caller, while it waits for a
// sample size to be done) gather and evaluate them in any order, each with its own PTS and
// WORK. The areas are kept per sample, so that the caller can take them into the sums in
// drawing order.
//
// The threads live as long as the pool and never wait for a stretch of sample sizes to
// open or close: the published samples form one queue of chunks through the pool's life,
// whatever set or stretch they come from, so that a run of many small sets pays nothing
// per set to start and stop them.
#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "parallel/chain.hpp"
#include "polygon/poly.hpp"
#include "run/sink.hpp"
#include "run/types.hpp"

namespace rb {

// The set's locations in the order in which a subsample is gathered: rank r holds location
// order[r] (0-based), its north in x[r] and east in y[r]; location i has rank rank[i]. The
// arrays keep the room of the largest set they have held.
struct GatherPlan {
  int n = 0;
  std::vector<int> order;
  std::vector<int> rank;
  std::vector<double> x;
  std::vector<double> y;

  void resize(int count) {
    n = count;
    const auto u = static_cast<std::size_t>(count);
    if (order.size() < u) {
      order.resize(u);
      rank.resize(u);
      x.resize(u);
      y.resize(u);
    }
  }
  // Words of packed flags a sample of the plan's locations takes.
  int words() const { return flagWords(n); }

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
  // The same from flags packed 64 to a word by rank, rank r in bit r % 64 of word r / 64
  // (none at or above n): only the flagged ranks are visited, lowest first.
  int gather(const std::uint64_t* bits, double* px, double* py) const {
    int m = 0;
    const int nw = words();
    for (int w = 0; w < nw; ++w) {
      for (std::uint64_t word = bits[w]; word != 0; word &= word - 1) {
        const auto r = static_cast<std::size_t>(64 * w + std::countr_zero(word));
        px[m] = x[r];
        py[m] = y[r];
        ++m;
      }
    }
    return m;
  }
};

// Sample sizes held at a time by the pool.
inline constexpr int BANKS = 4;

// The sample sizes of a stretch of the bootstrap stream through the pool one after
// another: while the threads evaluate the polygons of one size the caller draws the next
// ones, so the drawing, the one part that cannot be shared, never waits for a size to
// end. Up to BANKS sizes are in hand at a time (step s in bank s % BANKS); the caller
// takes the areas of step s and writes its statistics before it draws step s + BANKS.
// Drawing far ahead pays because the draws cost most at middle sizes and the polygons at
// large ones.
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

  // Opens a stretch of sample sizes of nboot samples each, step s of size sizes[s] (the
  // span must stay valid until close). With chain, the candidates of the draws from the
  // seeds SEED1, SEED2 are made ahead on the threads (see chain()). The buffers grow to
  // the plan's set here, while no thread uses them.
  void open(const GatherPlan& plan, decltype(&POLY) poly, int nboot, std::span<const int> sizes,
            bool chain = false, std::int16_t SEED1 = 0, std::int16_t SEED2 = 0);
  // Step s is about to be drawn; its bank is free (step s - BANKS is done with).
  void startStep(int s);
  // Keeps flags 0..n-1 of sample j (0-based) of step s, packed by rank: whole cache lines a
  // sample (one up to 512 locations), so that handing a sample to another core moves
  // little.
  void store(int s, int j, const bool* flags, int n);
  // The packed flags of sample j of step s, to be drawn into directly.
  std::uint64_t* bits(int s, int j) {
    return bits_.data() + static_cast<std::ptrdiff_t>(flagSlot(s, j)) * stride_;
  }
  // Words of packed flags from bits(s, j) on that hold a sample.
  int words() const { return words_; }
  // Sample j's flags are to be drawn soon: their line, last read by another core, is
  // fetched for writing meanwhile. Nothing past the bank.
  void prefetch(int s, int j) {
    if (j >= nboot_) return;
#if defined(__x86_64__)
    // For writing: the line's other copies are dropped now, not when the stores retire.
    // (The compiler's own prefetch reads it only, without a target flag for this.)
    asm volatile("prefetchw %0" : : "m"(*bits(s, j)));
#else
    __builtin_prefetch(bits(s, j), 1);
#endif
  }
  // Flags 0..n-1 of sample j of step s back into flags, by location.
  void load(int s, int j, bool* flags, int n) const;
  // The candidates of the stretch's draws, when it was opened with them.
  IndexChain& chain() {
    return chain_;
  }
  // Samples 0..drawn-1 of step s have been drawn (passed on to the threads a chunk at a
  // time, and the rest when the step is complete).
  void publish(int s, int drawn);
  // A draw ended the run: step s has `drawn` samples and nothing after it is drawn.
  void stopAt(int s, int drawn);
  // Until n samples of step s are evaluated; the caller evaluates what is drawn meanwhile,
  // with PTS and WORK.
  void wait(int s, int n, MatView PTS, MatView WORK);
  // Ends the stretch, drawn or not: published samples that no thread has taken are
  // dropped, those being evaluated are waited for, and afterwards no thread touches the
  // stretch any more. Idempotent.
  void close();

  int code(int s, int j) const {
    return result(slot(s, j)).code;
  }
  double area(int s, int j) const {
    return result(slot(s, j)).area;
  }

  // A console on a private buffer, for draws whose messages must wait for the progress
  // lines that precede them.
  RecordBuffer& drawConsole() {
    return drawCon_;
  }

 private:
  struct Worker {
    std::vector<double> pts, work;  // n x 2 and (n + 1) x NCWORK for the largest set n
    NullSink con;
    std::thread thread;
  };
  // Samples j of step s, by first and end, of one published chunk.
  struct Chunk {
    int step = 0, first = 0, last = 0;
  };
  // Chunks held in the queue: more than BANKS steps of MAXBOOT samples can make (a chunk is
  // reused only once its step has been taken by the caller). A power of two, so that the
  // ring follows the chunk count through its wrap at 2^32.
  static constexpr std::uint32_t kRing = 4096;

  static std::size_t slot(int s, int j) {
    return static_cast<std::size_t>(s % BANKS) * MAXBOOT + static_cast<std::size_t>(j);
  }
  // Sample j of step s among the packed flags, which hold nboot samples a bank.
  std::size_t flagSlot(int s, int j) const {
    return static_cast<std::size_t>(s % BANKS) * static_cast<std::size_t>(nboot_) +
           static_cast<std::size_t>(j);
  }
  void loop(Worker& wk);
  // Takes the next published chunk, if any, into c.
  bool claim(std::uint32_t& c);
  void runChunk(std::uint32_t c, RecordSink& con, MatView PTS, MatView WORK);
  void publishChunk(int s, int end, bool wake);
  void wakeOne();
  bool helpChain();
  void waitBank(int b, int n, MatView PTS, MatView WORK);

  // The stretch in hand, written only while no chunk of it is published.
  const GatherPlan* plan_ = nullptr;
  decltype(&POLY) poly_ = nullptr;
  int nboot_ = 0;
  std::span<const int> sizes_;
  int words_ = 1;   // words of flags a sample takes
  int stride_ = 8;  // words from one sample's flags to the next: whole cache lines
  bool open_ = false;
  IndexChain chain_;

  // The caller's side: samples of each bank's step published, and where the next chunk of
  // the step being drawn starts.
  std::array<int, BANKS> published_{};
  int chunkStart_ = 0;

  std::array<Chunk, kRing> chunks_{};
  std::uint32_t posts_ = 0;  // the caller's own copy of posted_

  // What the threads share, each on a cache line of its own: a line that one thread
  // writes while others read it must hold nothing that a third reads in passing.
  template <class T>
  struct alignas(64) Own {
    T v{};
  };
  // Chunks published and claimed, counted through the pool's life (modulo 2^32).
  Own<std::atomic<std::uint32_t>> posted_, claimed_;
  // Threads asleep on wake_, which changes whenever they are woken.
  Own<std::atomic<int>> sleepers_;
  Own<std::atomic<std::uint32_t>> wake_;
  Own<std::atomic<bool>> stop_;
  // Threads making chain blocks, and whether the chain may be used: the caller turns it
  // off and waits for the makers to leave before it opens a new one.
  Own<std::atomic<int>> chainUsers_;
  Own<std::atomic<bool>> chainLive_;
  // Samples evaluated, per bank; the caller sleeps on its bank's count.
  std::array<Own<std::atomic<std::uint32_t>>, BANKS> done_{};
  Own<std::atomic<bool>> callerSleeps_;

  // BANKS x nboot samples of stride_ words, grown to the largest stretch opened. Their
  // first line is aligned to a cache line (bitsAt_ words in).
  std::vector<std::uint64_t> bitsBuf_;
  std::span<std::uint64_t> bits_;
  // The results of chunk-aligned groups of samples, a cache line each: the threads that
  // evaluate neighbouring chunks never write into one line.
  struct Result {
    double area = 0.0;
    int code = 0;
  };
  struct alignas(64) Results {
    std::array<Result, 4> r{};
  };
  static_assert(sizeof(Results) == 64 && MAXBOOT % 4 == 0);
  std::unique_ptr<Results[]> results_;  // BANKS x MAXBOOT samples
  Result& result(std::size_t k) const {
    return results_[k / 4].r[k % 4];
  }

  RecordBuffer drawCon_;
  NullSink evalCon_;  // the caller's polygon console

  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace rb
