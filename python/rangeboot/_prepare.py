"""Preparing GPS fixes as rangeprep does, by rangeprep's own code: per animal, time order,
one fix per moment, (0, 0) and polar fixes left out, thinning, the projection, and the
coordinates to the centimetre, returned as metres ready for hr_bootstrap_sets."""

import warnings

import numpy as np
import pandas as pd

from . import _engine
from ._checks import column_of


def _text(v):
    """A value as the CSV text rangeprep reads: floats in the shortest form that reads back
    to the same double, times in ISO 8601."""
    if v is None or (isinstance(v, float) and np.isnan(v)) or v is pd.NaT:
        return ""
    if isinstance(v, (pd.Timestamp, np.datetime64)):
        return pd.Timestamp(v).isoformat()
    if hasattr(v, "isoformat"):
        return v.isoformat()
    if isinstance(v, (float, np.floating)):
        return repr(float(v))
    return str(v)


def _field(s):
    s = _text(s)
    return '"' + s.replace('"', '""') + '"' if any(c in s for c in ',"\r\n') else s


def hr_prepare(data, id, time, x, y, lonlat=False, utm_zone=None, equal_area=False,
               every=None, thin=None, unit=None):
    """Fixes as rangeprep prepares them, by the same code: per animal, sorted by time (a
    stable sort), one fix per moment, fixes at exactly (0, 0) and, for UTM, beyond 84 N or
    80 S left out, thinned by `every` (a duration such as "1d", "12h", "1h30min": a fix is
    kept only when at least that long has passed since the animal's last fix kept) or by
    `thin` (every Nth fix), and projected.

    data: a pandas DataFrame; id, time, x, y: its columns (names) or arrays of one value per
    row; time: ISO 8601 texts or dates and times; x, y: east and north metres, or with
    `lonlat=True` longitude and latitude, projected into the UTM zone of each animal's
    median position (`utm_zone`, such as "32" or "32N", for one zone) or with
    `equal_area=True` an equal-area projection centred on it. unit: None (chosen from the
    areas as rangeprep chooses it) or "m2", "ha", "km2".

    Returns a DataFrame with `id` (the animals numbered 1, 2, ... in order of first
    appearance), `name`, `date`, `east` and `north` in metres, to the centimetre as
    rangeprep writes them, animal after animal in time order; its `attrs` hold the `unit`
    for hr_bootstrap_sets, each animal's `projection`, and rangeprep's `summary` of what was
    left out. Rows left out and rangeprep's warnings are said in a warning.
    """
    if not isinstance(data, pd.DataFrame):
        raise TypeError("'data' must be a pandas DataFrame, not %s" % type(data).__name__)
    cols = [column_of(data, a, n) for a, n in ((id, "id"), (time, "time"), (x, "x"), (y, "y"))]
    lines = ["id,time,x,y"]
    for row in zip(*cols):
        lines.append(",".join(_field(v) for v in row))
    text = "\n".join(lines) + "\n"
    opts = ["--id", "id", "--time", "time"]
    opts += ["--lon", "x", "--lat", "y"] if lonlat else ["--east", "x", "--north", "y"]
    if utm_zone is not None:
        opts += ["--utm-zone", str(utm_zone)]
    if equal_area:
        opts.append("--equal-area")
    if every is not None:
        opts += ["--every", str(every)]
    if thin is not None:
        opts += ["--thin", str(thin)]
    if unit is not None:
        opts += ["--unit", str(unit)]
    r = _engine.prepare(text, opts)
    names = list(r["names"])
    animal = np.asarray(r["animal"], dtype=np.int64)
    out = pd.DataFrame({
        "id": animal,
        "name": pd.Series([names[k - 1] for k in animal], dtype=object),
        "date": pd.to_datetime(pd.DataFrame({"year": r["year"], "month": r["month"],
                                             "day": r["day"]})),
        "east": np.asarray(r["east"], dtype=np.float64),
        "north": np.asarray(r["north"], dtype=np.float64),
    })
    # rangeprep's summary without the lines about the files it writes.
    summary = [l for l in r["summary"].splitlines()
               if not l.startswith(("wrote ", "rangeprep: data: ", "areas are in "))]
    out.attrs["unit"] = r["unit"]
    out.attrs["projection"] = dict(zip(names, r["projections"]))
    out.attrs["summary"] = "\n".join(summary)
    said = [l.strip() for l in summary if l.startswith("  left out ")]
    said += [l.replace("rangeprep: warning: ", "") for l in r["warnings"].splitlines()]
    if said:
        warnings.warn("; ".join(said), stacklevel=2)
    return out
