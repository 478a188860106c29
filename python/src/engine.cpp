// The Python face of the bootstrap: numpy's arrays become the engine's column input and
// settings, and the engine's columns (columns/columns.hpp) a dict of arrays that the Python
// code turns into data frames. No result is computed here.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "columns/columns.hpp"
#include "parallel/threads.hpp"
#include "run/types.hpp"

namespace py = pybind11;
namespace col = rb::columns;

namespace {

template <class T>
std::vector<T> vec(const py::array_t<T, py::array::c_style | py::array::forcecast>& a) {
  if (a.ndim() != 1) throw py::value_error("the engine takes one-dimensional columns");
  return std::vector<T>(a.data(), a.data() + a.size());
}

template <class T>
py::array_t<T> arr(const std::vector<T>& v) {
  return py::array_t<T>(static_cast<py::ssize_t>(v.size()), v.data());
}

py::dict toDict(const col::Columns& c, const rb::RUNSET& rs) {
  const auto& st = c.steps;
  const auto& ft = c.fits;
  py::dict sets, steps, fits, r;
  sets["first_row"] = arr(c.sets.firstRow);
  sets["fixes"] = arr(c.sets.fixes);
  sets["analysed"] = arr(c.sets.analysed);
  steps["set"] = arr(st.set);
  steps["sample_size"] = arr(st.sample_size);
  steps["estimate"] = arr(st.estimate);
  steps["std_err"] = arr(st.std_err);
  steps["x_low"] = arr(st.x_low);
  steps["x_high"] = arr(st.x_high);
  steps["y_low"] = arr(st.y_low);
  steps["y_high"] = arr(st.y_high);
  fits["set"] = arr(ft.set);
  fits["fixes"] = arr(ft.fixes);
  fits["area_all"] = arr(ft.area_all);
  fits["index"] = arr(ft.index);
  fits["index_low"] = arr(ft.index_low);
  fits["index_high"] = arr(ft.index_high);
  fits["b"] = arr(ft.b);
  fits["b_low"] = arr(ft.b_low);
  fits["b_high"] = arr(ft.b_high);
  fits["n95"] = arr(ft.n95);
  fits["area_at_n95"] = arr(ft.area_at_n95);
  fits["iterations"] = arr(ft.iterations);
  fits["status"] = ft.status;
  fits["n95_above_fixes"] = arr(ft.n95_above_fixes);
  fits["area_all_above_index"] = arr(ft.area_all_above_index);
  fits["note"] = ft.note;
  r["sets"] = sets;
  r["steps"] = steps;
  r["fits"] = fits;
  r["seeds_start"] = py::make_tuple(int{c.seedsStart[0]}, int{c.seedsStart[1]});
  r["seeds"] = py::make_tuple(int{rs.SEED1}, int{rs.SEED2});
  return r;
}

// id: set codes; month, day, year: empty without dates; periods: empty, or 12 periods;
// settings: minpts, initsz, incr, nboot, maxit, threads; start: empty or two values; seeds:
// empty (from the clock) or two; sizes: "" or "log:M"; sizeList: empty or the sample sizes.
// The arguments are checked by the Python code; the engine checks the columns and the sizes
// again and refuses what it cannot take with a ValueError.
py::dict runSets(const py::array_t<int, py::array::c_style | py::array::forcecast>& id,
                 const py::array_t<int, py::array::c_style | py::array::forcecast>& month,
                 const py::array_t<int, py::array::c_style | py::array::forcecast>& day,
                 const py::array_t<int, py::array::c_style | py::array::forcecast>& year,
                 const py::array_t<double, py::array::c_style | py::array::forcecast>& north,
                 const py::array_t<double, py::array::c_style | py::array::forcecast>& east,
                 const std::vector<int>& periods, const std::vector<int>& settings, double crit,
                 const std::vector<double>& start, const std::vector<int>& seeds,
                 const std::string& sizes, const std::vector<int>& sizeList) {
  const col::ColumnInput in{vec(id), vec(month), vec(day), vec(year), vec(north), vec(east)};
  if (settings.size() != 6) throw py::value_error("six settings are needed");
  col::ColumnSettings cs;
  cs.minpts = settings[0];
  cs.initsz = settings[1];
  cs.incr = settings[2];
  cs.nboot = settings[3];
  cs.maxit = settings[4];
  cs.crit = crit;
  cs.periods = periods;
  cs.start = start;
  cs.seeds = seeds;
  cs.sizes = sizes;
  cs.sizeList = sizeList;
  rb::RUNSET rs = col::runSettings(cs);
  col::Columns c;
  {
    // The bootstrap runs without the interpreter's lock; between sample sizes the
    // checkpoint takes it to look for a signal, and Ctrl-C's KeyboardInterrupt is thrown
    // from there, unwinding the bootstrap.
    py::gil_scoped_release unlocked;
    c = col::runColumns(in, rs, settings[5], [] {
      py::gil_scoped_acquire locked;
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    });
  }
  return toDict(c, rs);
}

}  // namespace

PYBIND11_MODULE(_engine, m) {
  m.doc() = "The rangeboot engine: sets formed from columns, bootstrapped as the program does.";
  m.def("run_sets", &runSets);
  m.def("capacity", &col::capacity);
  m.def("thread_cap", &rb::threadCap);
}
