// The per-set order of the bootstrap: the sample sizes in rising order, each drawn by the
// drawing strategy the set chooses once (draws.hpp), one sample at a time here or a stretch
// of sizes through the pool, its areas summed in drawing order; then the step of all
// locations and the fit. What it guarantees: the receiver's calls come in the order
// engine.hpp gives, the sums are the areas added in drawing order whatever the thread count,
// and a size that meets a sample without a polygon goes on one at a time from that very
// sample, as if nothing had been drawn ahead.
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
#include "bootstrap/drawn.hpp"
#include "bootstrap/draws.hpp"
#include "bootstrap/engine.hpp"
#include "bootstrap/plan.hpp"
#include "bootstrap/sizes.hpp"
#include "bootstrap/start.hpp"
#include "console/records.hpp"
#include "console/sink.hpp"
#include "console/term.hpp"
#include "parallel/pool.hpp"
#include "parallel/threads.hpp"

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

// Sets of at least this many locations have their polygon of all locations made on a pool
// thread while the sample sizes are drawn: some ten nanoseconds a location, which past a
// few thousand locations outweighs waking a thread for it.
constexpr int kAllAheadMin = 4096;

// The polygon of all locations of a plan, away from the console: a result other than a
// polygon (code 1, a fatal code, or a routine that stopped) is made again where the set
// reaches it, on the set's console.
struct AllLocations final : BootPool::Job {
  const GatherPlan* plan = nullptr;
  decltype(&POLY) poly = nullptr;
  double AREA = 0.0;
  int IERR = BootPool::REPLAY;

  void run(MatView PTS, MatView WORK) override {
    // Every location flagged: the gather is the plan's own order.
    const int n = plan->n;
    std::copy_n(plan->x.data(), n, PTS.col(1));
    std::copy_n(plan->y.data(), n, PTS.col(2));
    NullSink quiet;
    PolyMsg MSG;
    MSG.fill(' ');
    int code = BootPool::REPLAY;
    double area = 0.0;
    try {
      poly(quiet, n, PTS, WORK, area, code, MSG);
    } catch (...) {
      code = BootPool::REPLAY;
    }
    AREA = area;
    IERR = code;
  }
};

// A set whose polygons keep failing: the console records that say so. It ends the set,
// not the run.
struct SetFailure {
  std::vector<std::string> message;
};

// What one set's bootstrap works with: the set, the settings, the arrays lent by the driver
// and the receiver of the results.
struct Boot {
  SetReceiver& rcv;
  const LOCSET& set;
  RUNSET& rs;
  Workspace& w;
  const BootHooks& hooks;
  const DrawnSet* drawn = nullptr;  // the samples drawn ahead, if they were
  GatherPlan plan{};
  std::vector<int> sizes{};  // the set's sample sizes, rising
  int dups = -1;
  decltype(&POLY) poly = nullptr;  // the polygon routine for the plan's gathers
  SampleDraws* draws = nullptr;    // how the set's samples are drawn, chosen once in run()

  MatView pts() const { return MatView{w.PTS.data(), static_cast<int>(w.PTS.size() / 2)}; }
  MatView work() const { return MatView{w.WORK.data(), static_cast<int>(w.WORK.size() / NCWORK)}; }
  std::span<bool> flags() { return std::span<bool>(w.flags.data(), w.flags.size()); }

  RecordSink& con() { return rcv.console(); }
  void announce(int SAMSIZ) { rcv.announce(set, SAMSIZ); }

