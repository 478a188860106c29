// The R face of the bootstrap. R's columns become the program's location sets, formed as
// its reader forms them (its own set test and duplicate nudge), and each set goes through
// the one bootstrap the program runs; what the bootstrap hands over is kept in columns and
// returned as a list that the R code turns into data frames. No result is computed here.
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bootstrap/bootst.hpp"
#include "bootstrap/engine.hpp"
#include "input/rdlocs.hpp"
#include "random/random.hpp"
#include "run/dattim.hpp"
#include "run/sink.hpp"
#include "run/term.hpp"
#include "run/types.hpp"

// After the engine's headers: R's headers define macros that must not reach them.
#include <R_ext/Rdynload.h>
#include <Rcpp.h>

namespace {

// A record without its carriage control and trailing blanks.
std::string recordText(std::string_view r) {
  if (!r.empty()) r.remove_prefix(1);
  while (!r.empty() && r.back() == ' ') r.remove_suffix(1);
  while (!r.empty() && r.front() == ' ') r.remove_prefix(1);
  return std::string(r);
}

std::string joinRecords(const std::vector<std::string>& recs) {
  std::string s;
  for (const auto& r : recs) {
    const std::string t = recordText(r);
    if (t.empty()) continue;
    if (!s.empty()) s += ' ';
    s += t;
  }
  return s;
}

// The results of the sets as columns, one entry per sample size and one per fitted set.
class Columns : public rb::SetReceiver {
 public:
  rb::RecordSink& console() override { return quiet_; }
  rb::RecordSink& messages() override { return quiet_; }

  void beginSet(const rb::LOCSET&) override {
    mark_ = step.set.size();
    haveAll_ = false;
  }

  void sampleSize(const rb::LOCSET&, const rb::StepResult& r) override {
    step.set.push_back(current);
    step.size.push_back(r.SAMSIZ);
    step.est.push_back(r.est);
    step.se.push_back(r.se);
    step.nlo.push_back(r.nlo);
    step.nhi.push_back(r.nhi);
    step.plo.push_back(r.plo);
    step.phi.push_back(r.phi);
    if (r.K == 1) {
      haveAll_ = true;
      areaAll_ = r.est;
    }
  }

  // The notes are the report's: no asymptote, or an area of all locations above the
  // index's interval (the curve has not levelled off where the fixes end).
  void fit(const rb::LOCSET&, const rb::FitResult& f) override {
    std::string note;
    if (!f.n95)
      note = recordText(rb::NOTE_NO_ASYMPTOTE);
    else if (haveAll_ && areaAll_ > f.A + f.HW1)
      note = recordText(rb::NOTE_NOT_LEVELLED);
    add(f.A, f.B, f.HW1, f.HW2, f.n95 ? *f.n95 : NA_REAL, f.area95 ? *f.area95 : NA_REAL,
        f.iterations, f.IER == 0 ? "converged" : "iteration limit", note);
  }

  void fitSkipped(const rb::LOCSET&, std::string_view note) override {
    add(NA_REAL, NA_REAL, NA_REAL, NA_REAL, NA_REAL, NA_REAL, NA_INTEGER, "not fitted",
        recordText(note));
  }

  // The program drops every row of such a set from its files; so are they here.
  void setFailed(const rb::LOCSET&, const std::vector<std::string>&) override {
    step.truncate(mark_);
    add(NA_REAL, NA_REAL, NA_REAL, NA_REAL, NA_REAL, NA_REAL, NA_INTEGER, "failed",
        recordText(rb::NOTE_POLY_LOOPING));
  }

  // Ctrl-C: throws Rcpp's interrupt, which unwinds the bootstrap (its threads are joined on
  // the way) and reaches R as an interrupt.
  void checkpoint() override { Rcpp::checkUserInterrupt(); }

  int current = 0;  // set number, from 1

  struct {
    std::vector<int> set, size;
    std::vector<double> est, se, nlo, nhi, plo, phi;
    void truncate(std::size_t n) {
      for (auto* v : {&set, &size}) v->resize(n);
      for (auto* v : {&est, &se, &nlo, &nhi, &plo, &phi}) v->resize(n);
    }
  } step;

