"""The two entry points. Both hand the checked columns to the compiled bootstrap, which forms
the sets and runs them as the program does, and shape its columns into DataFrames whose
columns are named as the command line's tables (--csv, --fits) name theirs."""

import re
import warnings

import numpy as np
import pandas as pd

from . import _engine
from ._checks import (LIMITS, check_coordinate, check_periods, check_settings, column_of,
                      date_parts, id_codes, whole_in)
from ._days import time_frame
from ._result import Result, set_labels, visible

_EMPTY_I = np.zeros(0, dtype=np.int32)
_FIT_COLUMNS = ["fixes", "area_all", "index", "index_low", "index_high", "b", "b_low",
                "b_high", "n95", "area_at_n95", "iterations", "status", "n95_above_fixes",
                "area_all_above_index"]
_STEP_COLUMNS = ["sample_size", "estimate", "std_err", "x_low", "x_high", "y_low", "y_high"]
_NO_INT = np.iinfo(np.int32).min  # the engine's integer without a value


def capacity():
    """The largest set the engine takes."""
    return _engine.capacity()


def fresh_seeds():
    """Two seeds from 1 to 32767 drawn afresh from the system's entropy: calls in a loop, or
    in the same second, each get their own random sequence (the clock's seeds of the program
    repeat within a second)."""
    return [int(v) for v in np.random.default_rng().integers(1, 32768, size=2)]


def _run(codes, parts, x, y, periods, minpts, s, label, rows=None):
    ints = [minpts, s["initsz"], s["incr"], s["nboot"], s["maxit"], s["threads"],
            1 if s["draw"] == "streams" else 0]
    # With a unit the engine refuses longitude and latitude given as metres; without one the
    # areas would be in square degrees.
    if s["unit"] is None and _engine.looks_like_lonlat(y, x):
        warnings.warn("x and y look like longitude and latitude (every x within +-180, every "
                      "y within +-90, spread over a few degrees): the areas are then in "
                      "square degrees; project them first (rangeprep --lon --lat does) and "
                      "give the metres with unit=\"ha\", \"km2\" or \"m2\"", stacklevel=3)
    drawn = s["seeds"] is None
    if drawn:
        s = dict(s, seeds=fresh_seeds())
    try:
        r = _engine.run_sets(
            np.asarray(codes, dtype=np.int32),
            _EMPTY_I if parts is None else parts["month"],
            _EMPTY_I if parts is None else parts["day"],
            _EMPTY_I if parts is None else parts["year"],
            y, x, periods or [], ints, s["crit"], s["start"] or [], s["seeds"] or [],
            s["sizes"] if isinstance(s["sizes"], str) else "",
            s["sizes"] if isinstance(s["sizes"], list) else [],
            s["unit"] or "", s["repeat_move"])
    except ValueError as e:
        # The engine counts rows from 1; here they count from 0, as positions in Python do.
        # With the rows grouped by id, `rows` gives each position's row in the data.
        m = re.sub(r"\brow (\d+)", lambda h: "row %d" % (
            int(h.group(1)) - 1 if rows is None else rows[int(h.group(1)) - 1]), str(e))
        # A set too large is named by its animal as well as its first row.
        hit = re.match(r"the set beginning at row (\d+)", m)
        if hit:
            m = m.replace("the set ", "the set of %s " % label(int(hit.group(1))), 1)
        raise ValueError(m) from None
    r["seed_source"] = "drawn" if drawn else "given"
    return r


def _ints(v):
    """Engine integers as pandas' nullable integers."""
    return pd.array([pd.NA if e == _NO_INT else int(e) for e in np.asarray(v)], dtype="Int64")


def _flags(v):
    a = np.asarray(v)
    return pd.array([pd.NA if e == _NO_INT else bool(e) for e in a], dtype="boolean")


