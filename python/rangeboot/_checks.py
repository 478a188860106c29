"""Argument checks. The limits are the engine's own table (_engine.limits(), from
run/limits.hpp): those the program's settings menu accepts, so that every setting used here
could also be entered there (and saved in its defaults file). A wrong type
is a TypeError, a wrong value a ValueError; both name the argument and the value."""

import numbers
import re

import numpy as np
import pandas as pd

from . import _engine

AREA_UNITS = ("ha", "km2", "m2")
# How a location that repeats one before it in its set is moved: to the next double east
# (areas are those of the positions), or east by 0.01 coordinate units as earlier versions
# did.
REPEAT_MOVES = ("smallest", "0.01")

# The settings' limits by argument name, each (lo, hi), and crit_below.
LIMITS = _engine.limits()


def _is_number(v):
    return isinstance(v, numbers.Real) and not isinstance(v, (bool, np.bool_))


def _whole_between(v, lo, hi):
    """A number that is a whole number from lo to hi; Python's ints of any size (2**64)
    compared as they are, not through a float or an int64."""
    if isinstance(v, numbers.Integral):
        return lo <= int(v) <= hi
    return bool(np.isfinite(v)) and v == int(v) and lo <= v <= hi


def whole_in(value, name, lo, hi, what=None):
    tail = "" if what is None else " (%s)" % what
    if not _is_number(value):
        raise TypeError("'%s' must be a whole number from %d to %d%s, not %r"
                        % (name, lo, hi, tail, value))
    if not _whole_between(value, lo, hi):
        raise ValueError("'%s' must be a whole number from %d to %d%s, not %r"
                         % (name, lo, hi, tail, value))
    return int(value)


def _pair(value, name, check, what):
    try:
        v = list(value)
    except TypeError:
        raise TypeError("'%s' must be None or %s, not %r" % (name, what, value)) from None
    if len(v) != 2 or not all(_is_number(e) for e in v):
        raise TypeError("'%s' must be None or %s, not %r" % (name, what, value))
    if not all(check(e) for e in v):
        raise ValueError("'%s' must be None or %s, not %r" % (name, what, value))
    return v


def check_sizes(sizes):
    """The sample sizes, as the command line's --sizes takes them: None for every incr-th
    size from initsz, "log:M" for M sizes spaced evenly on a log scale from initsz to a
    set's locations - 1, or the sizes themselves (any order; a set draws those below its
    locations). Returns None, "log:M" or a list of ints."""
    if sizes is None:
        return None
    low, cap = LIMITS["sizes"]
    log_low, log_cap = LIMITS["log_sizes"]
    what = ("'sizes' must be None, \"log:M\" with M a whole number from %d to %d, or whole "
            "numbers from %d to %d (the sample sizes), not %r"
            % (log_low, log_cap, low, cap, sizes))
    if isinstance(sizes, str):
        m = re.fullmatch(r"log:([0-9]+)", sizes)
        if not m or not log_low <= int(m.group(1)) <= log_cap:
            raise ValueError(what)
        return "log:%d" % int(m.group(1))
    if isinstance(sizes, (bytes, dict)) or _is_number(sizes):
        raise TypeError(what)
    try:
        v = list(sizes)
    except TypeError:
        raise TypeError(what) from None
    if not v:
        raise ValueError(what)
    for k, e in enumerate(v):
        if not _is_number(e):
            raise TypeError("'sizes' must be whole numbers from %d to %d (the sample sizes): "
                            "element %d is %r" % (low, cap, k, e))
        if not _whole_between(e, low, cap):
            raise ValueError("'sizes' must be whole numbers from %d to %d (the sample sizes): "
                             "element %d is %r" % (low, cap, k, e))
    return [int(e) for e in v]


def _useful_threads(n):
    """Threads beyond the engine's cap (the processors, or 16 on a smaller machine) add no
    speed, only the workspace each holds: the engine starts no more, and says so here."""
    cap = _engine.thread_cap()
    if n > cap:
        import warnings
        warnings.warn("threads=%d: threads beyond the processors add no speed, only memory; "
                      "%d are used" % (n, cap), stacklevel=4)
    return n


def check_settings(nboot=1000, initsz=3, incr=1, crit=2, maxit=100, start=None, seeds=None,
                   threads=0, unit=None, sizes=None, draw="urand", repeat_move="smallest"):
    s = {
        "nboot": whole_in(nboot, "nboot", *LIMITS["nboot"], "bootstrap samples per sample size"),
        "initsz": whole_in(initsz, "initsz", *LIMITS["initsz"], "the first sample size"),
        "incr": whole_in(incr, "incr", *LIMITS["incr"], "the step between sample sizes"),
        "maxit": whole_in(maxit, "maxit", *LIMITS["maxit"], "regression iterations"),
        "threads": _useful_threads(whole_in(threads, "threads", 0, LIMITS["threads"][1],
                                             "0 takes every core")),
    }
    # From crit_below on the program's settings page and defaults file could not show the
    # value.
    below = LIMITS["crit_below"]
    if not _is_number(crit):
        raise TypeError("'crit' must be a number above 0 and below %g, not %r" % (below, crit))
    if not (np.isfinite(crit) and 0 < crit < below):
        raise ValueError("'crit' must be a number above 0 and below %g, not %r" % (below, crit))
    s["crit"] = float(crit)
    s["start"] = None if start is None else [float(v) for v in _pair(
        start, "start", np.isfinite, "two finite numbers, the start values of A and B")]
    seed_low, seed_high = LIMITS["seeds"]
    s["seeds"] = None if seeds is None else [int(v) for v in _pair(
        seeds, "seeds", lambda e: np.isfinite(e) and e == int(e) and seed_low <= e <= seed_high,
        "two whole numbers from %d to %d" % (seed_low, seed_high))]
    if unit is not None and (not isinstance(unit, str) or unit not in AREA_UNITS):
        raise ValueError("'unit' must be None or one of %s, not %r"
                         % (", ".join('"%s"' % u for u in AREA_UNITS), unit))
    s["unit"] = unit
    s["sizes"] = check_sizes(sizes)
    if not isinstance(draw, str) or draw not in ("urand", "streams"):
        raise ValueError("'draw' must be \"urand\" or \"streams\", not %r" % (draw,))
    s["draw"] = draw
    if not isinstance(repeat_move, str) or repeat_move not in REPEAT_MOVES:
        raise ValueError("'repeat_move' must be \"smallest\" or \"0.01\", not %r"
                         % (repeat_move,))
    s["repeat_move"] = repeat_move
    return s