  struct {
    std::vector<int> set, iterations;
    std::vector<double> A, B, HW1, HW2, n95, area95;
    std::vector<std::string> status, note;
  } fits;

 private:
  void add(double A, double B, double HW1, double HW2, double n95, double area95, int it,
           const char* status, const std::string& note) {
    fits.set.push_back(current);
    fits.A.push_back(A);
    fits.B.push_back(B);
    fits.HW1.push_back(HW1);
    fits.HW2.push_back(HW2);
    fits.n95.push_back(n95);
    fits.area95.push_back(area95);
    fits.iterations.push_back(it);
    fits.status.push_back(status);
    fits.note.push_back(note);
  }

  rb::NullSink quiet_;  // the iteration table and the report's matrix messages
  std::size_t mark_ = 0;
  bool haveAll_ = false;  // the step of all locations, and its area
  double areaAll_ = 0;
};

// The arguments after checking by the R code: coordinates finite, settings in range.
struct Input {
  Rcpp::IntegerVector id, month, day, year;  // dates empty when there are none
  Rcpp::NumericVector north, east;
  Rcpp::CharacterVector label;  // the ids as the user wrote them, for messages
  Rcpp::IntegerVector periods;  // empty, or the period of each month
};

// The program's bound on a coordinate (the largest float), which keeps the polygon's
// products finite.
double coordinate(double v, int row, const char* what) {
  if (!(std::fabs(v) <= 3.4028234663852886e38))
    Rcpp::stop("row %d: %s coordinate %g is beyond the range of a coordinate (3.4E38)", row, what,
               v);
  return v;
}

SEXP runSets(const Input& in, const rb::RUNSET& settings, int threads) {
  const R_xlen_t n = in.north.size();
  const bool dated = in.month.size() == n && n > 0;
  auto rs = std::make_unique<rb::RUNSET>(settings);
  const std::int16_t seed1 = rs->SEED1, seed2 = rs->SEED2;
  auto set = std::make_unique<rb::LOCSET>();
  auto w = std::make_unique<rb::Workspace>();
  w->threads = threads;
  Columns cols;
  std::vector<int> first, npts;
  std::vector<std::string> pertxt;
  std::vector<int> analysed;

  auto dateOf = [&](R_xlen_t i) {
    return dated ? std::array<int, 3>{in.month[i], in.day[i], in.year[i]}
                 : std::array<int, 3>{0, 0, 0};
  };
  R_xlen_t i = 0;
  try {
    while (i < n) {
      Rcpp::checkUserInterrupt();
      rb::LOCSET& s = *set;
      const R_xlen_t begin = i;
      s.ID = in.id[i];
      const auto d0 = dateOf(i);
      s.resize(1);
      std::copy(d0.begin(), d0.end(), s.IDATES.begin());
      s.XY[0] = coordinate(in.north[i], static_cast<int>(i + 1), "north (y)");
      s.XY[1] = coordinate(in.east[i], static_cast<int>(i + 1), "east (x)");
      for (++i; i < n; ++i) {
        s.IDT = dateOf(i);
        if (!rb::SAMSET(s.ID, in.id[i], &s.IDATES[0], s.IDT, rs->PERIOD, rs->BYDATE)) break;
        s.XYIN = {coordinate(in.north[i], static_cast<int>(i + 1), "north (y)"),
                  coordinate(in.east[i], static_cast<int>(i + 1), "east (x)")};
        rb::NUDGE(rb::MAXPTS, s.NPTS, s.XY.data(), s.XYIN);
        if (s.NPTS == rb::MAXPTS) {
          Rcpp::stop("the set of id %s beginning at row %d has more than %d locations",
                     std::string(in.label[in.id[begin] - 1]), static_cast<int>(begin + 1),
                     rb::MAXPTS);
        }
        const int k = s.NPTS;
        s.resize(k + 1);
        std::copy(s.IDT.begin(), s.IDT.end(), s.IDATES.begin() + 3 * k);
        s.XY[2 * k] = s.XYIN[0];
        s.XY[2 * k + 1] = s.XYIN[1];
      }
      s.ENDFLG = i == n;
      s.PERTXT = rb::PERTXT(&s.IDATES[0], &s.IDATES[3 * (s.NPTS - 1)]);
      first.push_back(static_cast<int>(begin + 1));
      npts.push_back(s.NPTS);
      pertxt.push_back(s.PERTXT);
      const bool run = s.NPTS >= rs->MINPTS;
      analysed.push_back(run);
      cols.current = static_cast<int>(first.size());
      if (run) rb::BOOTST(s, *rs, *w, cols);
    }
  } catch (const rb::Termination& t) {
    const std::string why = joinRecords(t.reason);
    Rcpp::stop(why.empty() ? std::string("the bootstrap stopped") : why);
  }

  using Rcpp::_;
  const auto& st = cols.step;
  const auto& ft = cols.fits;
  return Rcpp::List::create(
      _["sets"] = Rcpp::List::create(_["first_row"] = first, _["n"] = npts, _["pertxt"] = pertxt,
                                     _["analysed"] = analysed),
      _["steps"] =
          Rcpp::List::create(_["set"] = st.set, _["sample_size"] = st.size, _["estimate"] = st.est,
                             _["std_err"] = st.se, _["x_low"] = st.nlo, _["x_high"] = st.nhi,
                             _["y_low"] = st.plo, _["y_high"] = st.phi),
      _["fits"] = Rcpp::List::create(_["set"] = ft.set, _["A"] = ft.A, _["B"] = ft.B,
                                     _["HW1"] = ft.HW1, _["HW2"] = ft.HW2, _["n95"] = ft.n95,
                                     _["area95"] = ft.area95, _["iterations"] = ft.iterations,
                                     _["status"] = ft.status, _["note"] = ft.note),
      _["seeds_start"] = Rcpp::IntegerVector::create(seed1, seed2),
      _["seeds"] = Rcpp::IntegerVector::create(rs->SEED1, rs->SEED2));
}

}  // namespace

