// The polygons of the bootstrap on every core. The calling thread draws the subsamples,
// in sequence when every draw continues the run's one random sequence, and publishes
// them as it goes, or has them split ahead by the pool's threads and checks the split
// (see postSplit); or it publishes whole sample sizes whose samples any thread can make
// from their place alone (a SampleMaker). The pool's threads (and the caller, while it
// waits for a sample size to be done) gather and evaluate them in any order, each with its
// own PTS and WORK. The areas are kept per sample, so that the caller can take them into
// the sums in drawing order.
//
// The threads live as long as the pool and never wait for a stretch of sample sizes to
// open or close: the published samples form one queue of chunks through the pool's life,
// whatever set or stretch they come from, so that a run of many small sets pays nothing
// per set to start and stop them.
//
// The protocol. "The caller" is the thread that made the pool; the pool's own threads call
// none of these members.
//  1. Every public member is called by the caller alone, never by two threads at once.
//  2. open() begins a stretch of sample sizes (closing the one before, if any). The plan,
//     the polygon routine and the span of sizes stay valid and unchanged until close().
//     Nothing is posted yet; the shared buffers (banks, ends, results) and the caller's
//     have the stretch's room. A pool thread's own buffers (points, work, a made sample)
//     are grown by that thread, from the stretch's fields, once it has claimed a chunk.
//  3. The steps of a stretch are drawn in rising order from 0. startStep(s) comes before
//     anything of step s is written into its bank (bits, end, store), and only once step
//     s - banks() has been waited for and its results read: the bank is then the step's.
//  4. A sample is written (bits(s, j), end(s, j), store) before it is published, and the
//     caller writes nothing more into a published slot until the bank is the next step's.
//     A step drawn one at a time is published by publish(s, drawn) after each sample,
//     drawn rising to nboot (the pool sends whole chunks on); a step whose samples all lie
//     in slots first..last-1 by one publishRange() instead; a step whose drawing ended the
//     run by stopAt(s, drawn) after its last publish.
//  5. Splits ahead (a chained stretch opened with a packed layout): postSplit(s) only for
//     a step whose bank is free (rule 3) and not yet started; knownStart(s) at any time up
//     to awaitSplit(s); awaitSplit(s) once for every step posted, in the order posted,
//     before startStep(s). From then on the caller may read the split's slots (front ..
//     front + made) and overwrite any slot of the step before publishing it.
//  6. wait(s, n) before the results of step s are read (code, area): it returns once n
//     samples of step s are evaluated, and hands their results over. Steps are waited for
//     in rising order, each once. The caller evaluates published chunks meanwhile.
//  7. feedRing() at most once a stretch, after open(), when the caller's cursor reads the
//     chain through the ring (a chained stretch not split ahead).
//  8. close() ends the stretch at any point, drawn or not: afterwards no thread of the
//     pool touches the stretch, and the caller may still read any slot's flags (load) and
//     ends, and the chain. Idempotent; the destructor closes.
//  9. drawConsole() is the caller's: messages of draws made ahead, cleared by open().
// 10. A stretch opened with a SampleMaker keeps no flags: whichever thread evaluates a
//     published sample makes it first, into a buffer of its own (maker->make, which must
//     be safe to call from every thread at once and outlive the stretch). Its steps are
//     published by publishRange(s, 0, nboot, SAMSIZ) alone; bits, end, store and load do
//     not serve it.
// 11. A job (postJob) is the caller's own work beside the stretches, posted at most one at
//     a time, open or not: whatever it reads stays unchanged, and the job in place, until
//     awaitJob(), which comes once for every job posted. job.run must be safe on any
//     thread and must not throw; it is given buffers of job.rows rows.
// What the threads may assume in turn: a published sample's flags and the stretch's
// fields do not change until its result is counted; the results of a chunk are written
// only by the thread that claimed it; a posted job is theirs to run once it is taken.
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

#include "console/sink.hpp"
#include "parallel/chain.hpp"
#include "parallel/ring.hpp"
#include "parallel/samples.hpp"
#include "polygon/poly.hpp"
#include "run/types.hpp"

namespace rb {

// The sample sizes of a stretch of the bootstrap stream through the pool one after
// another: while the threads evaluate the polygons of one size the caller draws the next
// ones, so the drawing, the one part that cannot be shared, never waits for a size to
// end. Step s is held in bank s % banks; the caller takes the areas of step s and writes
// its statistics before the bank is used again.
//
// A size's samples can also be split ahead, speculatively, on any thread (postSplit): from
// a guessed start in the stream of candidates, since where a size begins is known only when
// the size before it has been split. Two splits of the stream into samples that meet at a
// sample boundary agree from there on, and from different starts they meet after some
// tens of samples at sets of tens of locations, a couple of hundred at sets of hundreds;
// the caller, knowing the true start, splits on its own only until it meets the guessed
// split, and takes the rest from it (see the bootstrap's stitch).
class BootPool {
 public:
  // Code of a sample whose evaluation must be repeated by the caller, on the real console:
  // the gather count was wrong or the polygon routine stopped the program.
  static constexpr int REPLAY = -1;

