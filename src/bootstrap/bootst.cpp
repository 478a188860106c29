#include "bootstrap/bootst.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "report/report.hpp"
#include "run/records.hpp"
#include "run/session.hpp"
#include "run/term.hpp"

namespace rb {

int ACCUM(Console& con, int NPTS, int SAMSIZ, std::span<const bool> flags, const float* XY,
          double& area, MatView PTS, double& sum, double& sumsq, MatView WORK,
          decltype(&POLY) poly) {
  int n = 0;
  for (int i = 1; i <= NPTS; ++i) {
    if (!flags[static_cast<std::size_t>(i - 1)]) continue;
    ++n;
    PTS(n, 1) = static_cast<double>(XY[2 * (i - 1)]);
    PTS(n, 2) = static_cast<double>(XY[2 * (i - 1) + 1]);
  }
  if (n != SAMSIZ) {
    con.free({"PROGRAMMING ERROR DETECTED IN SUBROUTINE ACCUM: ", "S =", n, ", SAMSIZ =", SAMSIZ});
    ABTERM(con);
  }
  double AREA = 0.0;
  int IERR = 0;
  PolyMsg MSG;
  MSG.fill(' ');
  poly(con, SAMSIZ, PTS, WORK, AREA, IERR, MSG);
  if (IERR > 1) {
    con.free({"ERROR ", IERR, " DETECTED IN SUBROUTINE POLY:"});
    // The message's trailing blanks would only spill into an empty continuation line.
    con.free({trimRight(std::string_view(MSG.data(), MSG.size()))});
    ABTERM(con);
  }
  if (IERR == 0) {
    sum += AREA;
    sumsq += AREA * AREA;
    area = AREA;
  }
  return IERR;
}

namespace {

constexpr int kMaxPolyFailures = 1000;  // per sample size, over all its samples

// What one set's bootstrap works with: the session, the set, the settings and the arrays
// lent by the driver.
struct Boot {
  Session& s;
  const LOCSET& set;
  RUNSET& rs;
  Workspace& w;
  const BootHooks& hooks;

  MatView pts() const { return MatView{w.PTS.data(), static_cast<int>(w.PTS.size() / 2)}; }
  MatView work() const { return MatView{w.WORK.data(), LDWORK}; }

  // The two console records that open a sample size.
  void announce(int SAMSIZ) {
    DATTIM(s.clock, s.DATTXT, s.TIMTXT);
    s.con.put(Record("0FROM ")
                  .I(3, set.NPTS)
                  .A(" POINTS, DRAWING A SAMPLE SIZE OF ")
                  .I(3, SAMSIZ)
                  .A(" FOR ID")
                  .I(3, set.ID)
                  .A(", ")
                  .A(set.PERTXT));
    s.con.put(Record(" ").X(33).A(s.DATTXT).A(s.TIMTXT));
  }

  // Drawing is sequential by nature: every draw continues the one random sequence of the
  // run. It only sets the inclusion flags.
  void draw(int SAMSIZ, bool include) {
    std::span<bool> flags(w.flags);
    if (include)
      hooks.drawin(s.con, rs.SEED1, rs.SEED2, set.NPTS, SAMSIZ, flags);
    else
      hooks.drawex(s.con, rs.SEED1, rs.SEED2, set.NPTS, SAMSIZ, flags);
  }

  // Turns the drawn flags into the area of sample j; depends on nothing but the flags.
  int evaluate(int SAMSIZ, int j, double& sum, double& sumsq) {
    return ACCUM(s.con, set.NPTS, SAMSIZ, w.flags, set.XY.data(),
                 w.areas[static_cast<std::size_t>(j - 1)], pts(), sum, sumsq, work(), hooks.poly);
  }

  // NBOOT subsamples of one size. A degenerate subsample (code 1) is drawn again for the
  // same j and leaves no trace in the sums or the areas.
  void sampleSize(int SAMSIZ, double& sum, double& sumsq) {
    sum = 0.0;
    sumsq = 0.0;
    int failures = 0;
    const bool include = SAMSIZ <= set.NPTS / 2;
    for (int j = 1; j <= rs.NBOOT;) {
      draw(SAMSIZ, include);
      if (evaluate(SAMSIZ, j, sum, sumsq) == 0) {
        if (j % 100 == 0) {
          DATTIM(s.clock, s.DATTXT, s.TIMTXT);
          s.con.free({"     ", j, " SAMPLES DRAWN ", s.DATTXT, s.TIMTXT});
        }
        ++j;
        continue;
      }
      if (++failures > kMaxPolyFailures) {
        s.con.free({"SUBROUTINE POLY LOOPING ON ERROR 1"});
        ABTERM(s.con);
      }
    }
  }

  // Start value of B from the curve solved at step m, a quarter of the way along; A is the
  // area of all locations (step k). Falls back to earlier steps when the mean area there
  // is not below A. False when no step gives a finite positive B.
  bool startValues(int k) {
    const double A = w.Y[static_cast<std::size_t>(k - 1)];
    w.P[0] = A;
    for (int m = std::max(1, k / 4); m >= 1; --m) {
      const double ym = w.Y[static_cast<std::size_t>(m - 1)];
      if (!(ym < A)) continue;
      const double B = -std::log(1.0 - ym / A) / w.X[static_cast<std::size_t>(m - 1)];
      if (std::isfinite(B) && B > 0.0) {
        w.P[1] = B;
        return true;
      }
    }
    return false;
  }

