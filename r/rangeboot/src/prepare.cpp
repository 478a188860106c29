// The R face of rangeprep: prep/frame.hpp's conversion of a data frame's rows, as a list of
// columns in metres. No coordinate is computed here.
#include <stdexcept>
#include <string>
#include <vector>

#include "prep/frame.hpp"
#include "prep/options.hpp"  // haveProj

// After the engine's headers: R's headers define macros that must not reach them.
#include <Rcpp.h>

extern "C" {

// text: the CSV (header id,time,x,y); options: rangeprep's options. A usage error or an
// input rangeprep refuses is an R error with its message.
SEXP rb_prepare(SEXP text, SEXP options) {
  BEGIN_RCPP
  rb::prep::FrameColumns f;
  std::string why;
  if (!rb::prep::convertFrame(Rcpp::as<std::string>(text),
                              Rcpp::as<std::vector<std::string>>(options), f, why))
    throw std::invalid_argument(why);
  using Rcpp::_;
  return Rcpp::List::create(_["animal"] = f.animal, _["year"] = f.year, _["month"] = f.month,
                            _["day"] = f.day, _["north"] = f.north, _["east"] = f.east,
                            _["names"] = f.names, _["projections"] = f.projections,
                            _["unit"] = f.unit, _["summary"] = f.summary,
                            _["warnings"] = f.warnings);
  END_RCPP
}

SEXP rb_have_proj() {
  BEGIN_RCPP
  return Rcpp::wrap(rb::prep::haveProj());
  END_RCPP
}

}  // extern "C"
