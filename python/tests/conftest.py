"""What the tests share: the checkout, the built program and the example data set."""

import os
import shutil
import subprocess

import numpy as np
import pandas as pd
import pytest

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = os.path.join(ROOT, "examples")


def program():
    """The built rangeboot: RANGEBOOT_EXE, or build/rangeboot of the checkout."""
    exe = os.environ.get("RANGEBOOT_EXE", os.path.join(ROOT, "build", "rangeboot"))
    if not os.access(exe, os.X_OK):
        pytest.skip("the program is not built (%s); build it or set RANGEBOOT_EXE" % exe)
    return exe


def read_locations(path=None):
    """The example file (or another in its columns) as a data frame, by the columns its saved
    defaults describe: ID 1-2,
    month 4-5, day 7-8, year 10-11, north 13-19 and east 21-26 with two implied decimals
    (metres read as hectometres; the division by 100 is the one rounding the program's
    reading makes too)."""
    rows = []
    with open(path or os.path.join(EXAMPLES, "locations.dat")) as f:
        for line in f:
            year = int(line[9:11])
            rows.append((int(line[0:2]),
                         pd.Timestamp(year + 2000 if year < 100 else year, int(line[3:5]),
                                      int(line[6:8])),
                         int(line[12:19]) / 100, int(line[20:26]) / 100))
    return pd.DataFrame(rows, columns=["id", "date", "north", "east"])


@pytest.fixture(scope="session")
def locations():
    return read_locations()


def run_program(tmp_path, settings, extra=(), input=None, said=None):
    """A run of the program on a location file (the example's unless named): the two tables
    as lists of dicts of the fields' texts, and the report's text. `said`, a list, receives
    the lines of its error stream."""
    exe = program()
    out = {k: str(tmp_path / k) for k in ("output.txt", "report.txt", "entries.csv", "fits.csv")}
    done = subprocess.run([exe, "--settings", settings, "--output", out["output.txt"],
                           "--report", out["report.txt"], "--csv", out["entries.csv"], "--fits",
                           out["fits.csv"], "--quiet", *extra,
                           input or os.path.join(EXAMPLES, "locations.dat")],
                          stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          timeout=600)
    assert done.returncode == 0, done.stderr
    if said is not None:
        said.extend(done.stderr.splitlines())
    import csv
    tables = {}
    for k in ("entries.csv", "fits.csv"):
        with open(out[k], newline="") as f:
            tables[k] = list(csv.DictReader(f))
    with open(out["report.txt"]) as f:
        report = f.read()
    return tables["entries.csv"], tables["fits.csv"], report


# The tables write each double with 17 significant digits, so float() of the text is the
# program's double exactly.
def same(text, value, column):
    """One field of the program's table against the package's value, exactly."""
    if isinstance(value, pd.Timestamp):
        # A year the program read with two digits is written with two.
        want = ("%02d-%02d-%02d" % (value.year % 100, value.month, value.day)
                if len(text) == 8 else value.date().isoformat())
        return text == want
    if value is None or value is pd.NA or (isinstance(value, float) and np.isnan(value)):
        return text == ""
    if isinstance(value, (bool, np.bool_)):
        return text == ("true" if value else "false")
    if isinstance(value, (float, np.floating)):
        # Compared by repr, which tells -0.0 from 0.0.
        return repr(float(text)) == repr(float(value))
    if isinstance(value, (int, np.integer)):
        return int(text) == int(value)
    return text == value


def compare(rows, frame, what, keyed=True):
    """The program's table (rows of field texts) against the package's frame, every field."""
    assert len(rows) == len(frame), what
    shared = [c for c in rows[0] if c in frame.columns]
    # Every column the program's table has, the package has too, by the same name (one
    # set alone has no id, name or dates; the package reads a data frame, not a location
    # file, and has no file column).
    keys = {"id", "name", "first_date", "last_date", "fixes"}
    assert shared == [c for c in rows[0] if c != "file" and (keyed or c not in keys or
                                                             c in frame.columns)], (
        what, set(rows[0]) - set(frame.columns))
    if not keyed:
        # Nor has it dates: its consecutive-days columns are empty.
        shared = [c for c in shared if not c.startswith("days_")
                  and c not in ("span_days", "time_verdict")]
    for k, (row, (_, got)) in enumerate(zip(rows, frame.iterrows())):
        for c in shared:
            assert same(row[c], got[c], c), "%s row %d column %s: %r against %r" % (
                what, k + 1, c, row[c], got[c])
