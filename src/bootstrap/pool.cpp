#include "bootstrap/pool.hpp"

#include <algorithm>
#include <climits>

#include "run/term.hpp"

namespace rb {

namespace {

// Samples claimed at a time. Small enough that the threads follow the drawing closely and
// finish together, large enough that the claims cost nothing beside the polygons.
constexpr int kChunk = 4;

// A thread that has caught up with the drawing makes candidates ahead while it can, spins
// a little (some tens of microseconds: a sample is drawn in about one) and then sleeps
// until woken, so that a run on many cores costs little more processor time than on one.
constexpr int kSpins = 1024;
constexpr int kWakeBatch = 64;  // samples, a multiple of kChunk

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

BootPool::BootPool(int threads)
    : bits_(
          std::make_unique<std::uint64_t[]>(static_cast<std::size_t>(BANKS * MAXBOOT) * FLAGWORDS)),
      code_(BANKS * MAXBOOT, 0),
      area_(BANKS * MAXBOOT, 0.0) {
  for (int t = 1; t < threads; ++t) {
    auto wk = std::make_unique<Worker>();
    wk->pts.assign(static_cast<std::size_t>(MAXPTS) * 2, 0.0);
    wk->work.assign(static_cast<std::size_t>(LDWORK) * NCWORK, 0.0);
    workers_.push_back(std::move(wk));
  }
  for (auto& wk : workers_) wk->thread = std::thread([this, w = wk.get()] { loop(*w); });
}

BootPool::~BootPool() {
  close();
  {
    std::lock_guard<std::mutex> lk(mu_);
    stop_ = true;
  }
  start_.notify_all();
  for (auto& wk : workers_) wk->thread.join();
}

void BootPool::open(const GatherPlan& plan, decltype(&POLY) poly, int nboot, int samsiz0, int incr,
                    int nsteps, bool chain, std::int16_t SEED1, std::int16_t SEED2) {
  close();
  std::lock_guard<std::mutex> lk(mu_);
  chainOn_ = chain;
  if (chain) chain_.open(SEED1, SEED2, plan.n, plan.rank.data());
  drawCon_.clear();
  plan_ = &plan;
  poly_ = poly;
  nboot_ = nboot;
  samsiz0_ = samsiz0;
  incr_ = incr;
  nsteps_ = nsteps;
  stride_ = (nboot + kChunk - 1) / kChunk * kChunk;
  drawn_.store(0, std::memory_order_relaxed);
  limit_.store(INT_MAX, std::memory_order_relaxed);
  next_.store(0, std::memory_order_relaxed);
  for (auto& d : done_) d.store(0, std::memory_order_relaxed);
  open_ = true;
  active_ = static_cast<int>(workers_.size());
  ++generation_;
  start_.notify_all();
}

void BootPool::startStep(int s) {
  // Every sample of step s - BANKS has been counted, so no thread writes this count now; the
  // release of the step's first publication hands the zero on.
  done_[static_cast<std::size_t>(s % BANKS)].store(0, std::memory_order_relaxed);
}

void BootPool::publish(int s, int drawn) {
  // Whole chunks only: a thread waits for the last sample of the chunk it claimed.
  if (drawn % kChunk != 0 && drawn != nboot_) return;
  const int g = s * stride_ + (drawn == nboot_ ? stride_ : drawn);
  // Sequentially consistent, with the sleepers' count: either a thread about to sleep
  // sees the new count, or this sees the sleeper and wakes it.
  drawn_.store(g, std::memory_order_seq_cst);
  // Sleeping threads are woken for a batch of samples, or the end of the step, not for
  // every chunk: a wake costs the drawing thread about as much as drawing a chunk of small
  // samples. A thread that sleeps on a chunk of the step is woken at the latest by its end.
  if ((drawn % kWakeBatch == 0 || drawn == nboot_) && sleepers_.load(std::memory_order_seq_cst) > 0)
    drawn_.notify_all();
}

void BootPool::stopAt(int s, int drawn) {
  // The limit is read only after drawn_ has been seen to cover a chunk, which the store
  // below orders after this one.
  limit_.store(s * stride_ + drawn, std::memory_order_relaxed);
  drawn_.store(INT_MAX, std::memory_order_seq_cst);
  drawn_.notify_all();
}

void BootPool::close() {
  if (!open_) return;
  // Whatever is not yet drawn never will be: the threads finish their chunks and leave.
  const int drawn = drawn_.load(std::memory_order_relaxed);
  if (drawn < limit_.load(std::memory_order_relaxed)) stopAt(0, drawn);
  std::unique_lock<std::mutex> lk(mu_);
  idle_.wait(lk, [this] { return active_ == 0; });
  open_ = false;
}

void BootPool::awaitDrawn(int need) {
  int spins = 0;
  for (int d = drawn_.load(std::memory_order_acquire); d < need;
       d = drawn_.load(std::memory_order_acquire)) {
    if (chainOn_ && chain_.produce()) {
      spins = 0;
    } else if (++spins <= kSpins) {
      relax();
    } else {
      sleepers_.fetch_add(1, std::memory_order_seq_cst);
      drawn_.wait(d, std::memory_order_seq_cst);
      sleepers_.fetch_sub(1, std::memory_order_seq_cst);
      spins = 0;
    }
  }
}

void BootPool::wait(int s, int n, MatView PTS, MatView WORK) {
  const std::atomic<int>& done = done_[static_cast<std::size_t>(s % BANKS)];
  int spins = 0;
  while (done.load(std::memory_order_acquire) < n) {
    // Help with any chunk that is drawn already; never wait for one, since the drawing is
    // this thread's own.
    int g = next_.load(std::memory_order_relaxed);
    const int st = g / stride_;
    const int need = std::min(g + kChunk, st * stride_ + nboot_);
    if (st < nsteps_ && need <= drawn_.load(std::memory_order_acquire) &&
        g < limit_.load(std::memory_order_relaxed)) {
      if (next_.compare_exchange_weak(g, g + kChunk, std::memory_order_relaxed)) {
        runChunk(g, evalCon_, PTS, WORK);
        spins = 0;
      }
      continue;
    }
    if (chainOn_ && chain_.produce()) {
      spins = 0;
    } else if (++spins <= kSpins) {
      relax();
    } else {
      // Every drawn chunk is taken: only the threads' ends of them remain. Either a thread
      // that counts one sees the flag and wakes this one, or the count read here covers it.
      callerSleeps_.store(true, std::memory_order_seq_cst);
      const int seen = done.load(std::memory_order_seq_cst);
      if (seen < n) done.wait(seen, std::memory_order_seq_cst);
      callerSleeps_.store(false, std::memory_order_relaxed);
      spins = 0;
    }
  }
}

void BootPool::store(int s, int j, const bool* flags, int n) {
  std::uint64_t* b = bits(s, j);
  std::fill_n(b, FLAGWORDS, std::uint64_t{0});
  for (int r = 0; r < n; ++r)
    b[r / 64] |= static_cast<std::uint64_t>(flags[plan_->order[static_cast<std::size_t>(r)]])
                 << (r % 64);
}

void BootPool::load(int s, int j, bool* flags, int n) const {
  const std::uint64_t* b = bits_.get() + static_cast<std::ptrdiff_t>(slot(s, j)) * FLAGWORDS;
  for (int r = 0; r < n; ++r)
    flags[plan_->order[static_cast<std::size_t>(r)]] = ((b[r / 64] >> (r % 64)) & 1u) != 0;
}

void BootPool::loop(Worker& wk) {
  std::uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lk(mu_);
      start_.wait(lk, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
    }
    evaluate(wk.con, MatView{wk.pts.data(), MAXPTS}, MatView{wk.work.data(), LDWORK});
    std::lock_guard<std::mutex> lk(mu_);
    if (--active_ == 0) idle_.notify_one();
  }
}

void BootPool::evaluate(RecordSink& con, MatView PTS, MatView WORK) {
  for (;;) {
    const int g = next_.fetch_add(kChunk, std::memory_order_relaxed);
    const int s = g / stride_;
    if (s >= nsteps_) return;
    awaitDrawn(std::min(g + kChunk, s * stride_ + nboot_));
    if (g >= limit_.load(std::memory_order_relaxed)) return;
    runChunk(g, con, PTS, WORK);
  }
}

void BootPool::runChunk(int g, RecordSink& con, MatView PTS, MatView WORK) {
  const int s = g / stride_;
  const int first = g - s * stride_;
  const int last =
      std::min({first + kChunk, nboot_, limit_.load(std::memory_order_relaxed) - s * stride_});
  const int samsiz = samsiz0_ + s * incr_;
  for (int j = first; j < last; ++j) {
    const std::size_t k = slot(s, j);
    int IERR = REPLAY;
    double AREA = 0.0;
    const std::uint64_t* bits = bits_.get() + static_cast<std::ptrdiff_t>(k) * FLAGWORDS;
    if (plan_->gather(bits, PTS.col(1), PTS.col(2)) == samsiz) {
      PolyMsg MSG;
      try {
        poly_(con, samsiz, PTS, WORK, AREA, IERR, MSG);
      } catch (const Termination&) {
        // Only the point sort's self-test stops inside the polygon routine; the caller
        // repeats the sample to show its message where the sample stands.
        IERR = REPLAY;
      }
    }
    code_[k] = IERR;
    area_[k] = AREA;
  }
  if (last > first) {
    std::atomic<int>& done = done_[static_cast<std::size_t>(s % BANKS)];
    done.fetch_add(last - first, std::memory_order_seq_cst);
    if (callerSleeps_.load(std::memory_order_seq_cst)) done.notify_all();
  }
}

}  // namespace rb
