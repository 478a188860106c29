"""The package at the boundaries a user reaches: a set of exactly `minpts` locations is
estimated; a set whose polygons keep failing leaves no rows in `steps`; the notes and the
verdicts of a curve that has not levelled off and of one without an asymptote (missing, not
False); `periods` of 12 values or none, and each set's period that of its first month."""

import warnings

import numpy as np
import pandas as pd
import pytest

import rangeboot

NOT_LEVELLED = ("THE AREA OF ALL LOCATIONS IS ABOVE THE INDEX'S INTERVAL: THE CURVE HAS NOT "
                "LEVELLED OFF AS FITTED")
NO_ASYMPTOTE = "B IS NOT POSITIVE: THE FITTED CURVE HAS NO ASYMPTOTE AND NO SAMPLE SIZE AT 95%"


def lattice(animal, n, a, b):
    """n locations spread evenly over a square of 20 by 20 (the rule the C++ and R tests
    share): the k-th at (k a mod 2001, k b mod 2001) hundredths from a corner."""
    k = np.arange(n)
    return pd.DataFrame({"id": animal, "east": (499000 + (k * a) % 2001) / 100,
                         "north": (4499000 + (k * b) % 2001) / 100})


def corners(animal):
    """Three far corners about a cluster of seven: mean areas that rise ever faster."""
    k = np.arange(10)
    e = np.where(k < 3, [-3000, 3000, 0] + [0] * 7, (k * 37) % 21 - 10)
    n = np.where(k < 3, [-3000, -3000, 3000] + [0] * 7, (k * 53) % 21 - 10)
    return pd.DataFrame({"id": animal, "east": (500000 + e) / 100, "north": (4500000 + n) / 100})


def sets(*frames, **settings):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return rangeboot.hr_bootstrap_sets(pd.concat(frames, ignore_index=True), "id", "east",
                                           "north", seeds=(1234, 5678), **settings)


def test_a_set_of_exactly_minpts_locations_is_estimated():
    r = sets(lattice(9, 9, 101, 211), lattice(10, 10, 101, 211), lattice(11, 11, 101, 211),
             minpts=10, nboot=20)
    assert list(r.skipped["id"]) == [9]
    assert list(r.fits["id"]) == [10, 11]
    assert list(r.steps["id"]) == [10] * 8 + [11] * 9


def test_a_set_whose_polygons_keep_failing_leaves_no_step_rows():
    # Four fixes evenly spaced on a line: every subsample of three is degenerate, and with
    # 2000 samples the redraws run out.
    line = pd.DataFrame({"id": 2, "east": 5000.0 + np.arange(4), "north": 45000.0 + np.arange(4)})
    r = sets(lattice(1, 12, 101, 211), line, lattice(3, 12, 7919, 104729), minpts=4,
             nboot=2000)
    assert list(r.fits["id"]) == [1, 2, 3]
    failed = r.fits.iloc[1]
    assert failed["status"].startswith("skipped: POLY LOOPING ON ERROR 1")
    assert pd.isna(failed["area_all"]) and pd.isna(failed["index"])
    assert pd.isna(failed["n95_above_fixes"]) and pd.isna(failed["area_all_above_index"])
    assert list(r.steps["id"]) == [1] * 10 + [3] * 10
    assert list(r.steps["sample_size"]) == (list(range(3, 12)) + [12]) * 2
    # Each set's area of all locations is its own.
    assert r.fits["area_all"].iloc[2] == r.steps["estimate"].iloc[-1]


def test_the_notes_and_verdicts_of_every_kind_of_curve():
    # The first set's polygon of all fixes lies above its index, inside the interval: no
    # verdict (the interval's upper end is the bound); the second's above the interval; the
    # third would need thousands of fixes.
    r = sets(lattice(1, 60, 101, 211), lattice(2, 100, 7919, 104729), corners(3), nboot=1000)
    f = r.fits
    assert f["area_all"][0] > f["index"][0]
    assert list(f["area_all_above_index"]) == [False, True, False]
    assert list(f["n95_above_fixes"]) == [False, False, True]
    assert [n if isinstance(n, str) else None for n in f["note"]] == [None, NOT_LEVELLED, None]
    # Start values that lead the fit to a negative B: no asymptote, no verdicts.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        c = corners(3)
        one = rangeboot.hr_bootstrap(c["east"], c["north"], nboot=200, seeds=(1234, 5678),
                                     start=(-10, -0.1)).fit.iloc[0]
    assert one["b"] < 0 and one["status"] == "converged"
    assert pd.isna(one["n95"]) and pd.isna(one["area_at_n95"])
    assert one["n95_above_fixes"] is pd.NA and one["area_all_above_index"] is pd.NA
    assert one["note"] == NO_ASYMPTOTE


def dated():
    """Thirteen locations from January 20 to April 10: 4 in January, 3 in each month after."""
    days = [(1, 20), (1, 23), (1, 26), (1, 29), (2, 1), (2, 10), (2, 20), (3, 1), (3, 10),
            (3, 20), (4, 1), (4, 5), (4, 10)]
    k = np.arange(len(days))
    return pd.DataFrame({"id": 1, "date": [pd.Timestamp(2026, m, d) for m, d in days],
                         "east": (k * 101) % 89 * 1.0, "north": (k * 211) % 97 * 1.0})


@pytest.mark.parametrize("periods, first_rows, period", [
    (list(range(1, 13)), [0, 4, 7, 10], [1, 2, 3, 4]),
    ([1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6], [0, 7], [1, 2]),
    ([1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1], [0, 4, 10], [1, 2, 1]),
])
def test_periods_split_where_the_months_period_changes(periods, first_rows, period):
    d = dated()
    r = sets(d, date="date", periods=periods, minpts=3, nboot=5)
    assert list(r.sets["first_date"]) == list(d["date"][first_rows])
    assert list(r.sets["period"]) == period


@pytest.mark.parametrize("periods", [list(range(1, 14)), list(range(1, 12)), [1]])
def test_periods_other_than_twelve_are_refused(periods):
    with pytest.raises(ValueError, match=r"'periods' must be None or 12 whole numbers"):
        sets(dated(), date="date", periods=periods, minpts=3, nboot=5)


@pytest.mark.parametrize("sizes, drawn, warned", [
    ([18, 19], [18, 19, 20], None),
    ([19, 20], [19, 20], "sizes: 1 of the sizes listed is not from 3 to 19 and left out for the "
                         "set (20 locations)"),
])
def test_listed_sizes_up_to_one_below_the_locations_are_drawn(sizes, drawn, warned):
    d = lattice(1, 20, 101, 211)
    with warnings.catch_warnings(record=True) as said:
        warnings.simplefilter("always")
        r = rangeboot.hr_bootstrap(d["east"], d["north"], nboot=10, seeds=(1, 2), sizes=sizes)
    assert list(r.steps["sample_size"]) == drawn
    assert [str(w.message) for w in said] == ([warned] if warned else [])
