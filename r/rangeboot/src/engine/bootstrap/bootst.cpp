#include "bootstrap/bootst.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <numeric>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "bootstrap/degenerate.hpp"
#include "bootstrap/engine.hpp"
#include "bootstrap/sizes.hpp"
#include "bootstrap/start.hpp"
#include "parallel/chain.hpp"
#include "parallel/pool.hpp"
#include "parallel/threads.hpp"
#include "random/drawfast.hpp"
#include "random/wide.hpp"
#include "run/records.hpp"
#include "run/sink.hpp"
#include "run/term.hpp"

namespace rb {

namespace {

// ACCUM from the gathered points on: the count check, the polygon and its fatal codes.
// Returns the code, 0 or 1; AREA is written when it is 0.
int polygonOf(RecordSink& con, int n, int SAMSIZ, MatView PTS, MatView WORK, decltype(&POLY) poly,
              double& AREA) {
  if (n != SAMSIZ) {
    ABTERM(con, freeFormat({"PROGRAMMING ERROR DETECTED IN SUBROUTINE ACCUM: ", "S =", n,
                            ", SAMSIZ =", SAMSIZ}));
  }
  int IERR = 0;
  PolyMsg MSG;
  MSG.fill(' ');
  poly(con, SAMSIZ, PTS, WORK, AREA, IERR, MSG);
  if (IERR > 1) {
    auto reason = freeFormat({"ERROR ", IERR, " DETECTED IN SUBROUTINE POLY:"});
    // The message's trailing blanks would only spill into an empty continuation line.
    for (auto& r : freeFormat({trimRight(std::string_view(MSG.data(), MSG.size()))}))
      reason.push_back(std::move(r));
    ABTERM(con, std::move(reason));
  }
  return IERR;
}

}  // namespace

int ACCUM(RecordSink& con, int NPTS, int SAMSIZ, std::span<const bool> flags, const double* XY,
          double& area, MatView PTS, double& sum, double& sumsq, MatView WORK,
          decltype(&POLY) poly) {
  int n = 0;
  for (int i = 1; i <= NPTS; ++i) {
    if (!flags[static_cast<std::size_t>(i - 1)]) continue;
    ++n;
    PTS(n, 1) = XY[2 * (i - 1)];
    PTS(n, 2) = XY[2 * (i - 1) + 1];
  }
  double AREA = 0.0;
  const int IERR = polygonOf(con, n, SAMSIZ, PTS, WORK, poly, AREA);
  if (IERR == 0) {
    sum += AREA;
    sumsq += AREA * AREA;
    area = AREA;
  }
  return IERR;
}

namespace {

constexpr int kMaxPolyFailures = 1000;  // per sample size, over all its samples

// A set whose polygons keep failing: the console records that say so. It ends the set,
// not the run.
struct SetFailure {
  std::vector<std::string> message;
};

// +0 and -0 compare equal but are not the same value.
bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// What one set's bootstrap works with: the set, the settings, the arrays lent by the driver
// and the receiver of the results.
struct Boot {
  SetReceiver& rcv;
  const LOCSET& set;
  RUNSET& rs;
  Workspace& w;
  const BootHooks& hooks;
  GatherPlan plan{};
  std::vector<int> sizes{};  // the set's sample sizes, rising
  int dups = -1;
  decltype(&POLY) poly = nullptr;  // the polygon routine for the plan's gathers
  // The seeds after each draw of the pool's stretch, per bank, when drawn by stand-in
  // routines.
  std::vector<std::pair<std::int16_t, std::int16_t>> seeds{};
  // With the real draw routines the draws of the pool's stretch come from the stream of
  // candidates (chain); the pool keeps the candidates used up after each draw. The first
  // size of the stretch is split here one sample at a time; the others are split ahead on
  // the pool's threads and checked here (stitch).
  bool chained = false;
  ChainCursor cursor{};
  long long stretch = 0;               // the pool's stretch begins at this step of the set
  long long nextStart = 0;             // where the next size to be drawn begins in the stream
  std::vector<double> stepDeviates{};  // the deviates each size of the stretch takes, about
  std::vector<std::uint64_t> side{};   // samples split here before they meet the split ahead
  std::vector<long long> sideEnds{};
  Workspace::SplitRoom room{};  // the workspace's, made consistent
  // A set above URANDPTS locations drawn by the real draw routines takes its draws from
  // the wide generator (random/wide.hpp), seeded from the run's seeds at the set's start;
  // gens holds it after each draw of the pool's stretch, per bank.
  bool wide = false;
  WideGen gen{};
  std::vector<WideGen> gens{};
  // The slot of each bank's step where its sample 0 lies.
  std::array<int, BANKS> offset{};

