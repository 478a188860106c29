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
#include "columns/days.hpp"
#include "parallel/threads.hpp"
#include "run/limits.hpp"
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
  py::list models;
  for (const auto& m : ft.time_models) models.append(arr(m));
  fits["time_models"] = models;
  fits["fixes_best"] = ft.fixes_best;
  fits["days_best"] = ft.days_best;
  fits["misses_means"] = arr(ft.misses_means);
  fits["days_with_fixes"] = arr(ft.days_with_fixes);
  fits["span_days"] = arr(ft.span_days);
  fits["time_verdict"] = ft.time_verdict;
  r["sets"] = sets;
  r["steps"] = steps;
  r["fits"] = fits;
  r["seeds_start"] = py::make_tuple(int{c.seedsStart[0]}, int{c.seedsStart[1]});
  r["seeds"] = py::make_tuple(int{rs.SEED1}, int{rs.SEED2});
  return r;
}

// id: set codes; month, day, year: empty without dates; periods: empty, or 12 periods;
// settings: minpts, initsz, incr, nboot, maxit, threads; start: empty or two values; seeds:
// empty (from the clock) or two; sizes: "" or "log:M"; sizeList: empty or the sample sizes;
// unit: "" (coordinates as given) or "m2", "ha", "km2" (metres); repeats: "smallest" or
// "0.01", the move of a repeated location. The arguments are checked by the Python code; the engine
// checks the columns and the sizes again and refuses what it cannot take with a ValueError.
py::dict runSets(const py::array_t<int, py::array::c_style | py::array::forcecast>& id,
                 const py::array_t<int, py::array::c_style | py::array::forcecast>& month,
                 const py::array_t<int, py::array::c_style | py::array::forcecast>& day,
                 const py::array_t<int, py::array::c_style | py::array::forcecast>& year,
                 const py::array_t<double, py::array::c_style | py::array::forcecast>& north,
                 const py::array_t<double, py::array::c_style | py::array::forcecast>& east,
                 const std::vector<int>& periods, const std::vector<int>& settings, double crit,
                 const std::vector<double>& start, const std::vector<int>& seeds,
                 const std::string& sizes, const std::vector<int>& sizeList,
                 const std::string& unit, const std::string& repeats) {
  const col::ColumnInput in{vec(id), vec(month), vec(day), vec(year), vec(north), vec(east), unit};
  if (settings.size() != 7) throw py::value_error("seven settings are needed");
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
  cs.streams = settings[6] != 0;
  if (!rb::repeatMoveNamed(repeats, cs.repeats))
    throw py::value_error("repeat_move must be \"smallest\" or \"0.01\"");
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

// The consecutive-days curve of every set: the columns as for runSets.
py::dict runDays(const py::array_t<int, py::array::c_style | py::array::forcecast>& id,
                 const py::array_t<int, py::array::c_style | py::array::forcecast>& month,
                 const py::array_t<int, py::array::c_style | py::array::forcecast>& day,
                 const py::array_t<int, py::array::c_style | py::array::forcecast>& year,
                 const py::array_t<double, py::array::c_style | py::array::forcecast>& north,
                 const py::array_t<double, py::array::c_style | py::array::forcecast>& east,
                 const std::vector<int>& periods, const std::string& unit) {
  const col::ColumnInput in{vec(id), vec(month), vec(day), vec(year), vec(north), vec(east), unit};
  col::ColumnSettings cs;
  cs.periods = periods;
  cs.seeds = {1, 1};  // no draws: the seeds are not used
  const rb::RUNSET rs = col::runSettings(cs);
  col::DaysColumns c;
  {
    py::gil_scoped_release unlocked;
    c = col::runDays(in, rs);
  }
  py::dict rows, sets, r;
  rows["set"] = arr(c.rows.set);
  rows["w"] = arr(c.rows.w);
  rows["windows"] = arr(c.rows.windows);
  rows["mean"] = arr(c.rows.mean);
  rows["sd"] = arr(c.rows.sd);
  rows["min"] = arr(c.rows.min);
  rows["max"] = arr(c.rows.max);
  const auto& s = c.sets;
  sets["set"] = arr(s.set);
  sets["first_row"] = arr(s.first_row);
  sets["fixes"] = arr(s.fixes);
  sets["days_with_fixes"] = arr(s.days_with_fixes);
  sets["span_days"] = arr(s.span_days);
  sets["first_month"] = arr(s.first_month);
  sets["first_day"] = arr(s.first_day);
  sets["first_year"] = arr(s.first_year);
  sets["last_month"] = arr(s.last_month);
  sets["last_day"] = arr(s.last_day);
  sets["last_year"] = arr(s.last_year);
  py::list models;
  for (const auto& m : s.models) models.append(arr(m));
  sets["models"] = models;
  sets["best"] = s.best;
  sets["time_verdict"] = s.time_verdict;
  sets["notes"] = s.notes;
  r["rows"] = rows;
  r["sets"] = sets;
  return r;
}

}  // namespace

void definePrepare(py::module_& m);  // prepare.cpp

PYBIND11_MODULE(_engine, m) {
  m.doc() = "The rangeboot engine: sets formed from columns, bootstrapped as the program does.";
  m.def("run_sets", &runSets);
  m.def("run_days", &runDays);
  m.def("capacity", &col::capacity);
  // The settings' limits (run/limits.hpp) by argument name, each (lo, hi), and crit_below.
  m.def("limits", [] {
    py::dict d;
    for (const auto& e : rb::limits::kWhole)
      d[py::str(std::string(e.name))] = py::make_tuple(e.range.lo, e.range.hi);
    d["crit_below"] = rb::limits::CRIT_BELOW;
    return d;
  });
  definePrepare(m);
  m.def("looks_like_lonlat",
        [](const py::array_t<double, py::array::c_style | py::array::forcecast>& north,
           const py::array_t<double, py::array::c_style | py::array::forcecast>& east) {
          return col::looksLikeLonLat(vec(north), vec(east));
        });
  m.def("thread_cap", &rb::threadCap);
}
