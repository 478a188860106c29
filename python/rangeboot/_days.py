"""The area of consecutive days: for every set with dates and every window length w from 1
to the calendar days tracked, the convex-polygon areas of all windows of w consecutive days,
then the three curve models and the verdict on tracking time. The computation is the
program's own (its --days table and the days_ columns of its fits table)."""

import numpy as np
import pandas as pd

from . import _engine
from ._checks import (check_coordinate, check_periods, check_settings, column_of, date_parts,
                      id_codes)

_NO_INT = np.iinfo(np.int32).min
# The days_ columns of the fits, in the program's order.
DAYS_MODEL_COLUMNS = ["days_" + c for c in (
    "exp_a", "exp_a_low", "exp_a_high", "exp_b", "exp_n95", "exp_aicc", "hyp_a", "hyp_a_low",
    "hyp_a_high", "hyp_k", "hyp_n95", "hyp_aicc", "pow_c", "pow_z", "pow_aicc")]


FIXES_MODEL_COLUMNS = ["fixes_" + c[len("days_"):] for c in DAYS_MODEL_COLUMNS]


def time_frame(f):
    """The fits' columns of tracking time (the program's fits table after its unit): the
    models of the bootstrap's curve (fixes_) and of the consecutive-days curve (days_), the
    best of each, whether the fitted curve misses the means, the days and the verdict."""
    d = pd.DataFrame({c: np.asarray(v, dtype=np.float64) for c, v in
                      zip(FIXES_MODEL_COLUMNS + DAYS_MODEL_COLUMNS, f["time_models"])})
    d.insert(len(FIXES_MODEL_COLUMNS), "fixes_best",
             pd.Series([b or None for b in f["fixes_best"]], dtype=object))
    d["days_best"] = pd.Series([b or None for b in f["days_best"]], dtype=object)
    d["misses_means"] = pd.array([pd.NA if e == _NO_INT else bool(e)
                                  for e in np.asarray(f["misses_means"])], dtype="boolean")
    d["days_with_fixes"] = _ints(f["days_with_fixes"])
    d["span_days"] = _ints(f["span_days"])
    d["time_verdict"] = pd.Series([v or None for v in f["time_verdict"]], dtype=object)
    return d


def _ints(v):
    return pd.array([pd.NA if e == _NO_INT else int(e) for e in np.asarray(v)], dtype="Int64")


def _dates(year, month, day):
    return pd.Series([pd.NaT if y == _NO_INT else pd.Timestamp(int(y), int(m), int(d))
                      for y, m, d in zip(year, month, day)], dtype="datetime64[ns]")


class Days:
    """The result of hr_days: `days` (a row per set with dates and window length) and
    `fits` (a row per set: its curve's models and verdict)."""

    def __init__(self, days, fits):
        self.days = days
        self.fits = fits

    def __repr__(self):
        f = self.fits
        out = ["Consecutive days of %d set%s" % (len(f), "" if len(f) == 1 else "s")]
        for _, r in f.iterrows():
            who = r["id"] if r["name"] is None else r["name"]
            if pd.isna(r["span_days"]):
                what = "no calendar dates"
            else:
                what = "%s to %s, %d days, %d with fixes: %s" % (
                    r["first_date"].date(), r["last_date"].date(), r["span_days"],
                    r["days_with_fixes"], r["time_verdict"] or "no verdict")
            out.append("  id %s  %s" % (who, what))
        return "\n".join(out)

    def plot(self, which=None, file=None, columns=1):
        """Each set's consecutive-days panel, with its three models and its verdict: see
        rangeboot.plot."""
        from ._plot import plot
        return plot(self, which=which, file=file, columns=columns)


def hr_days(data, id, x, y, date, periods=None, unit=None):
    """The area of consecutive days of many sets, formed as hr_bootstrap_sets forms them.

    data: a pandas DataFrame; id, x, y, date: column names, or arrays of one value per row;
    date: dates or date-times (a date-time's day is its calendar day as it is written);
    periods: None, or the period (1-12) of each month from January; unit: None (x and y
    as given, areas in the square of their unit) or "ha", "km2", "m2" (x and y in metres,
    areas in that unit), as for hr_bootstrap_sets.

    A window runs from one calendar day to the day w - 1 after it, for every first day from
    the first date to the last date less w - 1; windows without a fix are left out, and a
    window of fewer than three distinct positions has area 0. The row w = span_days is the
    polygon of all fixes. The models A (1 - exp(-B w)), A w / (K + w) and c w^z are fitted
    by least squares to the means and compared by AICc (an asymptotic model must beat the
    power law by more than 2); "NOT SETTLED" needs the power law best with an exponent of
    at least 0.5, slower growth takes the better asymptotic model's verdict; sets with fewer
    than 10 days with fixes get no verdict.

    Returns a Days with `days` (the columns of the program's --days table but its `file`)
    and `fits` (the set's columns, then days_exp_a ... days_pow_aicc, days_best,
    time_verdict, unit and note). There are no random numbers.
    """
    if not isinstance(data, pd.DataFrame):
        raise TypeError("'data' must be a pandas DataFrame, not %s" % type(data).__name__)
    if len(data) == 0:
        raise ValueError("'data' has no rows")
    if date is None:
        raise ValueError("'date' is needed: the curve counts calendar days")
    ids = column_of(data, id, "id")
    missing = np.flatnonzero(pd.isna(ids))
    if missing.size:
        raise ValueError("'id' is missing at row %d" % missing[0])
    xs = check_coordinate(column_of(data, x, "x"), "x")
    ys = check_coordinate(column_of(data, y, "y"), "y")
    parts, _ = date_parts(column_of(data, date, "date"))
    periods = check_periods(periods)
    unit = check_settings(unit=unit)["unit"]

    codes, names = id_codes(ids)
    r = _engine.run_days(codes, parts["month"], parts["day"], parts["year"], ys, xs,
                         periods or [], unit or "")
    s = r["sets"]
    first = np.asarray(s["first_row"]) - 1
    sets = pd.DataFrame({
        "set": np.asarray(s["set"], dtype=np.int64), "id": codes[first].astype(np.int64),
        "name": pd.Series(names[first], dtype=object),
        "first_date": _dates(s["first_year"], s["first_month"], s["first_day"]),
        "last_date": _dates(s["last_year"], s["last_month"], s["last_day"]),
        "fixes": np.asarray(s["fixes"], dtype=np.int64),
        "days_with_fixes": _ints(s["days_with_fixes"]), "span_days": _ints(s["span_days"])})
    rows = r["rows"]
    key = sets.drop(columns=["fixes"]).iloc[np.asarray(rows["set"], dtype=np.int64) - 1]
    days = pd.concat([key.reset_index(drop=True), pd.DataFrame({
        "w": np.asarray(rows["w"], dtype=np.int64),
        "windows": np.asarray(rows["windows"], dtype=np.int64),
        "mean": rows["mean"], "sd": rows["sd"], "min": rows["min"], "max": rows["max"],
        "unit": pd.Series([unit] * len(rows["w"]), dtype=object)})], axis=1)
    fits = sets.copy()
    for name, values in zip(DAYS_MODEL_COLUMNS, s["models"]):
        fits[name] = np.asarray(values)
    fits["days_best"] = pd.Series([b or None for b in s["best"]], dtype=object)
    fits["time_verdict"] = pd.Series([v or None for v in s["time_verdict"]], dtype=object)
    fits["unit"] = pd.Series([unit] * len(fits), dtype=object)
    fits["note"] = pd.Series([n or None for n in s["notes"]], dtype=object)
    return Days(days, fits)
