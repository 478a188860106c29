#include "bootstrap/urand_draws.hpp"

#include <algorithm>
#include <cmath>

#include "console/records.hpp"
#include "random/drawfast.hpp"

namespace rb {

std::unique_ptr<SampleDraws> urandDraws(const DrawContext& c) {
  return std::make_unique<UrandDraws>(c);
}

// Drawing is sequential by nature: every draw continues the one random sequence of the
// run. It only sets the inclusion flags.
void UrandDraws::drawOne(RecordSink& con, int SAMSIZ, std::span<bool> flags) {
  const bool include = c_.includes(SAMSIZ);
  RUNSET& rs = c_.rs;
  if (include ? c_.hooks.drawin == &DRAWIN : c_.hooks.drawex == &DRAWEX)
    drawSample(con, rs.SEED1, rs.SEED2, c_.set.NPTS, SAMSIZ, flags, include);
  else if (include)
    c_.hooks.drawin(con, rs.SEED1, rs.SEED2, c_.set.NPTS, SAMSIZ, flags);
  else
    c_.hooks.drawex(con, rs.SEED1, rs.SEED2, c_.set.NPTS, SAMSIZ, flags);
}

void UrandDraws::draw(RecordSink& con, int SAMSIZ, int, std::span<bool> flags) {
  drawOne(con, SAMSIZ, flags);
}

void UrandDraws::openStretch(BootPool& pool, long long first, long long steps) {
  pool_ = &pool;
  const Workspace& w = c_.w;
  nsteps_ = static_cast<int>(steps - first);
  stretch_ = first;
  chained_ = c_.hooks.drawin == &DRAWIN && c_.hooks.drawex == &DRAWEX;
  // Splits ahead from guessed starts cost a second split of each size up to where the
  // true split meets the guess. With few threads the processors are worth more on the
  // polygons: this thread splits every size itself, and the threads make its candidates.
  ahead_ = chained_ && pool.threads() >= kAheadThreads;
  // The samples split aside fit before the split ahead, a guessed split's extra ones
  // after it.
  room_.front = std::max(w.split.front, 0);
  room_.side = std::clamp(w.split.side, 0, room_.front);
  room_.back = std::max(w.split.back, 0);
  room_.extra = std::clamp(w.split.extra, 0, room_.back);
  const BankLayout layout = ahead_ ? BankLayout{BANKS, room_.front, room_.back, room_.extra, true}
                                   : BankLayout{kDrawAhead, 0, 0, 0};
  if (!chained_) seeds_.resize(static_cast<std::size_t>(layout.banks) * MAXBOOT);
  const RUNSET& rs = c_.rs;
  pool.open(c_.plan, c_.poly, rs.NBOOT,
            std::span<const int>(c_.sizes).subspan(static_cast<std::size_t>(first)), layout,
            chained_, rs.SEED1, rs.SEED2);
  cursor_.chain = &pool.chain();
  cursor_.ring = chained_ && !ahead_ && pool.threads() > 1 ? &pool.feedRing() : nullptr;
  nextStart_ = 0;
  posted_ = 1;
  if (ahead_) {
    stepDeviates_.resize(static_cast<std::size_t>(nsteps_));
    for (int u = 0; u < nsteps_; ++u)
      stepDeviates_[static_cast<std::size_t>(u)] =
          rs.NBOOT * expectedDeviates(c_.set.NPTS, picksOf(u));
    side_.resize(static_cast<std::size_t>(room_.side) * static_cast<std::size_t>(pool.words()));
    sideEnds_.resize(static_cast<std::size_t>(room_.side));
  }
}

void UrandDraws::postAhead(int st, int drawnTo) {
  // The banks of steps st..st + banks - 1 are free: splits ahead for those not posted.
  while (ahead_ && posted_ < nsteps_ && posted_ < st + pool_->banks()) {
    if (splitsAhead(posted_)) postSplit(posted_, drawnTo);
    ++posted_;
  }
}

void UrandDraws::stepDrawn(int drawn) {
  if (ahead_ && drawn < posted_) pool_->knownStart(drawn, nextStart_);
}

void UrandDraws::drawStep(int s, StepDraw& d) {
  const int SAMSIZ = sizeOf(s);
  if (ahead_ && splitsAhead(s))
    stitchStep(s, SAMSIZ, d);
  else if (chained_)
    drawChained(s, SAMSIZ, d);
  else
    drawStored(s, SAMSIZ, d);
}

// All samples of step s split here one at a time from the stream of candidates. A draw
// that ends the run ends the step's drawing there.
void UrandDraws::drawChained(int s, int SAMSIZ, StepDraw& d) {
  BootPool& pool = *pool_;
  const bool include = c_.includes(SAMSIZ);
  const int nboot = c_.rs.NBOOT;
  d = StepDraw{};
  offset_[static_cast<std::size_t>(s % pool.banks())] = 0;
  pool.startStep(s);
  try {
    const int picks = include ? SAMSIZ : c_.set.NPTS - SAMSIZ;
    cursor_.seek(nextStart_);
    while (d.drawn < nboot) {
      pool.prefetch(s, d.drawn + 8);
      const bool ok = splitSample(cursor_, c_.set.NPTS, picks, include, pool.bits(s, d.drawn));
      pool.end(s, d.drawn) = cursor_.pos;
      if (!ok) ranAway(cursor_.pos);
      pool.publish(s, ++d.drawn);
    }
    nextStart_ = cursor_.pos;
    pool.chain().seedsAfter(nextStart_, c_.rs.SEED1, c_.rs.SEED2);
  } catch (const Termination& t) {
    d.stopped = t;
  } catch (...) {
    d.failed = std::current_exception();
  }
  if (d.stopped || d.failed) pool.stopAt(s, d.drawn);
}

// All samples of step s drawn here by the stand-in routines, onto the pool's private
// console, each stored in the pool with the seeds after it.
void UrandDraws::drawStored(int s, int SAMSIZ, StepDraw& d) {
  BootPool& pool = *pool_;
  const int nboot = c_.rs.NBOOT;
  const std::size_t bank =
      static_cast<std::size_t>(s % pool.banks()) * static_cast<std::size_t>(MAXBOOT);
  d = StepDraw{};
  offset_[static_cast<std::size_t>(s % pool.banks())] = 0;
  pool.startStep(s);
  FlagArray& flags = c_.w.flags;
  try {
    while (d.drawn < nboot) {
      drawOne(pool.drawConsole(), SAMSIZ, std::span<bool>(flags.data(), flags.size()));
      pool.store(s, d.drawn, flags.data(), c_.set.NPTS);
      seeds_[bank + static_cast<std::size_t>(d.drawn)] = {c_.rs.SEED1, c_.rs.SEED2};
      pool.publish(s, ++d.drawn);
    }
  } catch (const Termination& t) {
    d.stopped = t;
  } catch (...) {
    d.failed = std::current_exception();
  }
  if (d.stopped || d.failed) pool.stopAt(s, d.drawn);
}

bool UrandDraws::restoreAfter(int s, int j) {
  BootPool& pool = *pool_;
  const int b = s % pool.banks();
  if (chained_) {
    pool.chain().seedsAfter(pool.end(s, offset_[static_cast<std::size_t>(b)] + j), c_.rs.SEED1,
                            c_.rs.SEED2);
  } else {
    const auto& after = seeds_[static_cast<std::size_t>(b) * MAXBOOT + static_cast<std::size_t>(j)];
    c_.rs.SEED1 = after.first;
    c_.rs.SEED2 = after.second;
  }
  return true;
}

// A draw ran away: the seeds after the deviate that went over the limit, as the draw
// leaves them, and the draw's message.
void UrandDraws::ranAway(long long pos) {
  pool_->chain().seedsAfter(pos, c_.rs.SEED1, c_.rs.SEED2);
  ABTERM(pool_->drawConsole(), freeFormat({"EXCESS LOOPING WHILE DRAWING SAMPLE"}));
}

}  // namespace rb
