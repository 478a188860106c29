"""The area of consecutive days against the program's --days table and the days_ columns of
its fits table: every field bit for bit, for dates and for date-times alike."""

import csv
import os

import pandas as pd
import pytest

import rangeboot
from conftest import EXAMPLES, compare, run_program


def test_days_table_and_fits_are_the_programs(tmp_path, locations):
    days_file = str(tmp_path / "days.csv")
    _, fits, _ = run_program(tmp_path, os.path.join(EXAMPLES, "defaults.def"),
                             extra=("--days", days_file))
    with open(days_file, newline="") as f:
        table = list(csv.DictReader(f))
    by_date = rangeboot.hr_days(locations, id="id", x="east", y="north", date="date")
    # A date-time's calendar day is the same day: noon, in a time zone of its own.
    stamped = locations.copy()
    stamped["date"] = (stamped["date"] + pd.Timedelta(hours=12)).dt.tz_localize("Etc/GMT+5")
    by_time = rangeboot.hr_days(stamped, id="id", x="east", y="north", date="date")
    # The program's table names the location file; a data frame has none.
    rows = [{k: v for k, v in r.items() if k != "file"} for r in table]
    cols = ["id", "time_verdict"] + [c for c in fits[0] if c.startswith("days_")]
    for r in (by_date, by_time):
        compare(rows, r.days, "days")
        compare([{k: f[k] for k in cols} for f in fits], r.fits, "fits")
    assert list(by_date.fits["time_verdict"]) == [
        "TRACKED LONG ENOUGH: 95% OF THE AREA IN 136 DAYS OF 179",
        "TRACKED LONG ENOUGH: 95% OF THE AREA IN 86 DAYS OF 90",
        "TRACKED TOO SHORT: 95% OF THE AREA NEEDS 239 DAYS, TRACKED 119"]
    assert "id 3  2026-05-01 to 2026-08-27, 119 days, 36 with fixes" in repr(by_date)


@pytest.mark.parametrize("call, message", [
    (dict(date=None), "'date' is needed"),
    (dict(date="id"), "'date' must hold dates"),
    (dict(date="date", unit="acre"), "unit"),
])
def test_days_names_what_it_cannot_use(locations, call, message):
    with pytest.raises((ValueError, TypeError), match=message):
        rangeboot.hr_days(locations, id="id", x="east", y="north", **call)


# June 28 to July 3, 2024 (tests/cli/days_test.cpp works it by hand): a day of one fix, two
# days without any, so that a window of those two alone holds no fix.
HAND = [(6, 28, 0, 0), (6, 28, 2, 0), (6, 28, 0, 2), (6, 29, 2, 2), (7, 2, 4, 0), (7, 2, 4, 1),
        (7, 3, 10, 10), (7, 3, 11, 10), (7, 3, 11, 11), (7, 3, 10, 11)]


def test_small_track_by_hand_is_the_programs(tmp_path):
    track = tmp_path / "track.dat"
    track.write_text("".join("%2d %2d %2d %2d %7.2f %6.2f\n" % (1, m, d, 24, n, e)
                             for m, d, n, e in HAND))
    days_file = str(tmp_path / "days.csv")
    run_program(tmp_path, os.path.join(EXAMPLES, "defaults.def"), extra=("--days", days_file),
                input=str(track))
    with open(days_file, newline="") as f:
        table = [{k: v for k, v in r.items() if k != "file"} for r in csv.DictReader(f)]
    df = pd.DataFrame({"id": 1, "date": [pd.Timestamp(2024, m, d) for m, d, _, _ in HAND],
                       "north": [float(n) for _, _, n, _ in HAND],
                       "east": [float(e) for _, _, _, e in HAND]})
    r = rangeboot.hr_days(df, id="id", x="east", y="north", date="date")
    compare(table, r.days, "days")
    assert list(r.days["mean"]) == [0.75, 4.0, 4.0, 17 / 3, 16.5, 41.0]
    assert list(r.days["windows"]) == [4, 4, 4, 3, 2, 1]


def test_days_take_metres_with_a_unit_as_the_bootstrap_does(locations):
    # The example's whole metres with unit "ha" give the hectometres' areas in hectares, bit
    # for bit, as hr_bootstrap_sets gives them (hr_prepare's data frames hold metres).
    metres = locations.copy()
    metres["east"] = (locations["east"] * 100).round()
    metres["north"] = (locations["north"] * 100).round()
    given = rangeboot.hr_days(locations, id="id", x="east", y="north", date="date")
    ha = rangeboot.hr_days(metres, id="id", x="east", y="north", date="date", unit="ha")
    for col in ("mean", "sd", "min", "max"):
        assert ha.days[col].equals(given.days[col]), col
    assert set(ha.days["unit"]) == {"ha"}
    assert list(ha.fits["time_verdict"]) == list(given.fits["time_verdict"])
    lonlat = locations.assign(east=locations["east"] / 1000, north=locations["north"] / 1000)
    with pytest.raises(ValueError, match="longitude and latitude"):
        rangeboot.hr_days(lonlat, id="id", x="east", y="north", date="date", unit="ha")
