"""The plot-free print and summary against the numbers they summarise."""

import re
import warnings

import pandas as pd
import pytest

import rangeboot
from conftest import read_locations

L = read_locations()


@pytest.fixture(scope="module")
def mixed():
    """Four sets: 30 fixes (fitted), 4 (too few sample sizes to fit), 20 (fitted) and 4
    again, so that two sets have a note and two have none."""
    parts = [L[L.id == 1].iloc[:30], L[L.id == 2].iloc[:4], L[L.id == 3].iloc[:20],
             L[L.id == 2].iloc[10:14].assign(id=4)]
    d = pd.concat(parts, ignore_index=True)
    return rangeboot.hr_bootstrap_sets(d, id="id", x="east", y="north", date="date", minpts=3,
                                       nboot=100, seeds=(1, 2), unit="km2")


def table_rows(text):
    """The rows of the printed table: the lines after its header line, up to the notes."""
    lines = text.split("\n")
    head = next(i for i, l in enumerate(lines) if l.lstrip().startswith(("id ", "fixes ")))
    return [l.split() for l in lines[head + 1:] if l and not l.startswith("note, ")], lines


def test_print_of_many_sets_shows_each_sets_numbers_and_notes(mixed):
    text = str(mixed)
    assert text.split("\n")[:2] == [
        "Home range bootstrap of 4 sets (4 estimated, 0 skipped with fewer than 3 locations): "
        "100 samples per size, areas in km2",
        "seeds 1 2 (given), after the run %d %d" % mixed.seeds]
    rows, lines = table_rows(text)
    f = mixed.fits
    assert len(rows) == len(f)
    for row, (_, fit) in zip(rows, f.iterrows()):
        def fixed(v, d=2):
            return "NA" if pd.isna(v) else "%.*f" % (d, v)
        want = [str(fit["id"]), fit["first_date"].date().isoformat(),
                fit["last_date"].date().isoformat(), str(fit["fixes"]), fixed(fit["area_all"]),
                fixed(fit["index"]), fixed(fit["index_low"]), fixed(fit["index_high"]),
                fixed(fit["n95"], 1)]
        assert row[:9] == want
        assert " ".join(row[9:]).startswith(fit["status"])
    # Each note is said once, for the set it concerns.
    notes = [l for l in lines if l.startswith("note, ")]
    assert notes == ["note, id 2 2026-03-01 to 2026-03-06: TOO FEW SAMPLE SIZES TO FIT THE CURVE",
                     "note, id 4 2026-03-19 to 2026-03-25: TOO FEW SAMPLE SIZES TO FIT THE CURVE"]
    assert list(f["note"].notna()) == [False, True, False, True]


def test_print_of_one_set_shows_the_area_of_all_its_fixes():
    one = L[L.id == 2]
    r = rangeboot.hr_bootstrap(one["east"], one["north"], nboot=200, seeds=(3, 4))
    rows, _ = table_rows(str(r))
    all_fixes = r.steps[r.steps["sample_size"] == len(one)]
    before = r.steps[r.steps["sample_size"] == len(one) - 1]
    assert len(all_fixes) == 1 and all_fixes.index[0] == r.steps.index[-1]
    shown = rows[0]
    assert shown[0] == "48"
    assert shown[1] == "%.2f" % all_fixes["estimate"].iloc[0]
    assert shown[1] != "%.2f" % before["estimate"].iloc[0]
    assert r.fit["area_all"].iloc[0] == all_fixes["estimate"].iloc[0]
    assert shown[2:6] == ["%.2f" % r.fit[c].iloc[0] for c in ("index", "index_low", "index_high")] + [
        "%.1f" % r.fit["n95"].iloc[0]]


def test_summary_gives_the_settings_and_every_column_of_the_fits(mixed):
    text = str(mixed.summary())
    assert text == str(rangeboot.summary(mixed))
    lines = text.split("\n")
    assert lines[:3] == [
        "Home range bootstrap: 100 samples per sample size, first size 3, step 1, areas in km2,",
        "normal intervals at 2 standard errors, at most 100 regression iterations",
        mixed.seeds_text()]
    assert "\n".join(lines[4:]) == mixed.fits.to_string(index=False)


