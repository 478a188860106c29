// The R face of the bootstrap: R's vectors become the engine's column input and settings,
// and the engine's columns (columns/columns.hpp) a list that the R code turns into data
// frames. No result is computed here.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "columns/columns.hpp"
#include "parallel/threads.hpp"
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
      _["seeds_start"] = Rcpp::IntegerVector::create(c.seedsStart[0], c.seedsStart[1]),
      _["seeds"] = Rcpp::IntegerVector::create(rs.SEED1, rs.SEED2));
}

}  // namespace

extern "C" {

// id: set codes; month, day, year: empty without dates; periods: empty, or 12 periods;
// ints: minpts, initsz, incr, nboot, maxit, threads; start: empty or two values; seeds:
// empty (from the clock) or two; sizes: "" or "log:M"; size_list: empty or the sample sizes.
SEXP rb_sets(SEXP id, SEXP month, SEXP day, SEXP year, SEXP north, SEXP east, SEXP periods,
             SEXP settings, SEXP crit, SEXP start, SEXP seeds, SEXP sizes, SEXP size_list) {
  BEGIN_RCPP
  const col::ColumnInput in{ints(id),   ints(month),    ints(day),
                            ints(year), doubles(north), doubles(east)};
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
  rb::RUNSET rs = col::runSettings(cs);
  // Ctrl-C: Rcpp's interrupt is thrown from the checkpoint between sample sizes and unwinds
  // the bootstrap, which reaches R as an interrupt.
  const col::Columns c = col::runColumns(in, rs, iv.at(5), [] { Rcpp::checkUserInterrupt(); });
  return toList(c, rs);
  END_RCPP
}

SEXP rb_capacity() {
  BEGIN_RCPP
  return Rcpp::wrap(col::capacity());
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
    {"rb_sets", reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&rb_sets)), 13},
    {"rb_capacity", reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&rb_capacity)), 0},
    {"rb_thread_cap", reinterpret_cast<DL_FUNC>(reinterpret_cast<void (*)()>(&rb_thread_cap)), 0},
    {nullptr, nullptr, 0}};

void R_init_rangeboot(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, callMethods, nullptr, nullptr);
  R_useDynamicSymbols(dll, FALSE);
}

}  // extern "C"
