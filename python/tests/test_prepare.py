"""hr_prepare against the built rangeprep: the same export gives the same animals, dates and
coordinates, to the bit, and what was left out is said."""

import os
import subprocess
import warnings

import numpy as np
import pandas as pd
import pytest

import rangeboot
from conftest import program


def rangeprep():
    exe = os.path.join(os.path.dirname(program()), "rangeprep")
    if not os.access(exe, os.X_OK):
        pytest.skip("rangeprep is not built beside rangeboot (%s)" % exe)
    return exe


# Two animals in longitude and latitude, interleaved and out of order, with a repeat, a
# (0, 0) null fix and a fix a day apart.
EXPORT = pd.DataFrame({
    "animal": ["Ann", "Bo", "Ann", "Ann", "Bo", "Ann", "Bo", "Ann", "Bo", "Ann"],
    "timestamp": ["2026-03-02T06:00:00", "2026-03-01T06:00:00", "2026-03-01T06:00:00",
                  "2026-03-03T06:00:00+01:00", "2026-03-02T06:00:00", "2026-03-03T05:00:00Z",
                  "2026-03-03T06:00:00", "2026-03-04T06:00:00", "2026-03-04T06:00:00",
                  "2026-03-05T06:00:00"],
    "lon": [10.01234, 10.2, 10.00011, 10.02001, 10.21, 10.02001, 0.0, 10.03, 10.2301,
            10.00999],
    "lat": [50.00012, 50.1, 50.01001, 50.02, 50.11, 50.02, 0.0, 49.99, 50.1201, 50.0003],
})


def rangeprep_fixes(tmp_path, extra=()):
    """rangeprep's location file for the export, as ids, dates and metres."""
    csv = tmp_path / "fixes.csv"
    EXPORT.to_csv(csv, index=False)
    done = subprocess.run([rangeprep(), "--id", "animal", "--time", "timestamp", "--lon", "lon",
                           "--lat", "lat", *extra, str(csv), str(tmp_path / "locs.dat"),
                           str(tmp_path / "locs.def")], capture_output=True, text=True)
    if done.returncode != 0 and "PROJ" in done.stderr:
        pytest.skip("rangeprep was built without PROJ")
    assert done.returncode == 0, done.stderr
    with open(tmp_path / "locs.def") as f:
        d = f.read().splitlines()
    decimals = int(d[10][6:9])
    rows = []
    with open(tmp_path / "locs.dat") as f:
        for l in f:
            # The centimetres of the 11-column fields, as metres.
            rows.append((int(l[0:4]), int(l[11:15]), int(l[5:7]), int(l[8:10]),
                         int(l[28:39]) / 100, int(l[16:27]) / 100))
    return rows, decimals, d[-1]


@pytest.mark.parametrize("extra,kw", [((), {}), (("--equal-area",), {"equal_area": True}),
                                      (("--every", "1d"), {"every": "1d"})])
def test_hr_prepare_gives_rangepreps_coordinates(tmp_path, extra, kw):
    want, decimals, unit_record = rangeprep_fixes(tmp_path, extra)
    with warnings.catch_warnings(record=True) as said:
        warnings.simplefilter("always")
        got = rangeboot.hr_prepare(EXPORT, id="animal", time="timestamp", x="lon", y="lat",
                                   lonlat=True, **kw)
    rows = [(int(r.id), r.date.year, r.date.month, r.date.day, r.east, r.north)
            for r in got.itertuples()]
    assert [r[:4] for r in rows] == [w[:4] for w in want]
    assert [repr(r[4]) for r in rows] == [repr(w[4]) for w in want]
    assert [repr(r[5]) for r in rows] == [repr(w[5]) for w in want]
    assert unit_record == "UNIT " + got.attrs["unit"]
    assert list(got["name"].unique()) == ["Ann", "Bo"]
    # The null fix is said as rangeprep says it.
    assert any("exactly 0, 0" in str(w.message) for w in said)
    if not kw:
        assert got.attrs["projection"]["Ann"] == "UTM zone 32N (EPSG:32632)"
    # Ready for the bootstrap in the unit chosen (too few fixes to estimate here).
    assert decimals == {"m2": 2, "ha": 4, "km2": 5}[got.attrs["unit"]]


def test_hr_prepare_refuses_what_rangeprep_refuses():
    # (East and north here, so that a build without PROJ says the same.)
    with pytest.raises(ValueError, match="--every"):
        rangeboot.hr_prepare(EXPORT, id="animal", time="timestamp", x="lon", y="lat",
                             every="1 day")
    with pytest.raises(ValueError, match="no usable fix"):
        rangeboot.hr_prepare(EXPORT.assign(timestamp="never"), id="animal", time="timestamp",
                             x="lon", y="lat")
