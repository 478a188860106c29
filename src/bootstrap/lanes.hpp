// Sets bootstrapped side by side, a set to a thread. A study of many small sets keeps every
// core busy this way, where one set at a time through the pool would leave the cores
// waiting on the drawing thread between its sample sizes, and pay for handing each sample
// to another core. No set waits for the draws of the one before it: a set drawn by
// per-sample streams hands on seeds known before it is drawn (handOnStreams), and a small
// set drawn by URAND, whose draws continue the run's one random sequence, has its samples
// drawn ahead here, in the sequence's order, before it goes (drawn.hpp). Each set's calls
// are recorded on its lane (recorded.hpp) and handed to the receiver by the caller in the
// sets' order, so that every face, file and seed is what one set after another would give,
// bit for bit: a set on one thread is the same computation as on many.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "bootstrap/recorded.hpp"
#include "parallel/pool.hpp"
#include "run/types.hpp"

namespace rb {

class SetLanes {
 public:
  // Sets of at most this many locations go side by side. A larger set keeps the pool's
  // threads busy by itself (a sample size's polygons outweigh its drawing and statistics),
  // and on one lane it would hold the sets after it in the caller's order for as long as
  // it takes one thread, up to a few seconds.
  static constexpr int kMaxFixes = 500;
  // URAND sets of at most this many locations are drawn ahead (drawn.hpp): their samples
  // wait for a lane in memory, 16 bytes a sample at most (about 2 MB a set at every size).
  static constexpr int kMaxDrawnFixes = 128;
  // Threads that make the candidates of the draws ahead, the drawing thread among them.
  static constexpr int kRingThreads = 6;

  // `lanes` threads (at least 2, or none are started and nothing goes side by side).
  explicit SetLanes(int lanes);
  // Sets not yet begun are dropped, those being bootstrapped stop at their next sample
  // size; their results are never handed on.
  ~SetLanes();
  SetLanes(const SetLanes&) = delete;
  SetLanes& operator=(const SetLanes&) = delete;

  struct Job;
  using Ticket = std::shared_ptr<Job>;

  // A set of the caller's, read ahead of its turn.
  struct Ahead {
    LOCSET set;
    bool skipped = false;  // too few locations: not bootstrapped, the seeds pass it unchanged
    bool stops = false;    // its reading ended the run: neither it nor any after it starts
    Ticket lane;           // started on a lane; else the caller bootstraps it at its turn
  };

  int lanes() const { return static_cast<int>(threads_.size()); }
  // Sets started and not yet finished.
  int pending() const { return pending_; }
  // Whether the next set goes to a lane, when `ahead` sets that could (it among them) are
  // known from it on, in the caller's order: only when they and those on the lanes fill
  // every lane. Fewer sets are faster one at a time on every thread.
  bool wanted(const LOCSET& set, const RUNSET& rs, int ahead) const;
  // Whether a set could go to a lane at all (small enough for how it is drawn).
  static bool fits(const LOCSET& set, const RUNSET& rs);
  // Whether to read another set ahead after those held (the last at the back): only while
  // they could all go side by side, and two lanes' worth at most, so that the lanes never
  // wait for the reader and a set that cannot go is read only at its turn.
  bool readsOn(const Ahead& back, std::size_t held, const RUNSET& rs) const {
    return !back.stops && !back.set.ENDFLG && held < 2 * threads_.size() + 1 &&
           (back.skipped || fits(back.set, rs));
  }
  // Starts on the lanes, in their order, the held sets that go there, each from the seeds
  // the set before it hands on, with the work rcv prepares for it; the first that does not
  // go ends the starting until its turn.
  template <class Held>
  void startHeld(Held& held, const RUNSET& rs, SetReceiver* rcv = nullptr) {
    for (std::size_t k = 0; k < held.size(); ++k) {
      Ahead& a = held[k];
      if (a.stops) return;
      if (a.skipped || a.lane) continue;
      int ahead = 0;  // the sets from k on that could go side by side, before one that cannot
      for (std::size_t m = k; m < held.size(); ++m) {
        const Ahead& b = held[m];
        if (b.stops || (!b.skipped && !fits(b.set, rs))) break;
        ahead += b.skipped ? 0 : 1;
      }
      if (!wanted(a.set, rs, ahead)) return;
      a.lane = start(a.set, rs, rcv);
    }
  }

  // The bootstrap of a copy of the set's locations on the first free lane, followed there by
  // the work rcv prepares for it (SetReceiver::prepare), if any. Its seeds are those the
  // set started before it hands on, or rs's when every set started has been settled
  // (settle, resume). A URAND set is drawn ahead first, in the sets' order, on a thread of
  // the lanes' own.
  Ticket start(const LOCSET& set, const RUNSET& rs, SetReceiver* rcv = nullptr);
  // Once the set's bootstrap is done, its calls to rcv for the set (see RecordedSet::replay).
  // Meanwhile poll, if given, is called on this thread when the set is not done yet, and
  // again every few milliseconds; should it throw, the set is left to the destructor.
  // False, with nothing handed on, when the set could not be drawn ahead: the caller then
  // bootstraps it itself from rs, left at the seeds at its start, and hands the seeds it
  // leaves to the sets after it by resume(rs).
  bool finish(const Ticket& t, SetReceiver& rcv, RUNSET& rs,
              const std::function<void()>& poll = {});
  void resume(const RUNSET& rs);
  // Before the caller bootstraps a set itself, every set started being finished: rs at the
  // seeds the last of them hands on.
  void settle(RUNSET& rs);

 private:
  void loop();
  // The sets started, in order: each one's seeds, and a URAND set's samples drawn ahead.
  void drawLoop();

  std::mutex mu_;
  std::condition_variable work_, done_, draw_;
  std::deque<Ticket> queue_;   // for the lanes
  std::deque<Ticket> toDraw_;  // for the drawing thread, in the sets' order
  bool drawing_ = false;       // the drawing thread holds a set
  bool blocked_ = false;       // a set could not be drawn ahead: nothing after it until resume
  bool chained_ = false;       // the next set starts from seeds_, not from its own rs
  std::int16_t seed1_ = 0, seed2_ = 0;
  bool stop_ = false;
  std::atomic<bool> cancel_{false};
  int pending_ = 0;  // the caller's own count
  std::vector<std::thread> threads_;
  // The threads that make the candidates of URAND's draws ahead, made when first needed by
  // the drawing thread, which is their pool's caller.
  std::unique_ptr<BootPool> ring_;
  std::thread drawer_;
};

}  // namespace rb