  void fit(int k) {
    if (rs.USERST) {
      w.P[0] = rs.START[0];
      w.P[1] = rs.START[1];
    } else if (!startValues(k)) {
      rptNote(s.LUPRT, NOTE_NO_START);
      rptIntervalNotes(s.LUPRT);
      return;
    }
    int IER = 0;
    const auto nobs = static_cast<std::size_t>(k);
    hooks.nlreg(s.con, s.LUPRT, IER, 2, k, static_cast<int>(w.WORK.size()), rs.MAXIT, w.HW, w.DER,
                0.0, 0.0, 0.0, w.P, std::span<const double>(w.X).first(nobs),
                std::span<const double>(w.Y).first(nobs), w.YHAT, w.WORK);
    const double A = w.P[0];
    const double B = w.P[1];
    rptIndex(s.LUPRT, A, w.HW[0], rs.CRIT);
    // ln 20 / B: the n at which A (1 - exp(-B n)) reaches 0.95 A. Only a positive B gives
    // the curve an asymptote (a NaN B fails the test too).
    const bool asymptote = B > 0.0;
    std::optional<double> n95, area95;
    if (asymptote) {
      n95 = -std::log(0.05) / B;
      area95 = 0.95 * A;
    }
    rptCoefficients(s.LUPRT, A, B, n95, area95);
    if (!asymptote) rptNote(s.LUPRT, NOTE_NO_ASYMPTOTE);
    rptIntervalNotes(s.LUPRT);
    if (IER != 0) rptWarnBox(s.LUPRT, rs.MAXIT);
  }

  [[noreturn]] void refuse(std::string_view what, long long value, std::string_view limit,
                           long long cap) {
    s.con.free({what, value});
    s.con.free({limit, cap});
    ABTERM(s.con);
  }

  void run() {
    const int NPTS = set.NPTS;
    const int ptsCap = static_cast<int>(std::min({w.flags.size(), w.PTS.size() / 2}));
    if (NPTS < 1 || NPTS > ptsCap)
      refuse("INVALID NUMBER OF POINTS:", NPTS, "THE NUMBER MUST BE FROM 1 TO", ptsCap);
    const int bootCap = static_cast<int>(w.areas.size());
    if (rs.NBOOT < 1 || rs.NBOOT > bootCap)
      refuse("INVALID NUMBER OF BOOTSTRAP SAMPLES:", rs.NBOOT, "THE NUMBER MUST BE FROM 1 TO",
             bootCap);
    if (rs.INCR < 1)
      refuse("INVALID INCREMENT OF SAMPLE SIZE:", rs.INCR, "THE INCREMENT MUST BE AT LEAST", 1);
    const long long steps =
        std::max(0LL, (static_cast<long long>(NPTS) - 1 - rs.INITSZ + rs.INCR) / rs.INCR);
    const int stepCap = static_cast<int>(std::min(w.X.size(), w.Y.size()));
    if (steps + 1 > stepCap)
      refuse("INVALID NUMBER OF SAMPLE SIZES:", steps + 1, "THE NUMBER MUST BE AT MOST", stepCap);

    int k = 0;
    double sum = 0.0, sumsq = 0.0;
    for (long long i = 0; i < steps; ++i) {
      const int SAMSIZ = static_cast<int>(rs.INITSZ + i * rs.INCR);
      ++k;
      announce(SAMSIZ);
      sampleSize(SAMSIZ, sum, sumsq);
      STATLN(s, w, set.PERTXT, set.ID, rs.NBOOT, NPTS, SAMSIZ,
             std::span<double>(w.areas).first(static_cast<std::size_t>(rs.NBOOT)), sum, sumsq,
             w.X[static_cast<std::size_t>(k - 1)], w.Y[static_cast<std::size_t>(k - 1)], rs.CRIT);
    }

    // All locations once.
    announce(NPTS);
    std::fill_n(w.flags.begin(), NPTS, true);
    sum = 0.0;
    sumsq = 0.0;
    const bool haveArea = evaluate(NPTS, 1, sum, sumsq) == 0;
    if (haveArea) {
      ++k;
      STATLN(s, w, set.PERTXT, set.ID, 1, NPTS, NPTS, std::span<double>(w.areas).first(1), sum,
             sumsq, w.X[static_cast<std::size_t>(k - 1)], w.Y[static_cast<std::size_t>(k - 1)],
             rs.CRIT);
    }

    // A failed all-locations polygon gives no area to fit from; fewer than three points
    // leave the two-parameter fit no degrees of freedom.
    if (!haveArea) {
      rptNote(s.LUPRT, NOTE_NO_AREA);
      rptIntervalNotes(s.LUPRT);
    } else if (k < 3) {
      rptNote(s.LUPRT, NOTE_FEW_SIZES);
      rptIntervalNotes(s.LUPRT);
    } else {
      fit(k);
    }
  }
};

}  // namespace

void BOOTST(Session& s, const LOCSET& set, RUNSET& rs, Workspace& w, const BootHooks& hooks) {
  Boot{s, set, rs, w, hooks}.run();
  s.LUPRT.flush();
  s.LUOUT.flush();
}

void BOOTST(Session& s, const LOCSET& set, RUNSET& rs, Workspace& w) {
  BOOTST(s, set, rs, w, BootHooks{});
}

}  // namespace rb