def _fit_frame(f, unit):
    d = pd.DataFrame({c: f[c] for c in _FIT_COLUMNS})
    d["fixes"] = np.asarray(f["fixes"], dtype=np.int64)
    d["iterations"] = _ints(f["iterations"])
    d["status"] = pd.Series(f["status"], dtype=object)
    d["n95_above_fixes"] = _flags(f["n95_above_fixes"])
    d["area_all_above_index"] = _flags(f["area_all_above_index"])
    d["unit"] = pd.Series([unit] * len(d), dtype=object)
    d = pd.concat([d, time_frame(f)], axis=1)
    d["note"] = pd.Series([n if n else None for n in f["note"]], dtype=object)
    return d


def _step_frame(st, unit):
    d = pd.DataFrame({c: st[c] for c in _STEP_COLUMNS})
    d["sample_size"] = np.asarray(st["sample_size"], dtype=np.int64)
    d["unit"] = pd.Series([unit] * len(d), dtype=object)
    return d


def _settings_of(s, minpts=None):
    keep = ("nboot", "initsz", "incr", "sizes", "crit", "maxit", "start", "unit", "draw",
            "repeat_move")
    return dict(minpts=minpts, **{k: s[k] for k in keep})


def _warn_dropped(sizes, fixes, who, many):
    """Listed sizes a set cannot draw are said once a call, at the first set bootstrapped
    that leaves some out, as the command line says them."""
    if not isinstance(sizes, list):
        return
    listed = set(sizes)
    for n, w in zip(fixes, who):
        dropped = sum(1 for v in listed if v > n - 1)
        if dropped:
            warnings.warn("sizes: %d of the sizes listed %s not from 3 to %d and left out for %s "
                          "(%d locations)%s" % (
                              dropped, "is" if dropped == 1 else "are", n - 1, w, n,
                              "; every set leaves out those outside 3 to its locations - 1"
                              if many else ""), stacklevel=3)
            return


def hr_bootstrap(x, y, nboot=1000, initsz=3, incr=1, crit=2, maxit=100, start=None,
                 seeds=None, threads=0, unit=None, sizes=None, draw="urand",
                 repeat_move="smallest"):
    """Home range area of one set of locations by bootstrapped convex polygons.

    x, y: east and north coordinates in a projected system (array-likes of equal length,
    3 or more, finite): metres with a `unit`, whose areas come out in that unit; without
    one, in any unit, the areas in its square. nboot: samples per sample
    size (1-2000); initsz, incr: the first sample size (3-999) and the step (1-999); crit:
    the multiple of the standard error of the normal interval; maxit: the regression's
    iteration limit; start: None or the start values of A and B; seeds: None (drawn
    afresh for every call, and returned) or two whole numbers from 1 to 32767; threads: 0 for every core; unit: None (the
    coordinates as given) or "m2", "ha", "km2": x and y are metres, divided by 1, 100 or
    1000 as the program reads whole metres with 0, 2 or 3 implied decimals, so the areas are
    the program's bit for bit, in that unit, which the results carry (longitude and
    latitude are refused); repeat_move: how a location that repeats one before it in the set
    is moved until it differs from all of them, "smallest" (to the next double east, so
    that every polygon is that of the positions) or "0.01" (east by 0.01 coordinate units,
    as earlier versions did, for results stored from them); sizes: the sample sizes drawn, as the
    command line's --sizes gives them: None for every incr-th size from initsz up to the
    number of locations - 1, "log:M" for M sizes (2 to the capacity) spaced evenly on a log
    scale from initsz to the number of locations - 1, rounded and made distinct, or a list
    (or array) of sizes from 3 to the capacity, in any order, of which those up to the
    number of locations - 1 are drawn (a warning says how many were left out); incr is not
    used with sizes, nor initsz with a list. At every size the work grows with the square
    of the number of locations, so sets of thousands are best drawn at fewer sizes. draw:
    "urand" draws a set of up to 500 locations by the program's own generator, as the
    program always has; "streams" draws it as larger sets are always drawn, each sample
    from a generator of its own, which gives every location the same chance (see the
    engine's docs/draws.md).

    Returns a Result with `steps` (a row per sample size, the last of all locations) and
    `fit` (one row); its `seeds` continue the random sequence in a next call (pass
    `seeds=previous.seeds` to chain calls as the program chains its sets, or
    `seeds=previous.seeds_start` to repeat a call exactly). Ctrl-C stops
    the run between sample sizes with KeyboardInterrupt.
    """
    x = check_coordinate(x, "x")
    y = check_coordinate(y, "y")
    if len(x) != len(y):
        raise ValueError("'x' and 'y' differ in length: %d and %d" % (len(x), len(y)))
    n = len(x)
    if n < 3:
        raise ValueError("at least 3 locations are needed, there are %d" % n)
    if n > capacity():
        raise ValueError("a set holds at most %d locations, there are %d" % (capacity(), n))
    s = check_settings(nboot=nboot, initsz=initsz, incr=incr, crit=crit, maxit=maxit,
                       start=start, seeds=seeds, threads=threads, unit=unit, sizes=sizes,
                       draw=draw, repeat_move=repeat_move)
    _warn_dropped(s["sizes"], [n], ["the set"], False)
    r = _run(np.ones(n, dtype=np.int32), None, x, y, None, 3, s, lambda row: "the locations")
    return Result(steps=_step_frame(r["steps"], unit), fit=_fit_frame(r["fits"], unit),
                  fixes=n, seeds=r["seeds"], seeds_start=r["seeds_start"],
                  seed_source=r["seed_source"], settings=_settings_of(s))


