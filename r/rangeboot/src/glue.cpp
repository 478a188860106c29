// The R face of the bootstrap: R's vectors become the engine's column input and settings,
// and the engine's columns (columns/columns.hpp) a list that the R code turns into data
// frames. No result is computed here.
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "columns/columns.hpp"
#include "columns/days.hpp"
#include "parallel/threads.hpp"
#include "run/limits.hpp"
#include "run/types.hpp"

// After the engine's headers: R's headers define macros that must not reach them.
#include <R_ext/Rdynload.h>
#include <Rcpp.h>

namespace {

namespace col = rb::columns;

std::vector<int> ints(SEXP v) {
  const Rcpp::IntegerVector iv(v);
  return std::vector<int>(iv.begin(), iv.end());
}

std::vector<double> doubles(SEXP v) {
  const Rcpp::NumericVector dv(v);
  return std::vector<double>(dv.begin(), dv.end());
}

// The engine marks a missing double as NaN; R wants its NA.
Rcpp::NumericVector withNA(const std::vector<double>& v) {
  Rcpp::NumericVector r(v.begin(), v.end());
  for (auto& x : r)
    if (std::isnan(x)) x = NA_REAL;
  return r;
}

// 1/0 as TRUE/FALSE; col::NO_INT is NA_INTEGER, which R reads as NA.
Rcpp::LogicalVector logicals(const std::vector<int>& v) {
  Rcpp::LogicalVector r(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) r[i] = v[i] == col::NO_INT ? NA_LOGICAL : v[i];
  return r;
}

Rcpp::List timeModels(const col::FitColumns& ft) {
  Rcpp::List m(ft.time_models.size());
  for (std::size_t k = 0; k < ft.time_models.size(); ++k) m[k] = withNA(ft.time_models[k]);
  return m;
}

SEXP toList(const col::Columns& c, const rb::RUNSET& rs) {
  using Rcpp::_;
  const auto& st = c.steps;
  const auto& ft = c.fits;
  return Rcpp::List::create(
      _["sets"] = Rcpp::List::create(_["first_row"] = c.sets.firstRow, _["fixes"] = c.sets.fixes,
                                     _["analysed"] = c.sets.analysed),
      _["steps"] = Rcpp::List::create(_["set"] = st.set, _["sample_size"] = st.sample_size,
                                      _["estimate"] = st.estimate, _["std_err"] = st.std_err,
                                      _["x_low"] = st.x_low, _["x_high"] = st.x_high,
                                      _["y_low"] = st.y_low, _["y_high"] = st.y_high),
      _["fits"] = Rcpp::List::create(
          _["set"] = ft.set, _["fixes"] = ft.fixes, _["area_all"] = withNA(ft.area_all),
          _["index"] = withNA(ft.index), _["index_low"] = withNA(ft.index_low),
          _["index_high"] = withNA(ft.index_high), _["b"] = withNA(ft.b),
          _["b_low"] = withNA(ft.b_low), _["b_high"] = withNA(ft.b_high), _["n95"] = withNA(ft.n95),
          _["area_at_n95"] = withNA(ft.area_at_n95), _["iterations"] = ft.iterations,
          _["status"] = ft.status, _["n95_above_fixes"] = logicals(ft.n95_above_fixes),
          _["area_all_above_index"] = logicals(ft.area_all_above_index), _["note"] = ft.note),
      _["time"] = Rcpp::List::create(
          _["time_models"] = timeModels(ft), _["fixes_best"] = ft.fixes_best,
          _["days_best"] = ft.days_best, _["misses_means"] = logicals(ft.misses_means),
          _["days_with_fixes"] = ft.days_with_fixes, _["span_days"] = ft.span_days,
          _["time_verdict"] = ft.time_verdict),
      _["seeds_start"] = Rcpp::IntegerVector::create(c.seedsStart[0], c.seedsStart[1]),
      _["seeds"] = Rcpp::IntegerVector::create(rs.SEED1, rs.SEED2));
}

}  // namespace