  void makePlan() { dups = makeGatherPlan(set, hooks.poly, plan, poly); }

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
  void sequential(int SAMSIZ, int j0, double& sum, double& sumsq, bool drawn) {
    int failures = 0;
    for (int j = j0; j <= rs.NBOOT;) {
      if (!drawn) draws->draw(con(), SAMSIZ, j, flags());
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
    sequential(SAMSIZ, 1, sum, sumsq, false);
    statistics(SAMSIZ, k, sum, sumsq);
  }

  void statistics(int SAMSIZ, int k, double sum, double sumsq) {
    const StepResult r = STATLN(
        rs.NBOOT, SAMSIZ, std::span<double>(w.areas).first(static_cast<std::size_t>(rs.NBOOT)), sum,
        sumsq, w.X[static_cast<std::size_t>(k - 1)], w.Y[static_cast<std::size_t>(k - 1)], rs.CRIT,
        false);
    rcv.sampleSize(set, r);
  }

  // Steps first..steps-1 through the pool, each drawn while those before are evaluated.
  // What reaches the console, the files and the seeds is what one sample at a time would
  // give: a step's draws are made ahead only onto the private console, and its
  // announcement and progress lines come after the statistics of the step before. Returns
  // the step to go on from one at a time, or steps when all are done.
  long long streamSteps(long long first, long long steps, int& k) {
    BootPool& pool = *w.pool;
    const int nsteps = static_cast<int>(steps - first);
    draws->openStretch(pool, first, steps);
    const int banks = pool.banks();
    struct Closer {
      BootPool& p;
      ~Closer() { p.close(); }
    } closer{pool};
    std::array<StepDraw, BANKS> d;
    int drawnTo = 0;     // steps drawn
    bool ended = false;  // a draw ended the run
    announce(sizeOf(first));
    for (int st = 0; st < nsteps; ++st) {
      StepDraw& cur = d[static_cast<std::size_t>(st % banks)];
      const int SAMSIZ = sizeOf(first + st);
      if (!ended) draws->postAhead(st, drawnTo);
      while (!ended && drawnTo < nsteps && drawnTo < st + kDrawAhead) {
        StepDraw& next = d[static_cast<std::size_t>(drawnTo % banks)];
        draws->drawStep(drawnTo, next);
        ++drawnTo;
        ended = next.stopped || next.failed;
        if (!ended) draws->stepDrawn(drawnTo);
      }
      pool.wait(st, cur.drawn, pts(), work());
      if (cur.failed) std::rethrow_exception(cur.failed);
      const int off = cur.offset;
      ++k;
      double sum = 0.0, sumsq = 0.0;
      for (int j = 0; j < cur.drawn; ++j) {
        if (pool.code(st, off + j) != 0) {
          // Not expected at these sizes; should it happen, the run goes on exactly as if
          // drawn one by one: the draws made ahead are forgotten, the seeds go back to
          // those after this draw, and the step goes on from its flags (or from the
          // sample drawn again, when the strategy draws it so).
          pool.close();
          pool.drawConsole().clear();
          const bool kept = draws->restoreAfter(st, j);
          if (kept) pool.load(st, off + j, w.flags.data(), set.NPTS);
          sequential(SAMSIZ, j + 1, sum, sumsq, kept);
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
        draws->restoreAfter(st, rs.NBOOT - 1);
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
    const DrawContext ctx{set, rs, w, hooks, plan, sizes, poly};
    // Sets above URANDPTS locations are drawn by per-sample streams of the 64-bit generator
    // (URAND cannot reach all their locations evenly), smaller ones too when the run asks;
    // stand-in draw routines draw every set.
    const std::unique_ptr<SampleDraws> chosen = drawn ? drawnDraws(ctx, *drawn)
                                                : drawnByStreams(set, rs, hooks) ? streamDraws(ctx)
                                                                                 : urandDraws(ctx);
    draws = chosen.get();
    // The seeds the next set draws from, however this one ends (a set that fails ends
    // there, and the next one draws on).
    struct HandOn {
      SampleDraws& d;
      ~HandOn() { d.handOn(); }
    } onward{*chosen};
    const int threads = w.threads > 0 ? w.threads : defaultThreads();
    if (dups >= 0 && (!w.pool || w.pool->threads() != threads))
      w.pool = std::make_shared<BootPool>(threads);

    // The polygon of all locations depends on the plan alone: made beside the sizes on a
    // large set, and waited for (or dropped, should the set end otherwise) before the plan
    // goes.
    AllLocations all;
    struct AllAwaited {
      BootPool* pool = nullptr;
      ~AllAwaited() {
        if (pool != nullptr) pool->awaitJob(MatView{nullptr, 0}, MatView{nullptr, 0});
      }
    } allAwaited;
    if (w.pool && poly == &polyChainPresorted && NPTS >= kAllAheadMin) {
      all.rows = NPTS;
      all.plan = &plan;
      all.poly = poly;
      w.pool->postJob(all);
      allAwaited.pool = w.pool.get();
    }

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
    if (allAwaited.pool != nullptr) {
      allAwaited.pool->awaitJob(pts(), work());
      allAwaited.pool = nullptr;
    }
    bool haveArea = all.IERR == 0;
    if (haveArea)
      AREA = all.AREA;
    else
      haveArea = evaluate(NPTS, AREA) == 0;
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
    const bool sizesChosen = rs.SIZES.kind != SizeSchedule::Kind::Step;
    if (!haveArea) {
      rcv.fitSkipped(set, NOTE_NO_AREA);
    } else if (AREA > 0.0 && onOneLine(set, AREA)) {
      rcv.fitSkipped(set, NOTE_ON_A_LINE);
    } else if (k < 3 || (sizesChosen && k < 4)) {
      rcv.fitSkipped(set, NOTE_FEW_SIZES);
    } else {
      fit(k);
    }
  }
};

}  // namespace

void BOOTST(const LOCSET& set, RUNSET& rs, Workspace& w, SetReceiver& rcv, const BootHooks& hooks,
            const DrawnSet* drawn) {
  rcv.beginSet(set);
  try {
    Boot{rcv, set, rs, w, hooks, drawn}.run();
  } catch (const SetFailure& f) {
    rcv.setFailed(set, f.message);
  }
  rcv.endSet(set);
}

}  // namespace rb
