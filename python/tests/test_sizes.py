"""Schedules of sample sizes: "log:M" and a list of sizes give exactly the numbers of the
program's tables under the same --sizes, through both entry points; the settings keep the
schedule and the print shows it; a bad schedule is refused naming `sizes` and the value."""

import os
import warnings

import numpy as np
import pandas as pd
import pytest

import rangeboot
from conftest import EXAMPLES, compare, read_locations, run_program

L = read_locations()
CAP = rangeboot.capacity()


def generated(n=2000):
    """One animal of 2000 fixes in the example's columns (hundredths in whole numbers), from
    a rule the R tests share: distinct points spread over a square of 200 by 200, six a
    day."""
    k = np.arange(1, n + 1)
    return pd.DataFrame({
        "id": 1,
        "date": pd.Timestamp(2026, 1, 1) + pd.to_timedelta((k - 1) // 6, unit="D"),
        "north": (4500000 + (k * 7919) % 20011) / 100,
        "east": (500000 + (k * 104729) % 19997) / 100})


def write_locations(d, path):
    """Locations as the example's saved defaults read them: ID 1-2, month 4-5, day 7-8, year
    10-11, north 13-19 and east 21-26 with two implied decimals."""
    with open(path, "w") as f:
        for row in d.itertuples():
            f.write("%2d %2d %2d %2d %7d %6d\n" % (
                row.id, row.date.month, row.date.day, row.date.year % 100,
                round(row.north * 100), round(row.east * 100)))
    return str(path)


def cheap_settings(path):
    """The example's saved defaults with 50 samples per sample size, to keep the runs
    cheap."""
    with open(os.path.join(EXAMPLES, "defaults.def")) as f:
        lines = f.read().split("\n")
    assert lines[2] == " 1000"
    lines[2] = "   50"
    with open(path, "w") as f:
        f.write("\n".join(lines))
    return str(path)


SCHEDULES = {
    # Twelve log-spaced sizes of a set of thousands, the case the schedule is for.
    "log:12 on 2000 fixes": dict(data=generated(), option="log:12", sizes="log:12"),
    # Out of order, repeated, and 60 above two of the example's sets, which leave it out.
    "a list on the example": dict(data=None, option="60,5,10,20,40,5",
                                  sizes=np.array([60, 5, 10, 20, 40, 5])),
}


@pytest.mark.parametrize("name", sorted(SCHEDULES))
def test_a_schedule_gives_the_programs_tables(name, tmp_path):
    sc = SCHEDULES[name]
    d = L if sc["data"] is None else sc["data"]
    input = None if sc["data"] is None else write_locations(d, tmp_path / "locations.dat")
    said = []
    entries, fits, _ = run_program(tmp_path, cheap_settings(tmp_path / "cheap.def"),
                                   ("--sizes", sc["option"]), input, said)
    with warnings.catch_warnings(record=True) as warned:
        warnings.simplefilter("always")
        r = rangeboot.hr_bootstrap_sets(d, id="id", x="east", y="north", date="date", nboot=50,
                                        seeds=(1234, 5678), sizes=sc["sizes"])
    compare(entries, r.steps, "entries")
    compare(fits, r.fits, "fits")
    if isinstance(sc["sizes"], str):
        assert r.settings["sizes"] == "log:12"
        # Twelve distinct rising sizes from 3 to 1999, then all 2000.
        n = list(r.steps["sample_size"])
        assert len(n) == 13 and n[0] == 3 and n[-2:] == [1999, 2000]
        assert all(b > a for a, b in zip(n, n[1:]))
        assert not warned
        # One set alone draws the same, from the same seeds.
        one = rangeboot.hr_bootstrap(d["east"], d["north"], nboot=50, seeds=(1234, 5678),
                                     sizes="log:12")
        compare(entries, one.steps, "one set's entries", keyed=False)
        compare(fits, one.fit, "one set's fit", keyed=False)
    else:
        assert r.settings["sizes"] == [60, 5, 10, 20, 40, 5]
        # Each set draws the listed sizes below its locations, and both say so once, at the
        # first set that leaves one out.
        for _, f in r.fits.iterrows():
            drawn = list(r.steps["sample_size"][r.steps["id"] == f["id"]])
            assert drawn == [v for v in (5, 10, 20, 40, 60) if v < f["fixes"]] + [f["fixes"]]
        assert [str(w.message) for w in warned] == [
            "sizes: 1 of the sizes listed is not from 3 to 47 and left out for id 2 2026-03-01 "
            "to 2026-05-29 (48 locations); every set leaves out those outside 3 to its "
            "locations - 1"]
        assert any("--sizes: 1 of the sizes listed is not from 3 to 47 and left out for ID 2 "
                   "(48 locations)" in line for line in said)


@pytest.mark.parametrize("sizes,one,summary", [
    ("log:6", "Home range bootstrap of 48 locations: 20 samples at sizes 3, 5, 9, 16, 27, 47, all",
     "Home range bootstrap: 20 samples per sample size, 6 sizes on a log scale from first size 3,"),
    ([30, 3, 4, 5, 6, 10, 20, 30],
     "Home range bootstrap of 48 locations: 20 samples at sizes 3, 4, 5, ..., 30, all",
     "Home range bootstrap: 20 samples per sample size, sizes 3, 4, 5, ..., 30,"),
    (None, "Home range bootstrap of 48 locations: 20 samples at sizes 3, 4, ..., all",
     "Home range bootstrap: 20 samples per sample size, first size 3, step 1,"),
])
def test_print_and_summary_show_the_schedule(sizes, one, summary):
    two = L[L["id"] == 2]
    r = rangeboot.hr_bootstrap(two["east"], two["north"], nboot=20, seeds=(1, 2), sizes=sizes)
    assert str(r).split("\n")[0] == one
    assert str(r.summary()).split("\n")[0] == summary


def test_print_of_many_sets_shows_the_schedule():
    r = rangeboot.hr_bootstrap_sets(L, id="id", x="east", y="north", nboot=20, seeds=(1, 2),
                                    sizes="log:5", unit="ha")
    assert str(r).split("\n")[0] == (
        "Home range bootstrap of 3 sets (3 estimated, 0 skipped with fewer than 10 locations): "
        "20 samples per size, 5 sizes on a log scale from first size 3, areas in ha")


LOG_NEEDS = "'sizes' must be None, \"log:M\" with M a whole number from 2 to %d" % CAP
WHOLE = r"'sizes' must be whole numbers from 3 to %d \(the sample sizes\): " % CAP


@pytest.mark.parametrize("sizes,error,message", [
    ("log:1", ValueError, LOG_NEEDS + r".*not 'log:1'$"),
    ("log:%d" % (CAP + 1), ValueError, r"not 'log:%d'$" % (CAP + 1)),
    ("log:", ValueError, r"not 'log:'$"),
    ("log:x", ValueError, r"not 'log:x'$"),
    ("log: 5", ValueError, r"not 'log: 5'$"),
    ("LOG:5", ValueError, r"not 'LOG:5'$"),
    ("log:٥", ValueError, r"not 'log:٥'$"),  # a digit, but not one of the command line's
    ("3,5,10", ValueError, r"not '3,5,10'$"),
    (b"log:5", TypeError, r"not b'log:5'$"),
    (12, TypeError, r"not 12$"),
    ([], ValueError, r"not \[\]$"),
    ([2], ValueError, WHOLE + r"element 0 is 2$"),
    ([3, 2.5], ValueError, WHOLE + r"element 1 is 2.5$"),
    ([3, np.nan], ValueError, WHOLE + r"element 1 is nan$"),
    ([3, 4, np.inf], ValueError, WHOLE + r"element 2 is inf$"),
    (np.array([CAP + 1]), ValueError, WHOLE + r"element 0 is %d$" % (CAP + 1)),
    ([3, "4"], TypeError, WHOLE + r"element 1 is '4'$"),
    ([3, True], TypeError, WHOLE + r"element 1 is True$"),
    (np.array([[3, 4]]), TypeError, WHOLE + r"element 0 is array"),
])
def test_bad_schedules_are_refused_naming_sizes_and_the_value(sizes, error, message):
    two = L[L["id"] == 2]
    with pytest.raises(error, match=message):
        rangeboot.hr_bootstrap(two["east"], two["north"], nboot=5, sizes=sizes)


def test_many_sets_refuse_a_bad_schedule_too():
    with pytest.raises(ValueError, match=r"'sizes' must be None, \"log:M\".*not 'log:0'$"):
        rangeboot.hr_bootstrap_sets(L, id="id", x="east", y="north", sizes="log:0")