extern "C" {

// id: set codes; month, day, year: empty without dates; periods: empty, or 12 periods;
// ints: minpts, initsz, incr, nboot, maxit, threads; start: empty or two values; seeds:
// empty (from the clock) or two; sizes: "" or "log:M"; size_list: empty or the sample sizes;
// unit: "" (coordinates as given) or "m2", "ha", "km2" (metres); repeats: "smallest" or
// "0.01", the move of a repeated location.
SEXP rb_sets(SEXP id, SEXP month, SEXP day, SEXP year, SEXP north, SEXP east, SEXP periods,
             SEXP settings, SEXP crit, SEXP start, SEXP seeds, SEXP sizes, SEXP size_list,
             SEXP unit, SEXP repeats) {
  BEGIN_RCPP
  const col::ColumnInput in{ints(id),
                            ints(month),
                            ints(day),
                            ints(year),
                            doubles(north),
                            doubles(east),
                            Rcpp::as<std::string>(unit)};
  const std::vector<int> iv = ints(settings);
  col::ColumnSettings cs;
  cs.minpts = iv.at(0);
  cs.initsz = iv.at(1);
  cs.incr = iv.at(2);
  cs.nboot = iv.at(3);
  cs.maxit = iv.at(4);
  cs.crit = Rcpp::as<double>(crit);
  cs.periods = ints(periods);
  cs.start = doubles(start);
  cs.seeds = ints(seeds);
  cs.sizes = Rcpp::as<std::string>(sizes);
  cs.sizeList = ints(size_list);
  cs.streams = iv.size() > 6 && iv.at(6) != 0;
  if (!rb::repeatMoveNamed(Rcpp::as<std::string>(repeats), cs.repeats))
    throw std::invalid_argument("'repeat_move' must be \"smallest\" or \"0.01\"");
  rb::RUNSET rs = col::runSettings(cs);
  // Ctrl-C: Rcpp's interrupt is thrown from the checkpoint between sample sizes and unwinds
  // the bootstrap, which reaches R as an interrupt.
  const col::Columns c = col::runColumns(in, rs, iv.at(5), [] { Rcpp::checkUserInterrupt(); });
  return toList(c, rs);
  END_RCPP
}

// The consecutive-days curve of every set: id, month, day, year, north, east and periods as
// for rb_sets (the dates are needed for a curve; a set without them has none).
SEXP rb_days(SEXP id, SEXP month, SEXP day, SEXP year, SEXP north, SEXP east, SEXP periods,
             SEXP unit) {
  BEGIN_RCPP
  using Rcpp::_;
  const col::ColumnInput in{ints(id),
                            ints(month),
                            ints(day),
                            ints(year),
                            doubles(north),
                            doubles(east),
                            Rcpp::as<std::string>(unit)};
  col::ColumnSettings cs;
  cs.periods = ints(periods);
  cs.seeds = {1, 1};  // no draws: the seeds are not used
  const rb::RUNSET rs = col::runSettings(cs);
  const col::DaysColumns c = col::runDays(in, rs);
  const auto& r = c.rows;
  const auto& s = c.sets;
  Rcpp::List models(s.models.size());
  for (std::size_t k = 0; k < s.models.size(); ++k) models[k] = withNA(s.models[k]);
  return Rcpp::List::create(
      _["rows"] = Rcpp::List::create(_["set"] = r.set, _["w"] = r.w, _["windows"] = r.windows,
                                     _["mean"] = withNA(r.mean), _["sd"] = withNA(r.sd),
                                     _["min"] = withNA(r.min), _["max"] = withNA(r.max)),
      _["sets"] = Rcpp::List::create(
          _["set"] = s.set, _["first_row"] = s.first_row, _["fixes"] = s.fixes,
          _["days_with_fixes"] = s.days_with_fixes, _["span_days"] = s.span_days,
          _["first_month"] = s.first_month, _["first_day"] = s.first_day,
          _["first_year"] = s.first_year, _["last_month"] = s.last_month,
          _["last_day"] = s.last_day, _["last_year"] = s.last_year, _["models"] = models,
          _["best"] = s.best, _["time_verdict"] = s.time_verdict, _["notes"] = s.notes));
  END_RCPP
}

SEXP rb_capacity() {
  BEGIN_RCPP
  return Rcpp::wrap(col::capacity());
  END_RCPP
}

SEXP rb_lonlat(SEXP north, SEXP east) {
  BEGIN_RCPP
  return Rcpp::wrap(col::looksLikeLonLat(doubles(north), doubles(east)));
  END_RCPP
}

SEXP rb_prepare(SEXP text, SEXP options);  // prepare.cpp
SEXP rb_have_proj();

// The settings' limits (run/limits.hpp) by argument name, each c(lo, hi), and crit_below.
SEXP rb_limits() {
  BEGIN_RCPP
  Rcpp::List l;
  for (const auto& e : rb::limits::kWhole)
    l[std::string(e.name)] = Rcpp::IntegerVector::create(e.range.lo, e.range.hi);
  l["crit_below"] = rb::limits::CRIT_BELOW;
  return l;
  END_RCPP
}

SEXP rb_thread_cap() {
  BEGIN_RCPP
  return Rcpp::wrap(rb::threadCap());
  END_RCPP
}

// R's table takes every routine as DL_FUNC; void (*)() is the type a function pointer may
// pass through on its way there without the compiler warning of a mismatch.
static const R_CallMethodDef callMethods[] = {
    {"rb_sets", reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&rb_sets)), 15},
    {"rb_days", reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&rb_days)), 8},
    {"rb_capacity", reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&rb_capacity)), 0},
    {"rb_lonlat", reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&rb_lonlat)), 2},
    {"rb_prepare", reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&rb_prepare)), 2},
    {"rb_have_proj", reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&rb_have_proj)), 0},
    {"rb_limits", reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&rb_limits)), 0},
    {"rb_thread_cap", reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&rb_thread_cap)), 0},
    {nullptr, nullptr, 0}};

void R_init_rangeboot(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, callMethods, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
}

}  // extern "C"
