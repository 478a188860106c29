#include "bootstrap/lanes.hpp"

#include <chrono>
#include <exception>

#include "bootstrap/bootst.hpp"
#include "bootstrap/draws.hpp"
#include "bootstrap/workspace.hpp"

namespace rb {

struct SetLanes::Job {
  Job(const LOCSET& s, const RUNSET& r, const std::atomic<bool>* cancel)
      : set(s.copy()), rs(r), calls(cancel) {}
  LOCSET set;
  RUNSET rs;  // the seeds at the set's start
  RecordedSet calls;
  SetWork work;       // the receiver's, for the set
  bool done = false;  // under the lanes' mutex
};

SetLanes::SetLanes(int lanes) {
  if (lanes < 2) return;
  threads_.reserve(static_cast<std::size_t>(lanes));
  for (int i = 0; i < lanes; ++i) threads_.emplace_back([this] { loop(); });
}

SetLanes::~SetLanes() {
  cancel_.store(true, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
    queue_.clear();
  }
  work_.notify_all();
  for (auto& t : threads_) t.join();
}

bool SetLanes::fits(const LOCSET& set, const RUNSET& rs) {
  return set.NPTS >= 1 && set.NPTS <= kMaxFixes && drawnByStreams(set, rs, BootHooks{});
}

bool SetLanes::wanted(const LOCSET& set, const RUNSET& rs, int ahead) const {
  return lanes() >= 2 && fits(set, rs) && pending_ + ahead >= lanes();
}

SetLanes::Ticket SetLanes::start(const LOCSET& set, RUNSET& rs, SetReceiver* rcv) {
  auto job = std::make_shared<Job>(set, rs, &cancel_);
  if (rcv) job->work = rcv->prepare(job->set);
  handOnStreams(rs);
  {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(job);
  }
  ++pending_;
  work_.notify_one();
  return job;
}

void SetLanes::finish(const Ticket& t, SetReceiver& rcv, const std::function<void()>& poll) {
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
  t->calls.replay(rcv, t->set);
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
      BOOTST(job->set, job->rs, w, job->calls);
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