def check_coordinate(v, name):
    """A coordinate column: numeric and finite everywhere, the first bad row named (rows
    count from 0, as positions in Python do)."""
    a = _plain(v)
    if a.ndim != 1:
        raise ValueError("'%s' must be one-dimensional, not of shape %s" % (name, a.shape))
    if a.dtype.kind not in "iuf" :
        raise TypeError("'%s' must be numeric, not of dtype %s" % (name, a.dtype))
    a = a.astype(np.float64)
    bad = np.flatnonzero(~np.isfinite(a))
    if bad.size:
        more = "" if bad.size == 1 else " (and %d more rows)" % (bad.size - 1)
        raise ValueError("'%s' must be finite: row %d is %r%s"
                         % (name, bad[0], float(a[bad[0]]), more))
    return a


def check_periods(periods):
    if periods is None:
        return None
    low, high = LIMITS["periods"]
    what = ("'periods' must be None or 12 whole numbers from %d to %d, the period of each "
            "month from January, not %r" % (low, high, periods))
    try:
        p = list(periods)
    except TypeError:
        raise TypeError(what) from None
    if not all(_is_number(v) for v in p):
        raise TypeError(what)
    if len(p) != 12 or not all(np.isfinite(v) and v == int(v) and low <= v <= high for v in p):
        raise ValueError(what)
    return [int(v) for v in p]


def _plain(v):
    """Values as numpy holds them: pandas' nullable columns (Int64, Float64, boolean) become
    plain numbers when they have no missing value, floats with NaN where they have (refused
    later with their row); other columns as they are."""
    if isinstance(v, (pd.Series, pd.Index)) or isinstance(v, pd.api.extensions.ExtensionArray):
        dtype = getattr(v, "dtype", None)
        if isinstance(dtype, pd.api.extensions.ExtensionDtype) and getattr(
                dtype, "kind", "O") in "iuf":
            has_na = bool(pd.isna(v).any())
            if dtype.kind == "f" or has_na:
                return np.asarray(v.to_numpy(dtype=np.float64, na_value=np.nan))
            return np.asarray(v.to_numpy(dtype=np.int64))
        return np.asarray(v.to_numpy() if hasattr(v, "to_numpy") else v)
    return np.asarray(v)


def column_of(data, arg, name):
    """A column of `data` named by a string, or an array of one value per row."""
    if isinstance(arg, str):
        if arg not in data.columns:
            raise ValueError("'data' has no column %r (given as '%s')" % (arg, name))
        return _plain(data[arg])
    if np.ndim(arg) == 0:
        raise TypeError("'%s' must be the name of a column of 'data' (a string) or hold one "
                        "value per row (%d), not %r" % (name, len(data), arg))
    a = _plain(arg)
    if a.ndim != 1 or len(a) != len(data):
        raise ValueError("'%s' must name a column of 'data' or hold one value per row (%d), "
                         "not %d" % (name, len(data), a.size if a.ndim == 1 else -1))
    return a


def date_parts(date):
    """Month, day and year of each date, and the dates as pandas timestamps; a missing date
    is refused with its row."""
    if isinstance(date, np.ndarray) and date.dtype.kind in "OUS":
        if not all(isinstance(v, (pd.Timestamp, np.datetime64)) or hasattr(v, "year")
                   or v is None or (isinstance(v, float) and np.isnan(v)) for v in date):
            bad = next(v for v in date if not hasattr(v, "year"))
            raise TypeError("'date' must hold dates (datetime64, datetime.date or pandas "
                            "Timestamp), not %s such as %r" % (type(bad).__name__, bad))
    elif not (isinstance(date, np.ndarray) and date.dtype.kind == "M"):
        raise TypeError("'date' must hold dates (datetime64, datetime.date or pandas "
                        "Timestamp), not of dtype %s" % getattr(date, "dtype", type(date)))
    d = pd.DatetimeIndex(pd.to_datetime(pd.Series(date)))
    bad = np.flatnonzero(d.isna())
    if bad.size:
        raise ValueError("'date' is missing at row %d" % bad[0])
    return {"month": d.month.to_numpy(np.int32), "day": d.day.to_numpy(np.int32),
            "year": d.year.to_numpy(np.int32)}, d


def id_codes(ids):
    """The sets' animal numbers and names from an id column: whole numbers are the numbers
    (as the program's files number animals) with no name; other ids are numbered in order of
    appearance and kept as the names."""
    numbered = ids.dtype.kind in "iu" or (
        ids.dtype.kind == "f" and np.all(ids == np.round(ids)))
    if numbered and np.any(np.abs(ids.astype(np.float64)) >= 2 ** 31 - 1):
        numbered = False
    if numbered:
        return ids.astype(np.int64).astype(np.int32), np.full(len(ids), None, dtype=object)
    text = np.array([str(v) for v in ids], dtype=object)
    keys = {}
    codes = np.array([keys.setdefault(v, len(keys) + 1) for v in text], dtype=np.int32)
    return codes, text
