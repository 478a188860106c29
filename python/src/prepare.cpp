// The Python face of rangeprep: the rows of a data frame, as the CSV text rangeprep reads,
// go through rangeprep's own conversion (its options, time order, repeats, left-out rows,
// thinning, projection and rounding to the centimetre), and come back as columns of metres.
// No coordinate is computed here.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <sstream>
#include <string>
#include <vector>

#include "prep/options.hpp"
#include "prep/prep.hpp"

namespace py = pybind11;
namespace prep = rb::prep;

namespace {

template <class T>
py::array_t<T> arr(const std::vector<T>& v) {
  return py::array_t<T>(static_cast<py::ssize_t>(v.size()), v.data());
}

// text: the CSV (header id,time,x,y); options: rangeprep's options after the four columns
// (--lon/--lat or --east/--north are given by the Python code). A usage error or an input
// rangeprep refuses is a ValueError with its message.
py::dict prepare(const std::string& text, const std::vector<std::string>& options) {
  std::vector<std::string> args = options;
  args.insert(args.end(), {"data", "locations.dat", "locations.def"});
  prep::Options opt;
  std::string why;
  if (!prep::parseOptions(args, opt, why)) throw py::value_error(why);
  prep::Conversion c;
  if (!prep::convert(text, opt, c, why)) throw py::value_error(why);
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
  py::dict r;
  r["animal"] = arr(animal);
  r["year"] = arr(year);
  r["month"] = arr(month);
  r["day"] = arr(day);
  r["north"] = arr(north);
  r["east"] = arr(east);
  r["names"] = names;
  r["projections"] = projections;
  r["unit"] = c.unit;
  r["summary"] = summary.str();
  r["warnings"] = warnings.str();
  return r;
}

}  // namespace

void definePrepare(py::module_& m) {
  m.def("prepare", &prepare);
  m.def("have_proj", &prep::haveProj);
}