  MatView pts() const { return MatView{w.PTS.data(), static_cast<int>(w.PTS.size() / 2)}; }
  MatView work() const { return MatView{w.WORK.data(), static_cast<int>(w.WORK.size() / NCWORK)}; }
  std::span<bool> flags() { return std::span<bool>(w.flags.data(), w.flags.size()); }

  RecordSink& con() { return rcv.console(); }
  void announce(int SAMSIZ) { rcv.announce(set, SAMSIZ); }

  // Drawing is sequential by nature: every draw continues the one random sequence of the
  // run. It only sets the inclusion flags.
  void draw(RecordSink& con, int SAMSIZ, bool include, std::span<bool> flags) {
    if (wide)
      drawWide(gen, set.NPTS, SAMSIZ, flags, include);
    else if (include ? hooks.drawin == &DRAWIN : hooks.drawex == &DRAWEX)
      drawSample(con, rs.SEED1, rs.SEED2, set.NPTS, SAMSIZ, flags, include);
    else if (include)
      hooks.drawin(con, rs.SEED1, rs.SEED2, set.NPTS, SAMSIZ, flags);
    else
      hooks.drawex(con, rs.SEED1, rs.SEED2, set.NPTS, SAMSIZ, flags);
  }

  // The gather order. The polygon routine wants its points in the point sort's order,
  // and its area depends on the set of points alone, so handing them over in that order
  // spares it the sort. That holds when no two locations compare equal without being
  // the very same values (+0 and -0) and none is NaN; a stand-in polygon routine, or such
  // a set, gets the locations in their own order. dups counts the locations that repeat
  // an earlier one, or is -1 when unknown.
  void makePlan() {
    const int n = set.NPTS;
    plan.resize(n);
    auto xOf = [&](int i) { return set.XY[static_cast<std::size_t>(2 * i)]; };
    auto yOf = [&](int i) { return set.XY[static_cast<std::size_t>(2 * i + 1)]; };
    int* order = plan.order.data();
    std::iota(order, order + n, 0);
    bool numbers = true;  // no NaN
    for (int i = 0; i < n && numbers; ++i) numbers = !std::isnan(xOf(i)) && !std::isnan(yOf(i));
    bool ordered = hooks.poly == &POLY && numbers;
    dups = -1;
    if (ordered) {
      std::sort(order, order + n, [&](int a, int b) {
        return xOf(a) < xOf(b) || (xOf(a) == xOf(b) && yOf(a) < yOf(b));
      });
      dups = 0;
      for (int r = 1; r < n && ordered; ++r) {
        const int a = order[r - 1], b = order[r];
        if (xOf(a) < xOf(b) || (xOf(a) == xOf(b) && yOf(a) < yOf(b))) continue;
        ordered = sameBits(xOf(a), xOf(b)) && sameBits(yOf(a), yOf(b));
        ++dups;
      }
      if (!ordered) {
        std::iota(order, order + n, 0);
        dups = -1;
      }
    }
    // In plan order every gather is in the point sort's own order, repeats being the very
    // same values: the monotone chains take that order as given. Locations equal without
    // being the same values (+0 and -0) go to the chains with the point sort first; a set
    // with a NaN, and a stand-in routine, get the routine the hooks name.
    poly = dups >= 0                        ? &polyChainPresorted
           : hooks.poly == &POLY && numbers ? &polyChain
                                            : hooks.poly;
    for (int r = 0; r < n; ++r) {
      plan.rank[static_cast<std::size_t>(order[r])] = r;
      plan.x[static_cast<std::size_t>(r)] = xOf(order[r]);
      plan.y[static_cast<std::size_t>(r)] = yOf(order[r]);
    }
  }

