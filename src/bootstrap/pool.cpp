#include "bootstrap/pool.hpp"

#include <algorithm>

#include "run/term.hpp"

namespace rb {

namespace {

// Samples claimed at a time. Small enough that the threads follow the drawing closely and
// finish together, large enough that the claims cost nothing beside the polygons.
constexpr int kChunk = 4;

// A thread that has caught up with the drawing spins briefly, then yields, and only then
// sleeps: the drawing thread is the one that sets the pace, and it should not spend its
// time waking others.
constexpr int kSpins = 128;
constexpr int kYields = 4096;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

BootPool::BootPool(int threads)
    : bits_(std::make_unique<std::uint64_t[]>(static_cast<std::size_t>(MAXBOOT) * FLAGWORDS)),
      code_(MAXBOOT, 0),
      area_(MAXBOOT, 0.0) {
  for (int t = 1; t < threads; ++t) {
    auto wk = std::make_unique<Worker>();
    wk->pts.assign(static_cast<std::size_t>(MAXPTS) * 2, 0.0);
    wk->work.assign(static_cast<std::size_t>(LDWORK) * NCWORK, 0.0);
    workers_.push_back(std::move(wk));
  }
  for (auto& wk : workers_) wk->thread = std::thread([this, w = wk.get()] { loop(*w); });
}

BootPool::~BootPool() {
  {
    std::lock_guard<std::mutex> lk(mu_);
    stop_ = true;
  }
  start_.notify_all();
  for (auto& wk : workers_) wk->thread.join();
}

void BootPool::begin(const GatherPlan& plan, int SAMSIZ, int nboot, decltype(&POLY) poly) {
  std::lock_guard<std::mutex> lk(mu_);
  drawOut_.str(std::string());
  plan_ = &plan;
  samsiz_ = SAMSIZ;
  nboot_ = nboot;
  poly_ = poly;
  drawn_.store(0, std::memory_order_relaxed);
  limit_.store(nboot, std::memory_order_relaxed);
  next_.store(0, std::memory_order_relaxed);
  active_ = static_cast<int>(workers_.size());
  ++generation_;
  start_.notify_all();
}

void BootPool::publish(int drawn) {
  // Whole chunks only: a thread waits for the last sample of the chunk it claimed.
  if (drawn % kChunk != 0) return;
  // Sequentially consistent, with the sleepers' count: either a thread about to sleep
  // sees the new count, or this sees the sleeper and wakes it.
  drawn_.store(drawn, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) > 0) drawn_.notify_all();
}

void BootPool::awaitDrawn(int need) {
  int spins = 0;
  for (int d = drawn_.load(std::memory_order_acquire); d < need;
       d = drawn_.load(std::memory_order_acquire)) {
    if (++spins <= kSpins) {
      relax();
    } else if (spins <= kSpins + kYields) {
      std::this_thread::yield();
    } else {
      sleepers_.fetch_add(1, std::memory_order_seq_cst);
      drawn_.wait(d, std::memory_order_seq_cst);
      sleepers_.fetch_sub(1, std::memory_order_seq_cst);
    }
  }
}

void BootPool::finish(int drawn, MatView PTS, MatView WORK) {
  // The limit is read only after drawn_ has been seen complete, which the release below
  // orders after this store.
  limit_.store(drawn, std::memory_order_relaxed);
  drawn_.store(nboot_, std::memory_order_seq_cst);
  drawn_.notify_all();
  evaluate(evalCon_, PTS, WORK);
  std::unique_lock<std::mutex> lk(mu_);
  done_.wait(lk, [this] { return active_ == 0; });
}

void BootPool::store(int j, const bool* flags, int n) {
  std::uint64_t* bits = bits_.get() + static_cast<std::ptrdiff_t>(j) * FLAGWORDS;
  for (int w = 0; w < FLAGWORDS; ++w) {
    std::uint64_t word = 0;
    const int first = 64 * w, last = std::min(n, first + 64);
    for (int i = first; i < last; ++i) word |= static_cast<std::uint64_t>(flags[i]) << (i - first);
    bits[w] = word;
  }
}

void BootPool::load(int j, bool* flags, int n) const {
  const std::uint64_t* bits = bits_.get() + static_cast<std::ptrdiff_t>(j) * FLAGWORDS;
  for (int i = 0; i < n; ++i) flags[i] = ((bits[i / 64] >> (i % 64)) & 1u) != 0;
}

std::string BootPool::takeDrawText() {
  std::string s = drawOut_.str();
  drawOut_.str(std::string());
  return s;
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
    if (--active_ == 0) done_.notify_one();
  }
}

void BootPool::evaluate(Console& con, MatView PTS, MatView WORK) {
  for (;;) {
    const int first = next_.fetch_add(kChunk, std::memory_order_relaxed);
    if (first >= nboot_) return;
    const int need = std::min(first + kChunk, nboot_);
    awaitDrawn(need);
    const int last = std::min(need, limit_.load(std::memory_order_relaxed));
    if (first >= last) return;
    for (int j = first; j < last; ++j) {
      const auto k = static_cast<std::size_t>(j);
      int IERR = REPLAY;
      double AREA = 0.0;
      const std::uint64_t* bits = bits_.get() + static_cast<std::ptrdiff_t>(j) * FLAGWORDS;
      if (plan_->gather(bits, PTS.col(1), PTS.col(2)) == samsiz_) {
        PolyMsg MSG;
        try {
          poly_(con, samsiz_, PTS, WORK, AREA, IERR, MSG);
        } catch (const Termination&) {
          // Only the point sort's self-test stops inside the polygon routine; the caller
          // repeats the sample to show its message where the sample stands.
          IERR = REPLAY;
        }
      }
      code_[k] = IERR;
      area_[k] = AREA;
    }
  }
}

}  // namespace rb
