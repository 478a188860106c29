// The R face of rangeprep: the rows of a data frame, as the CSV text rangeprep reads, go
// through rangeprep's own conversion (its options, time order, repeats, left-out rows,
// thinning, projection and rounding to the centimetre) and come back as a list of columns
// in metres. No coordinate is computed here.
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "prep/options.hpp"
#include "prep/prep.hpp"

// After the engine's headers: R's headers define macros that must not reach them.
#include <Rcpp.h>

extern "C" {

// text: the CSV (header id,time,x,y); options: rangeprep's options. A usage error or an
// input rangeprep refuses is an R error with its message.
SEXP rb_prepare(SEXP text, SEXP options) {
  BEGIN_RCPP
  namespace prep = rb::prep;
  std::vector<std::string> args = Rcpp::as<std::vector<std::string>>(options);
  args.insert(args.end(), {"data", "locations.dat", "locations.def"});
  prep::Options opt;
  std::string why;
  if (!prep::parseOptions(args, opt, why)) throw std::invalid_argument(why);
  prep::Conversion c;
  if (!prep::convert(Rcpp::as<std::string>(text), opt, c, why)) throw std::invalid_argument(why);
  std::vector<int> animal, year, month, day;
  std::vector<double> north, east;
  std::vector<std::string> names, projections;
  int id = 0;
  for (const auto& a : c.animals) {
    ++id;
    names.push_back(a.name);
    projections.push_back(c.projected ? a.proj.name() : std::string());
    for (const auto& f : a.fixes) {
      animal.push_back(id);
      year.push_back(f.year);
      month.push_back(f.month);
      day.push_back(f.day);
      // The centimetres the location file holds, as metres: one correctly rounded division.
      north.push_back(static_cast<double>(f.north) / 100.0);
      east.push_back(static_cast<double>(f.east) / 100.0);
    }
  }
  std::ostringstream summary, warnings;
  opt.input = "data";
  prep::writeSummary(summary, opt, c, "");
  prep::writeWarnings(warnings, c);
  using Rcpp::_;
  return Rcpp::List::create(_["animal"] = animal, _["year"] = year, _["month"] = month,
                            _["day"] = day, _["north"] = north, _["east"] = east,
                            _["names"] = names, _["projections"] = projections, _["unit"] = c.unit,
                            _["summary"] = summary.str(), _["warnings"] = warnings.str());
  END_RCPP
}

SEXP rb_have_proj() {
  BEGIN_RCPP
  return Rcpp::wrap(rb::prep::haveProj());
  END_RCPP
}

}  // extern "C"