  // The area of the subsample flagged in w.flags. Not summed here.
  int evaluate(int SAMSIZ, double& AREA) {
    const int n = plan.gather(w.flags.data(), pts().col(1), pts().col(2));
    return polygonOf(con(), n, SAMSIZ, pts(), work(), poly, AREA);
  }

  void progress(int j) {
    if (j % 100 == 0) rcv.samplesDrawn(set, j);
  }

  // Samples j0..NBOOT one after another. A degenerate subsample (code 1) is drawn again
  // for the same j and leaves no trace in the sums or the areas. With `drawn`, w.flags
  // already holds sample j0.
  void sequential(int SAMSIZ, bool include, int j0, double& sum, double& sumsq, bool drawn) {
    int failures = 0;
    for (int j = j0; j <= rs.NBOOT;) {
      if (!drawn) draw(con(), SAMSIZ, include, flags());
      drawn = false;
      double AREA = 0.0;
      if (evaluate(SAMSIZ, AREA) == 0) {
        sum += AREA;
        sumsq += AREA * AREA;
        w.areas[static_cast<std::size_t>(j - 1)] = AREA;
        progress(j);
        ++j;
        continue;
      }
      if (++failures > kMaxPolyFailures)
        throw SetFailure{freeFormat({"SUBROUTINE POLY LOOPING ON ERROR 1"})};
    }
  }

  // A subsample of four or more distinct locations always has a polygon (code 1 needs
  // exactly three), so no sample of such a size is ever drawn again and its samples can be
  // drawn ahead and evaluated in any order. Three distinct locations fail only when they
  // are in a line, which scattered locations hardly ever are: such a size is drawn ahead
  // too, and should a sample fail, the stream goes back to one at a time from that very
  // sample (see streamSteps). The sizes rise, so once a size splits every later one does.
  bool splits(int SAMSIZ) const { return w.pool && dups >= 0 && SAMSIZ - dups >= 3; }

  int sizeOf(long long step) const { return sizes[static_cast<std::size_t>(step)]; }

  // One sample size drawn one at a time, from its announcement to its statistics.
  void sequentialStep(long long step, int& k) {
    const int SAMSIZ = sizeOf(step);
    ++k;
    announce(SAMSIZ);
    double sum = 0.0, sumsq = 0.0;
    sequential(SAMSIZ, SAMSIZ <= set.NPTS / 2, 1, sum, sumsq, false);
    statistics(SAMSIZ, k, sum, sumsq);
  }

  void statistics(int SAMSIZ, int k, double sum, double sumsq) {
    const StepResult r = STATLN(
        rs.NBOOT, SAMSIZ, std::span<double>(w.areas).first(static_cast<std::size_t>(rs.NBOOT)), sum,
        sumsq, w.X[static_cast<std::size_t>(k - 1)], w.Y[static_cast<std::size_t>(k - 1)], rs.CRIT,
        false);
    rcv.sampleSize(set, r);
  }

  struct StepDraw {
    int drawn = 0;
    std::optional<Termination> stopped;
    std::exception_ptr failed;
  };

