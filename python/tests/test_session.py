"""The package against the program: the same locations, settings and seeds as a run of the
built rangeboot (--settings, --csv, --fits) give every number of its tables bit for bit. The
tables write each double with 17 significant digits, so float() of the text is the program's
double exactly."""

import os
import warnings

import pytest

import rangeboot
from conftest import EXAMPLES, compare, run_program


def bydate_settings(path):
    """The example's saved defaults changed away from the defaults: sets under 20 locations
    skipped, sizes 4, 6, 8, ..., 500 samples, by date with two months to a period, critical
    value 1.96."""
    with open(os.path.join(EXAMPLES, "defaults.def")) as f:
        lines = f.read().split("\n")
    assert lines[0] == " 10" and lines[1] == "  3  1" and lines[3] == "N" and lines[12] == "   2.0"
    lines[0], lines[1], lines[2] = " 20", "  4  2", "  500"
    lines[12] = "  1.96"
    lines[3:4] = ["Y"] + ["%2d" % p for p in (1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6)]
    with open(path, "w") as f:
        f.write("\n".join(lines))
    return str(path)


SESSIONS = {
    # The example as its saved defaults give it (seeds 1234 5678), every set estimated.
    "example": dict(settings=lambda tmp: os.path.join(EXAMPLES, "defaults.def"),
                    args=dict(minpts=10, nboot=1000, initsz=3, incr=1, crit=2)),
    "bydate": dict(settings=lambda tmp: bydate_settings(tmp / "bydate.def"),
                   args=dict(minpts=20, nboot=500, initsz=4, incr=2, crit=1.96,
                             periods=[1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6])),
}


@pytest.mark.parametrize("name", sorted(SESSIONS))
def test_session_gives_the_programs_tables_bit_for_bit(name, tmp_path, locations):
    s = SESSIONS[name]
    entries, fits, _ = run_program(tmp_path, s["settings"](tmp_path))
    with warnings.catch_warnings(record=True) as said:
        warnings.simplefilter("always")
        r = rangeboot.hr_bootstrap_sets(locations, id="id", x="east", y="north", date="date",
                                        maxit=100, seeds=(1234, 5678), **s["args"])
    compare(entries, r.steps, "entries")
    # The program's fits table has a row for every set; those it skipped are the package's
    # skipped sets, named in one warning.
    skipped = [row for row in fits if row["status"].startswith("skipped: ONLY ")]
    estimated = [row for row in fits if not row["status"].startswith("skipped: ONLY ")]
    compare(estimated, r.fits, "fits")
    assert [int(row["id"]) for row in skipped] == list(r.skipped["id"])
    assert [int(row["fixes"]) for row in skipped] == list(r.skipped["fixes"])
    if name == "bydate":
        assert len(r.skipped) == 3
        assert len(said) == 1
        assert str(said[0].message) == (
            "skipped (fewer than 20 locations): id 2 2026-05-01 to 2026-05-29 with 16; "
            "id 3 2026-05-01 to 2026-06-27 with 18; id 3 2026-07-01 to 2026-08-27 with 18")
    else:
        assert len(r.skipped) == 0 and not said
    assert r.seeds_start == (1234, 5678) and r.seed_source == "given"


def test_one_set_alone_gives_the_first_set_of_the_example(tmp_path, locations):
    entries, fits, _ = run_program(tmp_path, os.path.join(EXAMPLES, "defaults.def"))
    one = locations[locations["id"] == 1]
    r = rangeboot.hr_bootstrap(one["east"], one["north"], seeds=(1234, 5678))
    compare([e for e in entries if e["id"] == "1"], r.steps, "entries", keyed=False)
    compare(fits[:1], r.fit, "fits", keyed=False)
    assert r.fixes == 72


def test_the_fits_carry_both_verdicts_and_the_unit(locations):
    r = rangeboot.hr_bootstrap_sets(locations, id="id", x="east", y="north", nboot=1000,
                                    seeds=(1234, 5678), unit="ha")
    f = r.fits
    # The verdicts as defined: the 95% sample size above the fixes; the area of all fixes
    # above the index's interval.
    assert list(f["n95_above_fixes"]) == list(f["n95"] > f["fixes"])
    assert list(f["area_all_above_index"]) == list(f["area_all"] > f["index_high"])
    assert list(f["unit"]) == ["ha"] * 3 and set(r.steps["unit"]) == {"ha"}
    # The last step of each set is the polygon of all its fixes.
    last = r.steps.groupby("set").tail(1)
    assert list(last["sample_size"]) == list(f["fixes"])
    assert list(last["estimate"]) == list(f["area_all"])
    assert list(last["std_err"]) == [0.0] * 3