def _warn_returns(codes, label):
    """An id whose rows come back after another id's: each run of its rows is a set of its
    own. Said once a call, for the first such id, with how many sets come back in all."""
    if len(codes) < 2:
        return
    starts = np.concatenate(([0], np.flatnonzero(codes[1:] != codes[:-1]) + 1))
    seen, back = set(), []
    for k, at in enumerate(starts):
        c = int(codes[at])
        if c in seen:
            back.append((at, int(codes[starts[k - 1]])))
        seen.add(c)
    if back:
        at, after = back[0]
        more = len(back) - 1
        warnings.warn("%s comes back at row %d, after %s: its rows are not consecutive, so they "
                      "make more than one set%s; sort the rows by id, or give group=\"id\"" % (
                          label(at), at, label(int(np.flatnonzero(codes == after)[0])),
                          " (%d more sets come back so)" % more if more else ""), stacklevel=3)


def _grouped(codes):
    """The order that brings the rows of each id together, ids in order of first appearance,
    each id's rows in their order."""
    _, first, inverse = np.unique(codes, return_index=True, return_inverse=True)
    rank = np.empty(len(first), dtype=np.int64)
    rank[np.argsort(first, kind="stable")] = np.arange(len(first))
    return np.argsort(rank[inverse], kind="stable")