extern "C" {

// id: set codes from 1 (equal codes for equal ids); month, day, year: empty without dates;
// periods: empty, or 12 periods; ints: minpts, initsz, incr, nboot, maxit, threads; start:
// empty or two values; seeds: empty (from the clock) or two.
SEXP rb_sets(SEXP id, SEXP month, SEXP day, SEXP year, SEXP north, SEXP east, SEXP label,
             SEXP periods, SEXP ints, SEXP crit, SEXP start, SEXP seeds) {
  BEGIN_RCPP
  Input in{id, month, day, year, north, east, label, periods};
  const Rcpp::IntegerVector iv(ints);
  const Rcpp::NumericVector sv(start);
  const Rcpp::IntegerVector seed(seeds);
  rb::RUNSET rs;
  rs.MINPTS = iv[0];
  rs.INITSZ = iv[1];
  rs.INCR = iv[2];
  rs.NBOOT = iv[3];
  rs.MAXIT = iv[4];
  rs.CRIT = Rcpp::as<double>(crit);
  rs.BYDATE = in.periods.size() == 12;
  if (rs.BYDATE) std::copy(in.periods.begin(), in.periods.end(), rs.PERIOD.begin());
  rs.USERST = sv.size() == 2;
  if (rs.USERST) rs.START = {sv[0], sv[1]};
  if (seed.size() == 2) {
    rs.SEED1 = static_cast<std::int16_t>(seed[0]);
    rs.SEED2 = static_cast<std::int16_t>(seed[1]);
  } else {
    std::string DATTXT, TIMTXT;
    rb::DATTIM(rb::systemLocalTime, DATTXT, TIMTXT);
    rb::CLKSED(DATTXT, TIMTXT, rs.SEED1, rs.SEED2);
  }
  return runSets(in, rs, iv[5]);
  END_RCPP
}

// R's table takes every routine as DL_FUNC; void (*)() is the type a function pointer may
// pass through on its way there without the compiler warning of a mismatch.
static const R_CallMethodDef callMethods[] = {
    {"rb_sets", reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&rb_sets)), 12},
    {nullptr, nullptr, 0}};

void R_init_rangeboot(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, callMethods, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
}

}  // extern "C"
