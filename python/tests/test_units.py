"""Areas in the unit asked for: metres given with a unit give the program's numbers bit for
bit, as it reads the same whole metres with 0, 2 or 3 implied decimals; longitude and
latitude given as metres are refused (warned about without a unit); repeated positions stay
where they are unless the earlier versions' move is asked for."""

import os
import warnings

import numpy as np
import pandas as pd
import pytest

import rangeboot
from conftest import EXAMPLES, compare, read_locations, run_program


def metres():
    """The example's fixes with the whole metres its file holds."""
    with open(os.path.join(EXAMPLES, "locations.dat")) as f:
        lines = f.read().splitlines()
    return read_locations().assign(north=[float(int(l[12:19])) for l in lines],
                                   east=[float(int(l[20:26])) for l in lines])


def settings_for(path, decimals, unit, nboot=200):
    """The example's saved defaults with both coordinates read with `decimals` implied
    decimals, fewer samples, and the unit stated."""
    with open(os.path.join(EXAMPLES, "defaults.def")) as f:
        lines = f.read().split("\n")
    assert lines[2] == " 1000" and lines[10] == " 13 19  2" and lines[11] == " 21 26  2"
    lines[2] = "%5d" % nboot
    lines[5] = ("(T 1,I2,T 4,I2,T 7,I2,T10,I2,T13,F7.%d,T21,F6.%d)" % (decimals, decimals)
                 ).ljust(60)
    lines[10] = " 13 19  %d" % decimals
    lines[11] = " 21 26  %d" % decimals
    while lines and lines[-1] == "":
        lines.pop()
    with open(path, "w") as f:
        f.write("\n".join(lines + ["UNIT " + unit]) + "\n")
    return str(path)


@pytest.mark.parametrize("unit,decimals", [("m2", 0), ("ha", 2), ("km2", 3)])
def test_metres_with_a_unit_give_the_programs_tables_bit_for_bit(unit, decimals, tmp_path):
    entries, fits, _ = run_program(tmp_path, settings_for(tmp_path / "s.def", decimals, unit))
    m = metres()
    r = rangeboot.hr_bootstrap_sets(m, id="id", x="east", y="north", date="date", nboot=200,
                                    seeds=(1234, 5678), unit=unit)
    compare(entries, r.steps, "entries")
    compare(fits, r.fits, "fits")
    assert set(r.fits["unit"]) == {unit}
    if unit == "ha":
        # The same areas as the hectometres the old scripts gave, without a unit.
        hm = m.assign(east=m["east"] / 100, north=m["north"] / 100)
        old = rangeboot.hr_bootstrap_sets(hm, id="id", x="east", y="north", nboot=200,
                                          seeds=(1234, 5678))
        assert list(old.fits["area_all"]) == list(r.fits["area_all"])
        assert list(old.fits["index"]) == list(r.fits["index"])


LON = 7.12 + 0.01 * np.cos(np.arange(30.0))
LAT = 46.5 + 0.01 * np.sin(np.arange(30.0))


def test_longitude_and_latitude_given_as_metres_are_refused():
    for unit in ("m2", "ha", "km2"):
        with pytest.raises(ValueError, match=r"x and y look like longitude and latitude.*"
                                             r"rangeprep --lon --lat"):
            rangeboot.hr_bootstrap(LON, LAT, nboot=10, seeds=(1, 2), unit=unit)
    with pytest.warns(UserWarning, match="square degrees"):
        rangeboot.hr_bootstrap(LON, LAT, nboot=10, seeds=(1, 2))
    # Projected metres near a grid's origin with a spread of more than a few units pass.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        rangeboot.hr_bootstrap(LON * 100, LAT, nboot=10, seeds=(1, 2))


def test_the_dens_square_is_one_hectare_unless_the_old_move_is_asked():
    # 100 m by 100 m, its corners and side middles, the north-east corner three more times.
    east = np.array([0, 100, 0, 100, 50, 100, 50, 0, 100, 100, 100]) + 511900.0
    north = np.array([0, 0, 100, 100, 0, 50, 100, 50, 100, 100, 100]) + 4512300.0
    new = rangeboot.hr_bootstrap(east, north, nboot=20, seeds=(5, 6), unit="ha")
    assert new.fit["area_all"][0] == pytest.approx(1.0, abs=1e-9)
    old = rangeboot.hr_bootstrap(east, north, nboot=20, seeds=(5, 6), unit="ha",
                                 repeat_move="0.01")
    assert old.fit["area_all"][0] == pytest.approx(1.015, abs=1e-9)
    with pytest.raises(ValueError, match="'repeat_move' must be \"smallest\" or \"0.01\""):
        rangeboot.hr_bootstrap(east, north, repeat_move="0.02")


def readme_table_lines():
    """The Python lines of the README (or of the documents beside it) that read the
    program's tables, as written there, each once."""
    import glob
    root = os.path.dirname(EXAMPLES)
    found = []
    for path in [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs",
                                                                                "*.md"))):
        if not os.path.exists(path):
            continue
        with open(path) as f:
            for l in f.read().splitlines():
                if l.lstrip().startswith(("e = pd.read_csv(", "f = pd.read_csv(")):
                    if l.strip() not in found:
                        found.append(l.strip())
    return found


def test_the_readmes_pandas_lines_read_every_number_of_the_tables_exactly(tmp_path):
    entries, fits, _ = run_program(tmp_path, os.path.join(EXAMPLES, "defaults.def"))
    code = readme_table_lines()
    assert len(code) == 2 and all("round_trip" in l for l in code), code
    here = {"pd": pd}
    cwd = os.getcwd()
    try:
        os.chdir(tmp_path)
        exec("\n".join(code), here)
    finally:
        os.chdir(cwd)
    # Python's float() of the text is correctly rounded: the program's double.
    for name, rows, frame in (("entries", entries, here["e"]), ("fits", fits, here["f"])):
        assert len(rows) == len(frame)
        for col in ("estimate", "std_err", "x_low", "y_high", "area_all", "index", "b", "n95"):
            if col not in frame.columns:
                continue
            want = [float(r[col]) if r[col] != "" else None for r in rows]
            got = [None if pd.isna(v) else float(v) for v in frame[col]]
            assert [repr(v) for v in got] == [repr(v) for v in want], (name, col)
