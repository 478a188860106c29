// The Python face of rangeprep: prep/frame.hpp's conversion of a data frame's rows, as
// numpy columns of metres. No coordinate is computed here.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "prep/frame.hpp"
#include "prep/options.hpp"  // haveProj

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
  prep::FrameColumns f;
  std::string why;
  if (!prep::convertFrame(text, options, f, why)) throw py::value_error(why);
  py::dict r;
  r["animal"] = arr(f.animal);
  r["year"] = arr(f.year);
  r["month"] = arr(f.month);
  r["day"] = arr(f.day);
  r["north"] = arr(f.north);
  r["east"] = arr(f.east);
  r["names"] = f.names;
  r["projections"] = f.projections;
  r["unit"] = f.unit;
  r["summary"] = f.summary;
  r["warnings"] = f.warnings;
  return r;
}

}  // namespace

void definePrepare(py::module_& m) {
  m.def("prepare", &prepare);
  m.def("have_proj", &prep::haveProj);
}