  // What a split ahead made.
  struct Split {
    long long start = 0;   // the candidate it started from
    int made = 0;          // samples split, in slots front.. front + made - 1
    bool runaway = false;  // sample `made` ran away (its end is in slot front + made)
  };

  // `threads` takes part in all, the caller included; threads - 1 are started here.
  explicit BootPool(int threads);
  ~BootPool();
  BootPool(const BootPool&) = delete;
  BootPool& operator=(const BootPool&) = delete;

  int threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Opens a stretch of sample sizes of nboot samples each, step s of size sizes[s] (the
  // span must stay valid until close). With chain, the candidates of the draws from the
  // seeds SEED1, SEED2 are read from chain(). The caller's buffers grow to the plan's set
  // here, while no thread uses them; each pool thread grows its own when it first takes a
  // chunk of the stretch.
  void open(const GatherPlan& plan, decltype(&POLY) poly, int nboot, std::span<const int> sizes,
            BankLayout layout, bool chain = false, std::int16_t SEED1 = 0, std::int16_t SEED2 = 0,
            const SampleMaker* maker = nullptr);
  // The chain's candidates made ahead on the threads, a block at a time, for one reader
  // (the caller's cursor), until close. For a chained stretch that is not split ahead.
  BlockRing& feedRing();
  // The reader of a fed ring that draws with no chunk posted (the threads wake for chunks
  // alone): its makers woken when the blocks made ahead are down to half the ring.
  void keepRingFed() {
    if (ring_.low() && sleepers_.v.load(std::memory_order_relaxed) > 0) wakeAll();
  }
  int banks() const { return layout_.banks; }
  const BankLayout& layout() const { return layout_; }
  // Step s is about to be drawn or published; its bank is free (step s - banks is done
  // with).
  void startStep(int s);
  // Keeps flags 0..n-1 of the sample in slot j (0-based) of step s, packed by rank.
  void store(int s, int j, const bool* flags, int n);
  // The packed flags of slot j of step s, to be drawn into directly.
  std::uint64_t* bits(int s, int j) {
    return bits_.data() + static_cast<std::ptrdiff_t>(flagSlot(s, j)) * stride_;
  }
  // Words of packed flags from bits(s, j) on that hold a sample.
  int words() const { return words_; }
  // Candidates used up after the sample in slot j of step s (a chained stretch).
  long long& end(int s, int j) { return ends_[slot(s, j)]; }
  // Slot j's flags are to be drawn soon: their line, last read by another core, is
  // fetched for writing meanwhile. Nothing past the bank.
  void prefetch(int s, int j) {
    if (j >= layout_.front + nboot_ + layout_.back) return;
#if defined(__x86_64__)
    // For writing: the line's other copies are dropped now, not when the stores retire.
    // (The compiler's own prefetch reads it only, without a target flag for this.)
    asm volatile("prefetchw %0" : : "m"(*bits(s, j)));
#else
    __builtin_prefetch(bits(s, j), 1);
#endif
  }
  // Flags 0..n-1 of slot j of step s back into flags, by location.
  void load(int s, int j, bool* flags, int n) const;
  // The candidates of the stretch's draws, when it was opened with them.
  const IndexChain& chain() const {
    return chain_;
  }
  // Slots 0..drawn-1 of step s have been drawn one at a time (passed on to the threads a
  // chunk at a time, and the rest when the step is complete).
  void publish(int s, int drawn);
  // Slots first..last-1 of step s are its samples of SAMSIZ locations, all drawn: passed on
  // at once.
  void publishRange(int s, int first, int last, int SAMSIZ);
  // A draw ended the run: step s has `drawn` samples and nothing after it is drawn.
  void stopAt(int s, int drawn);

  // Step s (of a chained stretch, bank free) is to be split ahead into nboot + extra
  // samples of `picks` picks, from candidate `guess` on. Any thread may take it.
  void postSplit(int s, int picks, bool include, long long guess);
  // Where step s truly starts, should its split not have begun yet.
  void knownStart(int s, long long start);
  // The split of step s once made; if no thread has taken it yet, the caller makes it
  // from `start`, the true start. Meanwhile the caller evaluates what is published.
  Split awaitSplit(int s, long long start, MatView PTS, MatView WORK);

  // Until n samples of step s are evaluated; the caller evaluates what is drawn meanwhile,
  // with PTS and WORK.
  void wait(int s, int n, MatView PTS, MatView WORK);
  // Ends the stretch, drawn or not: published samples and splits that no thread has taken
  // are dropped, those being worked on are waited for, and afterwards no thread touches
  // the stretch any more. Idempotent.
  void close();

  int code(int s, int j) const {
    return result(slot(s, j)).code;
  }
  double area(int s, int j) const {
    return result(slot(s, j)).area;
  }

  // Work that needs a thread of its own for a while and points and work arrays of `rows`
  // rows, and nothing of the stretches (a set's polygon of all locations): any thread may
  // take it while the stretches run.
  class Job {
   public:
    int rows = 0;
    virtual void run(MatView PTS, MatView WORK) = 0;

   protected:
    ~Job() = default;
  };
  void postJob(Job& job);
  // Until the job posted is done: the caller does it itself, with PTS and WORK, if no
  // thread has taken it. Without PTS (a set that ended otherwise) a job nobody has taken is
  // dropped undone.
  void awaitJob(MatView PTS, MatView WORK);

  // A console on a private buffer, for draws whose messages must wait for the progress
  // lines that precede them.
  RecordBuffer& drawConsole() {
    return drawCon_;
  }

 private:
  // An array on whole cache lines of its own, a line clear on either side: a thread writes
  // it over and over (a sample's points, the polygon's work, a made sample's flags), and
  // another thread's small arrays from the same heap must not share its lines. Grown, never
  // shrunk; `count` elements from `at`, left as they were (every user writes an element
  // before it reads it), so that a page is first touched by the thread that uses it, and
  // only if it does.
  template <class T>
  struct LineArray {
    static constexpr std::size_t kLine = 64 / sizeof(T);
    std::unique_ptr<T[]> buf;
    T* at = nullptr;
    std::size_t count = 0;
    void fit(std::size_t n) {
      if (count >= n) return;
      const std::size_t whole = (n + kLine - 1) / kLine * kLine;
      buf.reset();
      buf = std::make_unique_for_overwrite<T[]>(whole + 3 * kLine);
      const auto a = reinterpret_cast<std::uintptr_t>(buf.get());
      at = buf.get() + ((64 - a % 64) % 64) / sizeof(T) + kLine;
      count = whole;
    }
    void release() {
      buf.reset();
      at = nullptr;
      count = 0;
    }
  };
  // A pool thread's own buffers, grown by that thread (fitBuffers) when it first takes a
  // chunk of a larger set than they hold: a set of 100 000 locations takes some 6 MB a
  // thread, which the caller would otherwise fault in for every thread, one after another,
  // before the first sample is drawn.
  struct Worker {
    LineArray<double> pts, work;   // n x 2 and (n + 1) x NCWORK for the largest set n
    LineArray<std::uint64_t> own;  // a made sample's flags
    NullSink con;
    std::thread thread;
  };
  // wk's buffers grown to the stretch in hand; on wk's thread, for a chunk it has claimed.
  void fitBuffers(Worker& wk) const;
  // The job posted, if no thread has taken it yet: run on wk's thread, with its buffers.
  bool runJob(Worker& wk);
  // Slots of step s, by first and end, of one published chunk.
  struct Chunk {
    int step = 0, first = 0, last = 0;
  };
  // Chunks held in the queue: more than the steps published at a time can make (a chunk
  // is reused only once its step has been taken by the caller). A power of two, so that
  // the ring follows the chunk count through its wrap at 2^32.
  static constexpr std::uint32_t kRing = 8192;

  // A split ahead: posted, taken by one thread, made.
  struct Task {
    int step = 0, picks = 0;
    bool include = false;
    long long guess = 0;
    std::atomic<long long> start{-1};  // the true start, when known before it is taken
    Split made{};
    std::atomic<std::uint32_t> state{0};  // kIdle, kPosted, kTaken, kMade
    std::atomic<bool> awaited{false};     // the caller sleeps on state until it is made
  };
  static constexpr std::uint32_t kIdle = 0, kPosted = 1, kTaken = 2, kMade = 3;
  // Until t is made, the caller asleep after a short spin; `seen` is its state as last read
  // (taken or posted but claimed by a thread).
  void sleepUntilMade(Task& t, std::uint32_t seen);

  std::size_t slot(int s, int j) const {
    return static_cast<std::size_t>(s % layout_.banks) * static_cast<std::size_t>(slots_) +
           static_cast<std::size_t>(j);
  }
  // Slot j of step s among the packed flags.
  std::size_t flagSlot(int s, int j) const {
    return slot(s, j);
  }
  Task& task(int s) {
    return tasks_[static_cast<std::size_t>(s % layout_.banks)];
  }
  void loop(Worker& wk);
  // Takes the next published chunk, if any, into c.
  bool claim(std::uint32_t& c);
  // Takes the next posted split, if any, into t.
  bool claimSplit(std::uint32_t& t);
  void runSplit(Task& t, long long start);
  void runChunk(std::uint32_t c, RecordSink& con, MatView PTS, MatView WORK, std::uint64_t* own);
  // A chunk into the queue, unseen until released.
  void queueChunk(int s, int first, int end);
  // The chunks queued passed on to the threads, a sleeper woken for them if `wake`.
  void release(bool wake);
  void publishChunk(int s, int first, int end, bool wake);
  void wakeOne();
  void wakeAll();
  void waitBank(int b, int n, MatView PTS, MatView WORK);
  // Makes a block of the ring, if it is fed and wants one.
  bool helpRing();

  // The stretch in hand, written only while no chunk or split of it is posted.
  GatherView plan_{};
  decltype(&POLY) poly_ = nullptr;
  int nboot_ = 0;
  std::span<const int> sizes_;
  BankLayout layout_{};
  int slots_ = 0;   // slots a bank, a multiple of 8
  int words_ = 1;   // words of flags a sample takes
  int stride_ = 8;  // words from one slot's flags to the next
  bool open_ = false;
  const SampleMaker* maker_ = nullptr;
  LineArray<std::uint64_t> callerOwn_;  // the caller's buffer for a made sample
  IndexChain chain_;
  BlockRing ring_;

  // The caller's side: samples of each bank's step published, and where the next chunk of
  // the step being drawn starts.
  std::array<int, BANKS> published_{};
  int chunkStart_ = 0;

  std::array<Chunk, kRing> chunks_{};
  std::uint32_t posts_ = 0;  // the caller's own copy of posted_

  // Splits in the order posted, by bank, and the caller's own count of them.
  std::array<Task, BANKS> tasks_{};
  std::array<int, BANKS> taskStep_{};
  std::uint32_t splitPosts_ = 0;

  // What the threads share, each on a cache line of its own: a line that one thread
  // writes while others read it must hold nothing that a third reads in passing.
  template <class T>
  struct alignas(64) Own {
    T v{};
  };
  // Chunks published and claimed, counted through the pool's life (modulo 2^32).
  Own<std::atomic<std::uint32_t>> posted_, claimed_;
  // Splits posted and taken, likewise.
  Own<std::atomic<std::uint32_t>> splitPosted_, splitClaimed_;
  // Threads asleep on wake_, which changes whenever they are woken.
  Own<std::atomic<int>> sleepers_;
  Own<std::atomic<std::uint32_t>> wake_;
  Own<std::atomic<bool>> stop_;
  // Samples evaluated, per bank; the caller sleeps on its bank's count.
  std::array<Own<std::atomic<std::uint32_t>>, BANKS> done_{};
  Own<std::atomic<bool>> callerSleeps_;
  // The bank and the count it sleeps for, set before the flag.
  Own<std::atomic<int>> callerBank_;
  Own<std::atomic<std::uint32_t>> callerNeed_;
  // The job posted (kIdle, kPosted, kTaken, kMade), and whether the caller sleeps on its
  // state until it is made.
  Job* job_ = nullptr;
  Own<std::atomic<std::uint32_t>> jobState_;
  Own<std::atomic<bool>> jobAwaited_;
  // The ring is fed while live; threads inside it are counted, so that close can wait them
  // out.
  Own<std::atomic<bool>> ringLive_;
  Own<std::atomic<int>> ringUsers_;

  // banks x slots samples of stride_ words, grown to the largest stretch opened. Their
  // first line is aligned to a cache line (bitsAt_ words in).
  std::vector<std::uint64_t> bitsBuf_;
  std::span<std::uint64_t> bits_;
  std::vector<long long> ends_;
  // The results of chunk-aligned groups of samples, a cache line each: the threads that
  // evaluate neighbouring chunks never write into one line.
  struct Result {
    double area = 0.0;
    int code = 0;
  };
  struct alignas(64) Results {
    std::array<Result, 4> r{};
  };
  static_assert(sizeof(Results) == 64);
  std::unique_ptr<Results[]> results_;  // banks x slots samples
  std::size_t resultLines_ = 0;
  Result& result(std::size_t k) const {
    return results_[k / 4].r[k % 4];
  }

  RecordBuffer drawCon_;
  NullSink evalCon_;  // the caller's polygon console

  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace rb