def test_summary_lists_the_sets_skipped():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        r = rangeboot.hr_bootstrap_sets(L, id="id", x="east", y="north", minpts=40, nboot=20,
                                        seeds=(5, 6), crit=1.96, start=(300, 0.05))
    text = str(r.summary())
    assert ", start A = 300, B = 0.05" in text.split("\n")[1]
    assert "normal intervals at 1.96 standard errors" in text
    tail = text.split("\nskipped, fewer than 40 locations:\n")
    assert len(tail) == 2 and tail[1] == r.skipped.to_string(index=False)
    assert list(r.skipped["id"]) == [3] and list(r.skipped["fixes"]) == [36]


def test_tables_are_the_results_rows(mixed):
    assert mixed.table("steps") is mixed.steps
    assert mixed.table("fits") is mixed.fits
    with pytest.raises(ValueError, match=r"'what' must be \"steps\" or \"fits\", not 'fit'"):
        mixed.table("fit")
    # Names that are not numbers are kept as names; the sets are numbered in order of
    # appearance.
    named = L.assign(id=L["id"].map({1: "F1", 2: "M7", 3: "F1b"}))
    r = rangeboot.hr_bootstrap_sets(named, id="id", x="east", y="north", nboot=20, seeds=(1, 2))
    assert list(r.fits["id"]) == [1, 2, 3] and list(r.fits["name"]) == ["F1", "M7", "F1b"]
    assert re.search(r"^\s+1\s+F1\s+72\s", str(r), re.M)


def test_seeds_continue_across_calls():
    a, b = L[L.id == 1], L[L.id == 2]
    both = rangeboot.hr_bootstrap_sets(pd.concat([a, b]), id="id", x="east", y="north",
                                       nboot=100, seeds=(77, 9001))
    first = rangeboot.hr_bootstrap(a["east"], a["north"], nboot=100, seeds=(77, 9001))
    second = rangeboot.hr_bootstrap(b["east"], b["north"], nboot=100, seeds=first.seeds)
    cols = list(first.steps.columns)
    pd.testing.assert_frame_equal(both.steps[both.steps["id"] == 1][cols].reset_index(drop=True),
                                  first.steps)
    pd.testing.assert_frame_equal(both.steps[both.steps["id"] == 2][cols].reset_index(drop=True),
                                  second.steps)
    assert both.seeds == second.seeds and first.seeds != first.seeds_start
    # Without seeds they are drawn afresh, and the result says so.
    c = rangeboot.hr_bootstrap(a["east"], a["north"], nboot=20)
    assert c.seed_source == "drawn" and all(1 <= s <= 32767 for s in c.seeds_start)
    again = rangeboot.hr_bootstrap(a["east"], a["north"], nboot=20, seeds=c.seeds_start)
    pd.testing.assert_frame_equal(again.steps, c.steps)


def test_one_thread_and_four_give_the_same_bits():
    one = rangeboot.hr_bootstrap_sets(L, id="id", x="east", y="north", nboot=200,
                                      seeds=(1234, 5678), threads=1)
    four = rangeboot.hr_bootstrap_sets(L, id="id", x="east", y="north", nboot=200,
                                       seeds=(1234, 5678), threads=4)
    pd.testing.assert_frame_equal(one.steps, four.steps, check_exact=True)
    pd.testing.assert_frame_equal(one.fits, four.fits, check_exact=True)


def test_dates_of_any_kind_give_the_same_sets():
    base = rangeboot.hr_bootstrap_sets(L, id="id", x="east", y="north", date="date",
                                       periods=[1] * 6 + [2] * 6, nboot=20, seeds=(1, 2))
    for dates in (L["date"].dt.date, L["date"].dt.tz_localize("Europe/Zurich")):
        r = rangeboot.hr_bootstrap_sets(L.assign(date=dates), id="id", x="east", y="north",
                                        date="date", periods=[1] * 6 + [2] * 6, nboot=20,
                                        seeds=(1, 2))
        assert list(r.sets["fixes"]) == list(base.sets["fixes"]) == [72, 48, 18, 18]
        assert list(r.sets["period"]) == [1, 1, 1, 2]
        pd.testing.assert_frame_equal(r.fits.drop(columns=["first_date", "last_date"]),
                                      base.fits.drop(columns=["first_date", "last_date"]))