  // The random sequence back to where sample j of step s of the pool's stretch left it.
  void restoreAfter(int s, int j) {
    BootPool& pool = *w.pool;
    const int b = s % pool.banks();
    const std::size_t at = static_cast<std::size_t>(b) * MAXBOOT + static_cast<std::size_t>(j);
    if (wide) {
      gen = gens[at];
    } else if (chained) {
      pool.chain().seedsAfter(pool.end(s, offset[static_cast<std::size_t>(b)] + j), rs.SEED1,
                              rs.SEED2);
    } else {
      rs.SEED1 = seeds[at].first;
      rs.SEED2 = seeds[at].second;
    }
  }

  // Sizes whose splits are posted ahead of the one being taken, at most, and sizes
  // published ahead of it: the splits have the time of the sizes between to be made.
  static constexpr int kDrawAhead = 4;
  // Threads from which the sizes of a chained stretch are split ahead (measured: below it,
  // a set of 500 locations is drawn faster by this thread alone from candidates made ahead,
  // above it split ahead; sets of 50 gain from splitting ahead at 8 threads already).
  static constexpr int kAheadThreads = 8;

  // All samples of step s of the pool's stretch, drawn here one at a time, onto its private
  // console. A draw that ends the run ends the step's drawing there.
  void drawStep(int s, int SAMSIZ, StepDraw& d) {
    BootPool& pool = *w.pool;
    const bool include = SAMSIZ <= set.NPTS / 2;
    const std::size_t bank =
        static_cast<std::size_t>(s % pool.banks()) * static_cast<std::size_t>(MAXBOOT);
    d = StepDraw{};
    offset[static_cast<std::size_t>(s % pool.banks())] = 0;
    pool.startStep(s);
    try {
      if (chained) {
        const int picks = include ? SAMSIZ : set.NPTS - SAMSIZ;
        cursor.seek(nextStart);
        while (d.drawn < rs.NBOOT) {
          pool.prefetch(s, d.drawn + 8);
          const bool ok = splitSample(cursor, set.NPTS, picks, include, pool.bits(s, d.drawn));
          pool.end(s, d.drawn) = cursor.pos;
          if (!ok) ranAway(cursor.pos);
          pool.publish(s, ++d.drawn);
        }
        nextStart = cursor.pos;
        pool.chain().seedsAfter(nextStart, rs.SEED1, rs.SEED2);
      } else if (wide) {
        // Into the packed flags directly: a large set's flags are many words.
        while (d.drawn < rs.NBOOT) {
          drawWideBits(gen, set.NPTS, SAMSIZ, include, plan.rank.data(), pool.bits(s, d.drawn));
          gens[bank + static_cast<std::size_t>(d.drawn)] = gen;
          pool.publish(s, ++d.drawn);
        }
      } else {
        while (d.drawn < rs.NBOOT) {
          draw(pool.drawConsole(), SAMSIZ, include, flags());
          pool.store(s, d.drawn, w.flags.data(), set.NPTS);
          seeds[bank + static_cast<std::size_t>(d.drawn)] = {rs.SEED1, rs.SEED2};
          pool.publish(s, ++d.drawn);
        }
      }
    } catch (const Termination& t) {
      d.stopped = t;
    } catch (...) {
      d.failed = std::current_exception();
    }
    if (d.stopped || d.failed) pool.stopAt(s, d.drawn);
  }

  // A draw ran away: the seeds after the deviate that went over the limit, as the draw
  // leaves them, and the draw's message.
  [[noreturn]] void ranAway(long long pos) {
    w.pool->chain().seedsAfter(pos, rs.SEED1, rs.SEED2);
    ABTERM(w.pool->drawConsole(), freeFormat({"EXCESS LOOPING WHILE DRAWING SAMPLE"}));
  }

