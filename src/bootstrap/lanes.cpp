#include "bootstrap/lanes.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

#include "bootstrap/bootst.hpp"
#include "bootstrap/drawn.hpp"
#include "bootstrap/draws.hpp"
#include "bootstrap/workspace.hpp"

namespace rb {

struct SetLanes::Job {
  Job(const LOCSET& s, const RUNSET& r, const std::atomic<bool>* cancel)
      : set(s.copy()), rs(r), calls(cancel) {}
  LOCSET set;
  RUNSET rs;  // the seeds at the set's start
  RecordedSet calls;
  std::optional<DrawnSet> drawn;  // a URAND set's samples, drawn ahead
  SetWork work;                   // the receiver's, for the set
  bool done = false;              // under the lanes' mutex
  bool alone = false;             // could not be drawn ahead: the caller bootstraps it
};

SetLanes::SetLanes(int lanes) {
  if (lanes < 2) return;
  threads_.reserve(static_cast<std::size_t>(lanes));
  for (int i = 0; i < lanes; ++i) threads_.emplace_back([this] { loop(); });
  drawer_ = std::thread([this] { drawLoop(); });
}

SetLanes::~SetLanes() {
  cancel_.store(true, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
    queue_.clear();
    toDraw_.clear();
  }
  work_.notify_all();
  draw_.notify_all();
  if (drawer_.joinable()) drawer_.join();
  for (auto& t : threads_) t.join();
}

bool SetLanes::fits(const LOCSET& set, const RUNSET& rs) {
  if (set.NPTS < 1 || set.NPTS > kMaxFixes) return false;
  return drawnByStreams(set, rs, BootHooks{}) || set.NPTS <= kMaxDrawnFixes;
}

bool SetLanes::wanted(const LOCSET& set, const RUNSET& rs, int ahead) const {
  return lanes() >= 2 && fits(set, rs) && pending_ + ahead >= lanes();
}

SetLanes::Ticket SetLanes::start(const LOCSET& set, const RUNSET& rs, SetReceiver* rcv) {
  auto job = std::make_shared<Job>(set, rs, &cancel_);
  if (rcv) job->work = rcv->prepare(job->set);
  {
    std::lock_guard<std::mutex> lock(mu_);
    toDraw_.push_back(job);
  }
  ++pending_;
  draw_.notify_one();
  return job;
}

void SetLanes::drawLoop() {
  for (;;) {
    Ticket job;
    {
      std::unique_lock<std::mutex> lock(mu_);
      draw_.wait(lock, [&] { return stop_ || (!toDraw_.empty() && !blocked_); });
      if (stop_) return;
      job = std::move(toDraw_.front());
      toDraw_.pop_front();
      if (chained_) {
        job->rs.SEED1 = seed1_;
        job->rs.SEED2 = seed2_;
      }
      drawing_ = true;
    }
    RUNSET after = job->rs;
    bool alone = false;
    if (drawnByStreams(job->set, job->rs, BootHooks{})) {
      handOnStreams(after);
    } else {
      // The candidates are made by a few threads: the split takes about a third of what
      // making them does.
      if (!ring_) ring_ = std::make_unique<BootPool>(std::min(lanes(), kRingThreads));
      try {
        job->drawn = drawAhead(job->set, job->rs, *ring_);
      } catch (...) {
        job->drawn.reset();
      }
      alone = !job->drawn;
      if (!alone) {
        after.SEED1 = job->drawn->SEED1;
        after.SEED2 = job->drawn->SEED2;
      }
    }
    {
      std::lock_guard<std::mutex> lock(mu_);
      drawing_ = false;
      if (alone) {
        // The sets after it wait for the seeds the caller's bootstrap of it leaves.
        job->alone = job->done = true;
        blocked_ = true;
        chained_ = false;
      } else {
        seed1_ = after.SEED1;
        seed2_ = after.SEED2;
        chained_ = true;
        queue_.push_back(job);
      }
    }
    if (alone)
      done_.notify_all();
    else
      work_.notify_one();
    draw_.notify_all();  // settle waits for the drawing thread to be idle
  }
}

void SetLanes::resume(const RUNSET& rs) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    seed1_ = rs.SEED1;
    seed2_ = rs.SEED2;
    chained_ = true;
    blocked_ = false;
  }
  draw_.notify_one();
}

void SetLanes::settle(RUNSET& rs) {
  std::unique_lock<std::mutex> lock(mu_);
  // Every set started is finished by now, so the drawing thread has seen them all.
  draw_.wait(lock, [&] { return (toDraw_.empty() || blocked_) && !drawing_; });
  if (chained_) {
    rs.SEED1 = seed1_;
    rs.SEED2 = seed2_;
  }
  chained_ = false;
}

bool SetLanes::finish(const Ticket& t, SetReceiver& rcv, RUNSET& rs,
                      const std::function<void()>& poll) {
  {
    std::unique_lock<std::mutex> lock(mu_);
    while (!t->done) {
      if (!poll) {
        done_.wait(lock);
        continue;
      }
      // A stop asked for by a signal is seen at once, and within this while the set is made.
      lock.unlock();
      poll();
      lock.lock();
      done_.wait_for(lock, std::chrono::milliseconds(20));
    }
  }
  --pending_;
  if (t->alone) {
    rs.SEED1 = t->rs.SEED1;
    rs.SEED2 = t->rs.SEED2;
    return false;
  }
  t->calls.replay(rcv, t->set);
  return true;
}

void SetLanes::loop() {
  // One set at a time on this thread alone, in arrays of its own that grow to the largest
  // set the lane meets.
  Workspace w;
  w.threads = 1;
  for (;;) {
    Ticket job;
    {
      std::unique_lock<std::mutex> lock(mu_);
      work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      BOOTST(job->set, job->rs, w, job->calls, BootHooks{}, job->drawn ? &*job->drawn : nullptr);
      if (job->work) job->work(job->calls.outcome());
    } catch (const RecordedSet::Cancelled&) {
      // Not wanted any more: nothing of it is handed on.
    } catch (...) {
      job->calls.threw(std::current_exception());
    }
    {
      std::lock_guard<std::mutex> lock(mu_);
      job->done = true;
    }
    done_.notify_all();
  }
}

}  // namespace rb
