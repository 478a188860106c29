// The split-ahead service of URAND's draws on many threads. Where a sample size begins in
// the stream of candidates is known only once the size before it has been split, so the
// later sizes of a stretch are split ahead on the pool's threads from guessed starts (the
// start of the size before plus the deviates its samples take on average). Two splits of
// the stream into samples that meet at a sample boundary agree from there on: this thread
// splits a size from its true start only until it meets the split ahead, and takes the
// rest from it. What it guarantees: the samples, their order and the seeds after them are
// those of the samples split one after another from the true start, whatever the guess,
// whether the split ahead was made in time, and however far it went.
#include <algorithm>
#include <cmath>

#include "bootstrap/urand_draws.hpp"

namespace rb {

// Split ahead of step t of a chained stretch, from where it would start if the sizes not
// yet drawn took their average of deviates.
void UrandDraws::postSplit(int t, int drawnTo) {
  long long guess = nextStart_;
  for (int u = drawnTo; u < t; ++u)
    guess += std::llround(stepDeviates_[static_cast<std::size_t>(u)]);
  pool_->postSplit(t, picksOf(t), c_.includes(sizeOf(t)), guess);
}

// Step s of a chained stretch from its split ahead: the true split from nextStart on,
// made here until it meets the split ahead at a sample boundary (from there on the two
// are the same, the picks being the same), then the split ahead's samples. The samples
// made here go into the slots before those they meet, so that the step's samples lie in
// one run of slots from the step's offset on. Should the two not meet in time, or the
// split ahead fall short, the rest of the step is split here.
void UrandDraws::stitchStep(int s, int SAMSIZ, StepDraw& d) {
  BootPool& pool = *pool_;
  const int NPTS = c_.set.NPTS;
  const bool include = c_.includes(SAMSIZ);
  const int picks = include ? SAMSIZ : NPTS - SAMSIZ;
  const int nboot = c_.rs.NBOOT;
  const int words = pool.words();
  const int front = pool.layout().front;
  const int sideRoom = room_.side;
  const auto b = static_cast<std::size_t>(s % pool.banks());
  d = StepDraw{};
  const BootPool::Split ahead = pool.awaitSplit(s, nextStart_, c_.pts(), c_.work());
  pool.startStep(s);
  // Where split-ahead sample i starts: i <= ahead.made.
  auto startOf = [&](int i) { return i == 0 ? ahead.start : pool.end(s, front + i - 1); };
  int off = -1;   // slot of sample 0
  int given = 0;  // samples taken from the split ahead
  try {
    int i = 0, j = 0;
    long long p = nextStart_;
    cursor_.seek(p);
    bool met = false;
    while (j < nboot && j < sideRoom) {
      while (i <= ahead.made && startOf(i) < p) ++i;
      if (i <= ahead.made && startOf(i) == p) {
        met = true;
        break;
      }
      const bool ok = splitSample(cursor_, NPTS, picks, include,
                                  side_.data() + static_cast<std::size_t>(j) * words);
      sideEnds_[static_cast<std::size_t>(j)] = cursor_.pos;
      if (!ok) {
        off = front;
        place(s, off, j + 1);
        d.drawn = j;
        ranAway(cursor_.pos);
      }
      p = cursor_.pos;
      ++j;
    }
    if (met || j == nboot) {
      // Samples j.. are split-ahead samples i.. (none when j is nboot).
      const int spare = met ? ahead.made - i : 0;
      off = met ? front + i - j : front;
      given = std::min(spare, nboot - j);
      if (off + nboot <= front + nboot + pool.layout().back) {
        place(s, off, j);
        d.drawn = j + given;
        if (d.drawn < nboot && ahead.runaway && given == spare) {
          // The split ahead's next sample ran away, and so does the true one.
          ranAway(pool.end(s, off + d.drawn));
        }
        if (d.drawn < nboot) {
          // The split ahead stopped short of the step: on from its last sample.
          cursor_.seek(d.drawn > 0 ? pool.end(s, off + d.drawn - 1) : nextStart_);
          splitOn(s, off, picks, include, d);
        }
      } else {
        off = -1;
      }
    }
    if (off < 0) {
      // They did not meet in the room given: the samples split aside are the step's first,
      // and the rest is split here from where they end (the cursor stands there).
      off = 0;
      place(s, off, j);
      d.drawn = j;
      splitOn(s, off, picks, include, d);
    }
    nextStart_ = pool.end(s, off + nboot - 1);
    pool.chain().seedsAfter(nextStart_, c_.rs.SEED1, c_.rs.SEED2);
  } catch (const Termination& t) {
    d.stopped = t;
  } catch (...) {
    d.failed = std::current_exception();
  }
  offset_[b] = off;
  d.offset = off;
  pool.publishRange(s, off, off + d.drawn, SAMSIZ);
}

// The samples split aside, 0..count-1, into slots off.. of step s.
void UrandDraws::place(int s, int off, int count) {
  BootPool& pool = *pool_;
  const int words = pool.words();
  for (int j = 0; j < count; ++j) {
    std::copy_n(side_.data() + static_cast<std::size_t>(j) * words, words, pool.bits(s, off + j));
    pool.end(s, off + j) = sideEnds_[static_cast<std::size_t>(j)];
  }
}

// Samples d.drawn..nboot-1 of step s split here from the cursor into slots off + j.
void UrandDraws::splitOn(int s, int off, int picks, bool include, StepDraw& d) {
  BootPool& pool = *pool_;
  while (d.drawn < c_.rs.NBOOT) {
    const bool ok = splitSample(cursor_, c_.set.NPTS, picks, include, pool.bits(s, off + d.drawn));
    pool.end(s, off + d.drawn) = cursor_.pos;
    if (!ok) ranAway(cursor_.pos);
    ++d.drawn;
  }
}

}  // namespace rb
