#include "parallel/pool.hpp"

#include <algorithm>
#include <chrono>
#include <climits>

#include "console/term.hpp"
#include "parallel/park.hpp"

namespace rb {

namespace {

// Samples in a chunk. Small enough that the threads follow the drawing closely and finish
// together, large enough that the claims cost nothing beside the polygons; the results of
// a chunk fill one cache line.
constexpr int kChunk = 4;
static_assert(kChunk % 4 == 0);  // four results to a line
// A whole step published at once (split ahead) goes out in chunks of about this many
// locations, at most kRangeMost samples: every chunk costs the publisher a write into a line
// the threads read, which outweighs the polygons of a chunk of small samples, while a chunk
// of large ones is work enough to share out in fours.
constexpr int kRangeLocations = 512;
constexpr int kRangeMost = 16;
static_assert(kRangeMost % kChunk == 0);

// A thread with nothing to do spins this long before it sleeps. A chunk of small samples
// is drawn in about a microsecond and a wake costs the waker a few, so the threads stay up
// while the drawing goes on, and sleep when it has stopped (the set's sequential steps,
// its fit, the reading of the next set), costing almost no processor time there.
constexpr std::chrono::microseconds kSpin{5};

// The drawing thread wakes a sleeping thread at most once a batch of samples, and at the
// end of a step; a thread that takes a chunk wakes the next sleeper while more chunks
// wait. So the wakes' cost falls on the threads with little to do.
constexpr int kWakeBatch = 64;  // samples, a multiple of kChunk

}  // namespace

BootPool::BootPool(int threads) {
  for (int t = 1; t < threads; ++t) workers_.push_back(std::make_unique<Worker>());
  for (auto& wk : workers_) wk->thread = std::thread([this, w = wk.get()] { loop(*w); });
}

BootPool::~BootPool() {
  close();
  awaitJob(MatView{nullptr, 0}, MatView{nullptr, 0});
  stop_.v.store(true, std::memory_order_seq_cst);
  wake_.v.fetch_add(1, std::memory_order_seq_cst);
  wakeWord(wake_.v, 0);
  for (auto& wk : workers_) wk->thread.join();
}

void BootPool::open(const GatherPlan& plan, decltype(&POLY) poly, int nboot,
                    std::span<const int> sizes, BankLayout layout, bool chain, std::int16_t SEED1,
                    std::int16_t SEED2, const SampleMaker* maker) {
  close();
  // The shared buffers grow to the set: no thread touches them until the first chunk or
  // split is posted, whose release hands the new arrays over. They never shrink, so a run
  // of many sets holds the room of its largest, and only what a set needs is touched. The
  // threads' own buffers are theirs to grow (fitBuffers).
  if (maker) callerOwn_.fit(static_cast<std::size_t>(plan.words()));
  layout.banks = std::clamp(layout.banks, 1, BANKS);
  layout_ = layout;
  slots_ = (layout.front + nboot + layout.back + 7) / 8 * 8;
  words_ = plan.words();
  // Samples split ahead are written by one thread and read by others only once posted:
  // packed. Samples drawn one at a time are read while the next ones are drawn: a cache
  // line (or whole lines) each, so that the drawing thread never writes into a line
  // another core reads.
  stride_ = layout.packed ? words_ : (words_ + 7) / 8 * 8;
  const std::size_t total =
      static_cast<std::size_t>(layout.banks) * static_cast<std::size_t>(slots_);
  // Made samples are kept by nobody.
  const std::size_t need = maker ? 8 : total * static_cast<std::size_t>(stride_) + 8;
  if (bitsBuf_.size() < need) bitsBuf_.assign(need, 0);
  // From the first word on a cache line's start.
  const auto at = reinterpret_cast<std::uintptr_t>(bitsBuf_.data());
  const std::size_t skip = ((64 - at % 64) % 64) / sizeof(std::uint64_t);
  bits_ = std::span<std::uint64_t>(bitsBuf_.data() + skip, bitsBuf_.size() - skip);
  if (ends_.size() < total) ends_.resize(total);
  if (resultLines_ < total / 4) {
    results_ = std::make_unique<Results[]>(total / 4);
    resultLines_ = total / 4;
  }
  if (chain) chain_.open(SEED1, SEED2, plan.n, plan.rank.data());
  drawCon_.clear();
  plan_ = plan.view();
  poly_ = poly;
  maker_ = maker;
  nboot_ = nboot;
  sizes_ = sizes;
  published_.fill(0);
  chunkStart_ = 0;
  open_ = true;
}

BlockRing& BootPool::feedRing() {
  ring_.open(&chain_);
  // Hands the chain and the ring over to the threads that see it live.
  ringLive_.v.store(true, std::memory_order_release);
  return ring_;
}

bool BootPool::helpRing() {
  if (!ringLive_.v.load(std::memory_order_relaxed) || !ring_.wantsBlock()) return false;
  ringUsers_.v.fetch_add(1, std::memory_order_seq_cst);
  const bool made = ringLive_.v.load(std::memory_order_seq_cst) && ring_.produce();
  ringUsers_.v.fetch_sub(1, std::memory_order_release);
  return made;
}

void BootPool::startStep(int s) {
  // Every sample of step s - banks has been counted, so no thread writes this count now; the
  // release of the step's first chunk hands the zero on.
  const auto b = static_cast<std::size_t>(s % layout_.banks);
  done_[b].v.store(0, std::memory_order_relaxed);
  published_[b] = 0;
  chunkStart_ = 0;
}

void BootPool::wakeOne() {
  wake_.v.fetch_add(1, std::memory_order_seq_cst);
  wakeWord(wake_.v, 1);
}

void BootPool::wakeAll() {
  wake_.v.fetch_add(1, std::memory_order_seq_cst);
  wakeWord(wake_.v, 0);
}

void BootPool::queueChunk(int s, int first, int end) {
  if (end <= first) return;
  chunks_[posts_++ % kRing] = Chunk{s, first, end};
  published_[static_cast<std::size_t>(s % layout_.banks)] += end - first;
}

void BootPool::release(bool wake) {
  // A plain release: the drawing thread does not wait for the threads that watch the count
  // to see it. Every store of the count takes its line from the threads that watch it, so
  // a run of chunks goes out in one.
  if (posted_.v.load(std::memory_order_relaxed) != posts_)
    posted_.v.store(posts_, std::memory_order_release);
  if (wake) {
    // Either a thread going to sleep sees the new count, or this sees it asleep: the count
    // of sleepers is changed only by read-modify-writes, so the one that comes later in
    // its order reads what the earlier one's thread had done before (see loop()).
    if (sleepers_.v.fetch_add(0, std::memory_order_acq_rel) > 0) wakeOne();
  }
}

void BootPool::publishChunk(int s, int first, int end, bool wake) {
  queueChunk(s, first, end);
  release(wake);
}

void BootPool::publish(int s, int drawn) {
  // Whole chunks only, and the step's last one.
  if (drawn % kChunk != 0 && drawn != nboot_) return;
  publishChunk(s, chunkStart_, drawn, drawn % kWakeBatch == 0 || drawn == nboot_);
  chunkStart_ = drawn;
}

void BootPool::publishRange(int s, int first, int last, int SAMSIZ) {
  // Chunks that start at multiples of their length, a multiple of kChunk, as the lines of
  // results lie.
  const int fit = (kRangeLocations / std::max(SAMSIZ, 1) + kChunk - 1) / kChunk * kChunk;
  const int len = std::clamp(fit, kChunk, kRangeMost);
  for (int j = first; j < last;) {
    const int e = std::min(last, (j / len + 1) * len);
    queueChunk(s, j, e);
    j = e;
  }
  release(true);
}

void BootPool::stopAt(int s, int drawn) {
  publishChunk(s, chunkStart_, drawn, true);
  chunkStart_ = drawn;
}

void BootPool::postSplit(int s, int picks, bool include, long long guess) {
  Task& t = task(s);
  t.step = s;
  t.picks = picks;
  t.include = include;
  t.guess = guess;
  t.start.store(-1, std::memory_order_relaxed);
  t.state.store(kPosted, std::memory_order_relaxed);
  const std::uint32_t c = splitPosts_++;
  taskStep_[c % BANKS] = s;
  // The release hands the task over with the count; a sleeping thread is woken for it as
  // for a chunk (see publishChunk).
  splitPosted_.v.store(c + 1, std::memory_order_seq_cst);
  if (sleepers_.v.fetch_add(0, std::memory_order_acq_rel) > 0) wakeOne();
}

void BootPool::knownStart(int s, long long start) {
  Task& t = task(s);
  if (t.step == s) t.start.store(start, std::memory_order_relaxed);
}

bool BootPool::claimSplit(std::uint32_t& c) {
  c = splitClaimed_.v.load(std::memory_order_relaxed);
  while (c != splitPosted_.v.load(std::memory_order_acquire)) {
    if (splitClaimed_.v.compare_exchange_weak(c, c + 1, std::memory_order_acquire)) return true;
  }
  return false;
}

void BootPool::runSplit(Task& t, long long start) {
  t.state.store(kTaken, std::memory_order_relaxed);
  if (start < 0) start = t.start.load(std::memory_order_relaxed);
  // From the true start the split is the step's; from a guess, a few more samples leave
  // room for where the true split meets it.
  const int front = layout_.front;
  const int count = start < 0 ? nboot_ + std::min(layout_.extra, layout_.back) : nboot_;
  if (start < 0) start = t.guess;
  ChainCursor c(&chain_, start);
  const int made = splitRun(c, plan_.n, t.picks, t.include, count, bits(t.step, front), stride_,
                            &end(t.step, front));
  t.made = Split{start, made, made < count};
  // Either the caller, about to sleep on the state, reads kMade, or this reads its flag and
  // wakes it (both sequentially consistent).
  t.state.store(kMade, std::memory_order_seq_cst);
  if (t.awaited.load(std::memory_order_seq_cst)) wakeWord(t.state, 0);
}

void BootPool::sleepUntilMade(Task& t, std::uint32_t seen) {
  t.awaited.store(true, std::memory_order_seq_cst);
  if (t.state.load(std::memory_order_seq_cst) == seen) parkOn(t.state, seen);
  t.awaited.store(false, std::memory_order_relaxed);
}

BootPool::Split BootPool::awaitSplit(int s, long long start, MatView PTS, MatView WORK) {
  Task& t = task(s);
  // The split is what the whole run waits for, and its maker is busy on it: this thread
  // helps with the polygons meanwhile, and sleeps once there are none left to take.
  SpinClock spin(kSpin);
  for (;;) {
    const std::uint32_t st = t.state.load(std::memory_order_acquire);
    if (st == kMade) break;
    if (st == kPosted) {
      // Splits are taken in the order posted, and every one before this has been waited
      // for: if this one is next, nobody has it, and this thread makes it from the truth.
      std::uint32_t c = splitClaimed_.v.load(std::memory_order_relaxed);
      if (c != splitPosts_ && taskStep_[c % BANKS] == s &&
          splitClaimed_.v.compare_exchange_strong(c, c + 1, std::memory_order_acquire)) {
        runSplit(t, start);
        break;
      }
    }
    std::uint32_t c = 0;
    if (claim(c)) {
      runChunk(c, evalCon_, PTS, WORK, callerOwn_.at);
      spin.reset();
    } else if (!spin.pause()) {
      // Posted and not next means claimed by a thread that has yet to mark it taken.
      sleepUntilMade(t, st);
      spin.reset();
    }
  }
  return t.made;
}

void BootPool::close() {
  if (!open_) return;
  // Nothing published is used any more: the chunks nobody has taken are counted as done
  // unseen, and those taken are waited for, before the banks may be used again.
  for (std::uint32_t c = 0; claim(c);) {
    const Chunk ch = chunks_[c % kRing];
    done_[static_cast<std::size_t>(ch.step % layout_.banks)].v.fetch_add(
        static_cast<std::uint32_t>(ch.last - ch.first), std::memory_order_relaxed);
  }
  for (int b = 0; b < layout_.banks; ++b)
    waitBank(b, published_[static_cast<std::size_t>(b)], MatView{nullptr, 0}, MatView{nullptr, 0});
  // Splits nobody has taken are dropped; those taken are waited for, since they write
  // into the banks.
  for (std::uint32_t c = 0; claimSplit(c);) task(taskStep_[c % BANKS]).state.store(kIdle);
  // A task still posted has been taken by a thread that has not yet marked it.
  for (auto& t : tasks_) {
    SpinClock spin(kSpin);
    for (std::uint32_t st = t.state.load(std::memory_order_acquire); st == kPosted || st == kTaken;
         st = t.state.load(std::memory_order_acquire))
      if (!spin.pause()) sleepUntilMade(t, st);
    t.state.store(kIdle, std::memory_order_relaxed);
  }
  if (ringLive_.v.load(std::memory_order_relaxed)) {
    // A thread that saw the ring live before this store is counted in ringUsers_ (both
    // sequentially consistent); the release of its leaving hands its block over.
    ringLive_.v.store(false, std::memory_order_seq_cst);
    while (ringUsers_.v.load(std::memory_order_seq_cst) != 0) cpuRelax();
  }
  open_ = false;
}

bool BootPool::claim(std::uint32_t& c) {
  c = claimed_.v.load(std::memory_order_relaxed);
  // The claims never pass the published count, so unequal means one is waiting. The
  // acquire hands over the chunk and its samples.
  while (c != posted_.v.load(std::memory_order_acquire)) {
    if (claimed_.v.compare_exchange_weak(c, c + 1, std::memory_order_relaxed)) return true;
  }
  return false;
}

void BootPool::waitBank(int b, int n, MatView PTS, MatView WORK) {
  std::atomic<std::uint32_t>& done = done_[static_cast<std::size_t>(b)].v;
  const auto need = static_cast<std::uint32_t>(n);
  SpinClock spin(kSpin);
  while (done.load(std::memory_order_acquire) < need) {
    // Help with any chunk that is published; the drawing is this thread's own, so nothing
    // more will be published while it waits. Without PTS (on closing) it only waits.
    std::uint32_t c = 0;
    if (PTS.data != nullptr && claim(c)) {
      runChunk(c, evalCon_, PTS, WORK, callerOwn_.at);
      spin.reset();
      continue;
    }
    if (helpRing()) {
      spin.reset();
    } else if (!spin.pause()) {
      // Every chunk is taken: only the threads' ends of them remain. Either the thread whose
      // count reaches `need` sees the flag and wakes this one, or the count read here covers
      // it; the threads that count less leave it asleep.
      callerBank_.v.store(b, std::memory_order_relaxed);
      callerNeed_.v.store(need, std::memory_order_relaxed);
      callerSleeps_.v.store(true, std::memory_order_seq_cst);
      const std::uint32_t seen = done.load(std::memory_order_seq_cst);
      if (seen < need) parkOn(done, seen);
      callerSleeps_.v.store(false, std::memory_order_relaxed);
      spin.reset();
    }
  }
}

void BootPool::wait(int s, int n, MatView PTS, MatView WORK) {
  waitBank(s % layout_.banks, n, PTS, WORK);
}

void BootPool::store(int s, int j, const bool* flags, int n) {
  std::uint64_t* b = bits(s, j);
  std::fill_n(b, words_, std::uint64_t{0});
  for (int r = 0; r < n; ++r)
    b[r / 64] |= static_cast<std::uint64_t>(flags[plan_.order[static_cast<std::size_t>(r)]])
                 << (r % 64);
}

void BootPool::load(int s, int j, bool* flags, int n) const {
  const std::uint64_t* b = bits_.data() + static_cast<std::ptrdiff_t>(flagSlot(s, j)) * stride_;
  for (int r = 0; r < n; ++r)
    flags[plan_.order[static_cast<std::size_t>(r)]] = ((b[r / 64] >> (r % 64)) & 1u) != 0;
}

void BootPool::loop(Worker& wk) {
  SpinClock spin(kSpin);
  for (;;) {
    if (ringLive_.v.load(std::memory_order_relaxed) && ring_.low() && helpRing()) {
      spin.reset();
      continue;
    }
    std::uint32_t c = 0;
    // Splits first: the drawing thread waits for them, and the polygons for the drawing.
    if (claimSplit(c)) {
      runSplit(task(taskStep_[c % BANKS]), -1);
      spin.reset();
      continue;
    }
    if (runJob(wk)) {
      spin.reset();
      continue;
    }
    if (claim(c)) {
      // More chunks wait than this thread takes: a sleeper can help.
      if (c + 1 != posted_.v.load(std::memory_order_relaxed) &&
          sleepers_.v.load(std::memory_order_relaxed) > 0)
        wakeOne();
      // The claim's acquire hands over the stretch the buffers are grown to.
      fitBuffers(wk);
      runChunk(c, wk.con, MatView{wk.pts.at, static_cast<int>(wk.pts.count / 2)},
               MatView{wk.work.at, static_cast<int>(wk.work.count / NCWORK)}, wk.own.at);
      spin.reset();
      continue;
    }
    if (stop_.v.load(std::memory_order_relaxed)) {
      // Freed on this thread, beside the others doing the same, not one after another by
      // the caller.
      wk.pts.release();
      wk.work.release();
      wk.own.release();
      return;
    }
    if (helpRing()) {
      spin.reset();
      continue;
    }
    if (spin.pause()) continue;
    // Asleep until woken. Counted first, then the word, then the queue looked at again:
    // a publisher whose chunk this look misses counts the sleepers after this count did
    // (or this would have read its chunk), so it sees this thread and changes the word;
    // had the word been read after that change, the chunk would have been seen too.
    sleepers_.v.fetch_add(1, std::memory_order_seq_cst);
    const std::uint32_t w = wake_.v.load(std::memory_order_seq_cst);
    if (claimed_.v.load(std::memory_order_seq_cst) == posted_.v.load(std::memory_order_seq_cst) &&
        splitClaimed_.v.load(std::memory_order_seq_cst) ==
            splitPosted_.v.load(std::memory_order_seq_cst) &&
        jobState_.v.load(std::memory_order_seq_cst) != kPosted &&
        !stop_.v.load(std::memory_order_seq_cst))
      parkOn(wake_.v, w);
    sleepers_.v.fetch_sub(1, std::memory_order_relaxed);
    spin.reset();
  }
}

void BootPool::postJob(Job& job) {
  job_ = &job;
  // As a split is posted: the store hands the job over, a sleeping thread is woken for it.
  jobState_.v.store(kPosted, std::memory_order_seq_cst);
  if (sleepers_.v.fetch_add(0, std::memory_order_acq_rel) > 0) wakeOne();
}

bool BootPool::runJob(Worker& wk) {
  std::uint32_t st = kPosted;
  if (jobState_.v.load(std::memory_order_relaxed) != kPosted ||
      !jobState_.v.compare_exchange_strong(st, kTaken, std::memory_order_acquire))
    return false;
  const auto rows = static_cast<std::size_t>(std::max(job_->rows, 1));
  wk.pts.fit(2 * rows);
  wk.work.fit((rows + 1) * NCWORK);
  job_->run(MatView{wk.pts.at, static_cast<int>(wk.pts.count / 2)},
            MatView{wk.work.at, static_cast<int>(wk.work.count / NCWORK)});
  // Either the caller, about to sleep on the state, reads kMade, or this reads its flag and
  // wakes it (both sequentially consistent).
  jobState_.v.store(kMade, std::memory_order_seq_cst);
  if (jobAwaited_.v.load(std::memory_order_seq_cst)) wakeWord(jobState_.v, 0);
  return true;
}

void BootPool::awaitJob(MatView PTS, MatView WORK) {
  std::uint32_t st = kPosted;
  if (jobState_.v.compare_exchange_strong(st, kTaken, std::memory_order_acquire)) {
    if (PTS.data != nullptr) job_->run(PTS, WORK);
  } else {
    SpinClock spin(kSpin);
    while ((st = jobState_.v.load(std::memory_order_acquire)) == kTaken) {
      if (spin.pause()) continue;
      jobAwaited_.v.store(true, std::memory_order_seq_cst);
      if (jobState_.v.load(std::memory_order_seq_cst) == kTaken) parkOn(jobState_.v, kTaken);
      jobAwaited_.v.store(false, std::memory_order_relaxed);
      spin.reset();
    }
  }
  jobState_.v.store(kIdle, std::memory_order_relaxed);
  job_ = nullptr;
}

void BootPool::fitBuffers(Worker& wk) const {
  const auto n = static_cast<std::size_t>(std::max(plan_.n, 1));
  wk.pts.fit(2 * n);
  wk.work.fit((n + 1) * NCWORK);
  if (maker_ != nullptr) wk.own.fit(static_cast<std::size_t>(plan_.words()));
}

void BootPool::runChunk(std::uint32_t c, RecordSink& con, MatView PTS, MatView WORK,
                        std::uint64_t* own) {
  const Chunk ch = chunks_[c % kRing];
  const int s = ch.step;
  const int samsiz = sizes_[static_cast<std::size_t>(s)];
  // Taken once: the polygon routine, called through a pointer, could for all the compiler
  // knows change the pool's fields, which would have them read (and the bank divided out)
  // again for every sample.
  const std::size_t bank = slot(s, 0);
  const std::uint64_t* const flags = bits_.data();
  const std::size_t stride = static_cast<std::size_t>(stride_);
  const SampleMaker* const maker = maker_;
  for (int j = ch.first; j < ch.last; ++j) {
    const std::size_t k = bank + static_cast<std::size_t>(j);
    int IERR = REPLAY;
    double AREA = 0.0;
    const std::uint64_t* bits = own;
    if (maker) {
      maker->make(s, j, own);
    } else {
      bits = flags + k * stride;
      // The next sample's flags come from the cache of the core that drew them: asked for
      // now, they arrive while this polygon is made.
      if (j + 1 < ch.last) __builtin_prefetch(bits + stride);
    }
    if (plan_.gather(bits, PTS.col(1), PTS.col(2)) == samsiz) {
      PolyMsg MSG;
      try {
        poly_(con, samsiz, PTS, WORK, AREA, IERR, MSG);
      } catch (const Termination&) {
        // Only the point sort's self-test stops inside the polygon routine; the caller
        // repeats the sample to show its message where the sample stands.
        IERR = REPLAY;
      }
    }
    result(k) = Result{AREA, IERR};
  }
  const int b = s % layout_.banks;
  std::atomic<std::uint32_t>& done = done_[static_cast<std::size_t>(b)].v;
  const auto count = static_cast<std::uint32_t>(ch.last - ch.first);
  const std::uint32_t now = done.fetch_add(count, std::memory_order_seq_cst) + count;
  // The flag's store hands over the bank and the count the caller sleeps for (see waitBank).
  if (callerSleeps_.v.load(std::memory_order_seq_cst) &&
      callerBank_.v.load(std::memory_order_relaxed) == b &&
      now >= callerNeed_.v.load(std::memory_order_relaxed))
    wakeWord(done, 0);
}

}  // namespace rb