def hr_bootstrap_sets(data, id, x, y, date=None, periods=None, minpts=10, sizes=None,
                      group="consecutive", **settings):
    """Home range areas of many sets: consecutive rows of one `id` (and, with `periods`, of
    one period of months) form a set, as in the program's reading of a location file.

    data: a pandas DataFrame; id, x, y, date: column names, or arrays of one value per row;
    date: dates (datetime64, datetime.date or Timestamp), needed for `periods` and put in
    the results; periods: None, or the period (1-12) of each month from January; minpts:
    sets with fewer locations are skipped (and named in a warning); sizes: the sample sizes
    of every set, as in hr_bootstrap (None, "log:M" spaced to each set's locations - 1, or
    a list, of which each set draws those below its locations; a warning names the first
    set that leaves some out); group: "consecutive" (the program's reading: an id whose rows
    come back after another id's makes a further set, and a warning names it) or "id" (all
    rows of an id together, in their order, whatever rows lie between; ids in order of
    first appearance); settings: those of hr_bootstrap.

    Whole-number ids are the sets' `id`, as the program's files number their animals; other
    ids are numbered in order of appearance and kept as the sets' `name`.
    """
    if not isinstance(data, pd.DataFrame):
        raise TypeError("'data' must be a pandas DataFrame, not %s" % type(data).__name__)
    if len(data) == 0:
        raise ValueError("'data' has no rows")
    # One column for two roles would put every location on the line north = east.
    seen = {}
    for role, arg in (("id", id), ("x", x), ("y", y)):
        if isinstance(arg, str):
            if arg in seen:
                raise ValueError("'%s' and '%s' both name the column %r; give each its own "
                                 "column" % (seen[arg], role, arg))
            seen[arg] = role
    ids = column_of(data, id, "id")
    missing = np.flatnonzero(pd.isna(ids))
    if missing.size:
        raise ValueError("'id' is missing at row %d" % missing[0])
    xs = check_coordinate(column_of(data, x, "x"), "x")
    ys = check_coordinate(column_of(data, y, "y"), "y")
    dates = None if date is None else column_of(data, date, "date")
    parts, stamps = (None, None) if dates is None else date_parts(dates)
    periods = check_periods(periods)
    if periods is not None and dates is None:
        raise ValueError("'periods' needs 'date': the period of a location is that of its "
                         "month")
    minpts = whole_in(minpts, "minpts", LIMITS["minpts"][0], capacity(),
                      "locations a set needs to be estimated")
    if not isinstance(group, str) or group not in ("consecutive", "id"):
        raise ValueError("'group' must be \"consecutive\" or \"id\", not %r" % (group,))
    s = check_settings(sizes=sizes, **settings)

    codes, names = id_codes(ids)

    def label(row, codes=codes, names=names):
        return "id %s" % (codes[row] if names[row] is None else visible(names[row]))

    rows = None
    if group == "id":
        rows = _grouped(codes)
        codes, names, xs, ys = codes[rows], names[rows], xs[rows], ys[rows]
        if parts is not None:
            parts = {k: v[rows] for k, v in parts.items()}
            stamps = stamps[rows]
    else:
        _warn_returns(codes, label)

    unit = s["unit"]
    r = _run(codes, parts, xs, ys, periods, minpts, s, label, rows)

    first = np.asarray(r["sets"]["first_row"]) - 1
    fixes = np.asarray(r["sets"]["fixes"])
    last = first + fixes - 1
    sets = pd.DataFrame({"set": np.arange(1, len(first) + 1), "id": codes[first].astype(np.int64),
                         "name": pd.Series(names[first], dtype=object)})
    if dates is not None:
        sets["period"] = pd.array([periods[m - 1] for m in parts["month"][first]]
                                  if periods else [pd.NA] * len(first), dtype="Int64")
        sets["first_date"] = stamps[first]
        sets["last_date"] = stamps[last]
    else:
        sets["first_date"] = pd.Series([pd.NaT] * len(first), dtype="datetime64[ns]")
        sets["last_date"] = pd.Series([pd.NaT] * len(first), dtype="datetime64[ns]")
    sets["fixes"] = fixes.astype(np.int64)

    def keyed(set_numbers, frame):
        k = sets.iloc[np.asarray(set_numbers, dtype=np.int64) - 1].reset_index(drop=True)
        return pd.concat([k, frame.drop(columns=[c for c in frame.columns if c in k.columns])],
                         axis=1)

    steps = keyed(r["steps"]["set"], _step_frame(r["steps"], unit))
    fits = keyed(r["fits"]["set"], _fit_frame(r["fits"], unit))
    done = np.asarray(r["sets"]["analysed"]) != 0
    _warn_dropped(s["sizes"], list(sets["fixes"][done]), set_labels(sets[done]), True)
    skipped = sets[np.asarray(r["sets"]["analysed"]) == 0].reset_index(drop=True)
    if len(skipped):
        warnings.warn("skipped (fewer than %d locations): %s" % (minpts, "; ".join(
            "%s with %d" % (who, n) for who, n in zip(set_labels(skipped), skipped["fixes"]))),
            stacklevel=2)
    out = _settings_of(s, minpts)
    out["periods"] = periods
    return Result(steps=steps, fits=fits, skipped=skipped, sets=sets, seeds=r["seeds"],
                  seeds_start=r["seeds_start"], seed_source=r["seed_source"], settings=out)