  // Step s of a chained stretch from its split ahead: the true split from nextStart on,
  // made here until it meets the split ahead at a sample boundary (from there on the two
  // are the same, the picks being the same), then the split ahead's samples. The samples
  // made here go into the slots before those they meet, so that the step's samples lie in
  // one run of slots from offset[bank] on. Should the two not meet in time, or the split
  // ahead fall short, the rest of the step is split here.
  void stitchStep(int s, int SAMSIZ, StepDraw& d) {
    BootPool& pool = *w.pool;
    const bool include = SAMSIZ <= set.NPTS / 2;
    const int picks = include ? SAMSIZ : set.NPTS - SAMSIZ;
    const int nboot = rs.NBOOT;
    const int words = pool.words();
    const int front = pool.layout().front;
    const int sideRoom = room.side;
    const auto b = static_cast<std::size_t>(s % pool.banks());
    d = StepDraw{};
    const BootPool::Split ahead = pool.awaitSplit(s, nextStart, pts(), work());
    pool.startStep(s);
    // Where split-ahead sample i starts: i <= ahead.made.
    auto startOf = [&](int i) { return i == 0 ? ahead.start : pool.end(s, front + i - 1); };
    int off = -1;   // slot of sample 0
    int given = 0;  // samples taken from the split ahead
    try {
      int i = 0, j = 0;
      long long p = nextStart;
      cursor.seek(p);
      bool met = false;
      while (j < nboot && j < sideRoom) {
        while (i <= ahead.made && startOf(i) < p) ++i;
        if (i <= ahead.made && startOf(i) == p) {
          met = true;
          break;
        }
        const bool ok = splitSample(cursor, set.NPTS, picks, include,
                                    side.data() + static_cast<std::size_t>(j) * words);
        sideEnds[static_cast<std::size_t>(j)] = cursor.pos;
        if (!ok) {
          off = front;
          place(s, off, j + 1);
          d.drawn = j;
          ranAway(cursor.pos);
        }
        p = cursor.pos;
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
            cursor.seek(d.drawn > 0 ? pool.end(s, off + d.drawn - 1) : nextStart);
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
      nextStart = pool.end(s, off + nboot - 1);
      pool.chain().seedsAfter(nextStart, rs.SEED1, rs.SEED2);
    } catch (const Termination& t) {
      d.stopped = t;
    } catch (...) {
      d.failed = std::current_exception();
    }
    offset[b] = off;
    pool.publishRange(s, off, off + d.drawn, SAMSIZ);
  }

  // The samples split aside, 0..count-1, into slots off.. of step s.
  void place(int s, int off, int count) {
    BootPool& pool = *w.pool;
    const int words = pool.words();
    for (int j = 0; j < count; ++j) {
      std::copy_n(side.data() + static_cast<std::size_t>(j) * words, words, pool.bits(s, off + j));
      pool.end(s, off + j) = sideEnds[static_cast<std::size_t>(j)];
    }
  }

  // Samples d.drawn..nboot-1 of step s split here from the cursor into slots off + j.
  void splitOn(int s, int off, int picks, bool include, StepDraw& d) {
    BootPool& pool = *w.pool;
    while (d.drawn < rs.NBOOT) {
      const bool ok = splitSample(cursor, set.NPTS, picks, include, pool.bits(s, off + d.drawn));
      pool.end(s, off + d.drawn) = cursor.pos;
      if (!ok) ranAway(cursor.pos);
      ++d.drawn;
    }
  }

  // Whether step t of a chained stretch is split ahead: all but the first, which begins
  // where the stretch does, and but a size that picks nothing (all its samples end where
  // they start).
  bool splitsAhead(int t) const { return t > 0 && picksOf(t) > 0; }

  // Locations a draw of step t of the stretch marks: the sample, or those left out.
  int picksOf(int t) const {
    const int SAMSIZ = sizeOf(stretch + t);
    return SAMSIZ <= set.NPTS / 2 ? SAMSIZ : set.NPTS - SAMSIZ;
  }

  // Split ahead of step t of a chained stretch, from where it would start if the sizes not
  // yet drawn took their average of deviates.
  void postSplit(int t, int drawnTo) {
    long long guess = nextStart;
    for (int u = drawnTo; u < t; ++u)
      guess += std::llround(stepDeviates[static_cast<std::size_t>(u)]);
    w.pool->postSplit(t, picksOf(t), sizeOf(stretch + t) <= set.NPTS / 2, guess);
  }

  // Steps first..steps-1 through the pool, each drawn while those before are evaluated.
  // What reaches the console, the files and the seeds is what one sample at a time would
  // give: a step's draws are made ahead only onto the private console, and its
  // announcement and progress lines come after the statistics of the step before. Returns
  // the step to go on from one at a time, or steps when all are done.
  long long streamSteps(long long first, long long steps, int& k) {
    BootPool& pool = *w.pool;
    const int nsteps = static_cast<int>(steps - first);
    stretch = first;
    chained = hooks.drawin == &DRAWIN && hooks.drawex == &DRAWEX && !wide;
    // Splits ahead from guessed starts cost a second split of each size up to where the
    // true split meets the guess. With few threads the processors are worth more on the
    // polygons: this thread splits every size itself, and the threads make its candidates.
    const bool ahead = chained && pool.threads() >= kAheadThreads;
    // The samples split aside fit before the split ahead, a guessed split's extra ones
    // after it.
    room.front = std::max(w.split.front, 0);
    room.side = std::clamp(w.split.side, 0, room.front);
    room.back = std::max(w.split.back, 0);
    room.extra = std::clamp(w.split.extra, 0, room.back);
    const BankLayout layout = ahead ? BankLayout{BANKS, room.front, room.back, room.extra, true}
                                    : BankLayout{kDrawAhead, 0, 0, 0};
    if (wide) gens.resize(static_cast<std::size_t>(layout.banks) * MAXBOOT);
    if (!chained && !wide) seeds.resize(static_cast<std::size_t>(layout.banks) * MAXBOOT);
    pool.open(plan, poly, rs.NBOOT,
              std::span<const int>(sizes).subspan(static_cast<std::size_t>(first)), layout, chained,
              rs.SEED1, rs.SEED2);
    const int banks = pool.banks();
    cursor.chain = &pool.chain();
    cursor.ring = chained && !ahead && pool.threads() > 1 ? &pool.feedRing() : nullptr;
    nextStart = 0;
    if (ahead) {
      stepDeviates.resize(static_cast<std::size_t>(nsteps));
      for (int u = 0; u < nsteps; ++u)
        stepDeviates[static_cast<std::size_t>(u)] =
            rs.NBOOT * expectedDeviates(set.NPTS, picksOf(u));
      side.resize(static_cast<std::size_t>(room.side) * static_cast<std::size_t>(pool.words()));
      sideEnds.resize(static_cast<std::size_t>(room.side));
    }
    struct Closer {
      BootPool& p;
      ~Closer() { p.close(); }
    } closer{pool};
    std::array<StepDraw, BANKS> d;
    int drawnTo = 0;     // steps drawn
    int posted = 1;      // steps whose splits are posted (the first is drawn here)
    bool ended = false;  // a draw ended the run
    announce(sizeOf(first));
    for (int st = 0; st < nsteps; ++st) {
      StepDraw& cur = d[static_cast<std::size_t>(st % banks)];
      const int SAMSIZ = sizeOf(first + st);
      // The banks of steps st..st + banks - 1 are free: splits ahead for those not posted.
      while (ahead && !ended && posted < nsteps && posted < st + banks) {
        if (splitsAhead(posted)) postSplit(posted, drawnTo);
        ++posted;
      }
      while (!ended && drawnTo < nsteps && drawnTo < st + kDrawAhead) {
        StepDraw& next = d[static_cast<std::size_t>(drawnTo % banks)];
        if (ahead && splitsAhead(drawnTo))
          stitchStep(drawnTo, sizeOf(first + drawnTo), next);
        else
          drawStep(drawnTo, sizeOf(first + drawnTo), next);
        ++drawnTo;
        ended = next.stopped || next.failed;
        if (ahead && !ended && drawnTo < posted) pool.knownStart(drawnTo, nextStart);
      }
      pool.wait(st, cur.drawn, pts(), work());
      if (cur.failed) std::rethrow_exception(cur.failed);
      const int off = offset[static_cast<std::size_t>(st % banks)];
      ++k;
      double sum = 0.0, sumsq = 0.0;
      for (int j = 0; j < cur.drawn; ++j) {
        if (pool.code(st, off + j) != 0) {
          // Not expected at these sizes; should it happen, the run goes on exactly as if
          // drawn one by one: the draws made ahead are forgotten, the seeds go back to
          // those after this draw, and the step goes on from its flags.
          pool.close();
          pool.drawConsole().clear();
          restoreAfter(st, j);
          pool.load(st, off + j, w.flags.data(), set.NPTS);
          sequential(SAMSIZ, SAMSIZ <= set.NPTS / 2, j + 1, sum, sumsq, true);
          statistics(SAMSIZ, k, sum, sumsq);
          rcv.checkpoint();
          return first + st + 1;
        }
        const double AREA = pool.area(st, off + j);
        sum += AREA;
        sumsq += AREA * AREA;
        w.areas[static_cast<std::size_t>(j)] = AREA;
        progress(j + 1);
      }
      if (cur.stopped) {
        // A draw ended the run: its message follows the progress lines of the samples
        // before it, as it would have one sample at a time.
        pool.drawConsole().replay(con());
        pool.drawConsole().clear();
        throw *cur.stopped;
      }
      try {
        statistics(SAMSIZ, k, sum, sumsq);
        rcv.checkpoint();
      } catch (...) {
        // The later steps' draws never happened.
        restoreAfter(st, rs.NBOOT - 1);
        throw;
      }
      if (st + 1 < nsteps) announce(sizeOf(first + st + 1));
    }
    return steps;
  }

  void fit(int k) {
    if (rs.USERST) {
      w.P[0] = rs.START[0];
      w.P[1] = rs.START[1];
    } else if (!startValues(std::span<const double>(w.X.data(), static_cast<std::size_t>(k)),
                            std::span<const double>(w.Y.data(), static_cast<std::size_t>(k)),
                            w.P[0], w.P[1])) {
      rcv.fitSkipped(set, NOTE_NO_START);
      return;
    }
    FitResult f;
    const auto nobs = static_cast<std::size_t>(k);
    hooks.nlreg(con(), rcv.messages(), f.IER, 2, k, static_cast<int>(w.WORK.size()), rs.MAXIT, w.HW,
                std::span<double>(w.DER).first(2 * nobs), 0.0, 0.0, 0.0, w.P,
                std::span<const double>(w.X).first(nobs), std::span<const double>(w.Y).first(nobs),
                std::span<double>(w.YHAT).first(nobs), w.WORK, &f.iterations);
    if (f.IER == 2) {
      rcv.fitSkipped(set, NOTE_ZERO_COLUMN);
      return;
    }
    f.A = w.P[0];
    f.B = w.P[1];
    f.HW1 = w.HW[0];
    f.HW2 = w.HW[1];
    f.MAXIT = rs.MAXIT;
    // ln 20 / B: the n at which A (1 - exp(-B n)) reaches 0.95 A. Only a positive B gives
    // the curve an asymptote (a NaN B fails the test too).
    if (f.B > 0.0) {
      f.n95 = -std::log(0.05) / f.B;
      f.area95 = 0.95 * f.A;
    }
    rcv.fit(set, f);
  }

  [[noreturn]] void refuse(std::string_view what, long long value, std::string_view limit,
                           long long cap) {
    auto reason = freeFormat({what, value});
    for (auto& r : freeFormat({limit, cap})) reason.push_back(std::move(r));
    ABTERM(con(), std::move(reason));
  }

  void run() {
    const int NPTS = set.NPTS;
    if (NPTS < 1 || NPTS > MAXPTS || set.XY.size() < 2 * static_cast<std::size_t>(NPTS))
      refuse("INVALID NUMBER OF POINTS:", NPTS, "THE NUMBER MUST BE FROM 1 TO", MAXPTS);
    const int bootCap = static_cast<int>(w.areas.size());
    if (rs.NBOOT < 1 || rs.NBOOT > bootCap)
      refuse("INVALID NUMBER OF BOOTSTRAP SAMPLES:", rs.NBOOT, "THE NUMBER MUST BE FROM 1 TO",
             bootCap);
    if (rs.SIZES.kind == SizeSchedule::Kind::Step && rs.INCR < 1)
      refuse("INVALID INCREMENT OF SAMPLE SIZE:", rs.INCR, "THE INCREMENT MUST BE AT LEAST", 1);
    sizes = sampleSizes(rs, NPTS);
    const auto steps = static_cast<long long>(sizes.size());
    w.fit(NPTS, static_cast<int>(steps));

    makePlan();
    // The seeds go on from the wide generator as the set leaves it, however the set ends
    // (a set that fails ends there, and the next one draws on).
    wide = NPTS > URANDPTS && hooks.drawin == &DRAWIN && hooks.drawex == &DRAWEX;
    if (wide) gen = wideSeed(rs.SEED1, rs.SEED2);
    struct SeedsOnward {
      Boot& b;
      ~SeedsOnward() {
        if (b.wide) wideSeedsAfter(b.gen, b.rs.SEED1, b.rs.SEED2);
      }
    } onward{*this};
    const int threads = w.threads > 0 ? w.threads : defaultThreads();
    if (dups >= 0 && (!w.pool || w.pool->threads() != threads))
      w.pool = std::make_shared<BootPool>(threads);

    int k = 0;
    for (long long i = 0; i < steps;) {
      if (splits(sizeOf(i))) {
        i = streamSteps(i, steps, k);
      } else {
        sequentialStep(i, k);
        ++i;
        rcv.checkpoint();
      }
    }

    // All locations once.
    announce(NPTS);
    std::fill_n(w.flags.begin(), NPTS, true);
    double sum = 0.0, sumsq = 0.0;
    double AREA = 0.0;
    const bool haveArea = evaluate(NPTS, AREA) == 0;
    if (haveArea) {
      sum += AREA;
      sumsq += AREA * AREA;
      w.areas[0] = AREA;
    }
    if (haveArea) {
      ++k;
      rcv.sampleSize(set, STATLN(1, NPTS, std::span<double>(w.areas).first(1), sum, sumsq,
                                 w.X[static_cast<std::size_t>(k - 1)],
                                 w.Y[static_cast<std::size_t>(k - 1)], rs.CRIT));
    }

    // A failed all-locations polygon gives no area to fit from; fewer than three points
    // leave the two-parameter fit no degrees of freedom. Sizes chosen by --sizes that give
    // only two drawn sizes leave it one: a curve through them and the area of all locations
    // "converges" with an interval that says nothing.
    const bool chosen = rs.SIZES.kind != SizeSchedule::Kind::Step;
    if (!haveArea) {
      rcv.fitSkipped(set, NOTE_NO_AREA);
    } else if (AREA > 0.0 && onOneLine(set, AREA)) {
      rcv.fitSkipped(set, NOTE_ON_A_LINE);
    } else if (k < 3 || (chosen && k < 4)) {
      rcv.fitSkipped(set, NOTE_FEW_SIZES);
    } else {
      fit(k);
    }
  }
};

}  // namespace

void BOOTST(const LOCSET& set, RUNSET& rs, Workspace& w, SetReceiver& rcv, const BootHooks& hooks) {
  rcv.beginSet(set);
  try {
    Boot{rcv, set, rs, w, hooks}.run();
  } catch (const SetFailure& f) {
    rcv.setFailed(set, f.message);
  }
  rcv.endSet(set);
}

}  // namespace rb
