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


def read_locations():
    """The example file as a data frame, by the columns its saved defaults describe: ID 1-2,
    month 4-5, day 7-8, year 10-11, north 13-19 and east 21-26 with two implied decimals
    (metres read as hectometres; the division by 100 is the one rounding the program's
    reading makes too)."""
    rows = []
    with open(os.path.join(EXAMPLES, "locations.dat")) as f:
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


def run_program(tmp_path, settings, extra=()):
    """A run of the program on the example file: the two tables as lists of dicts of the
    fields' texts, and the report's text."""
    exe = program()
    out = {k: str(tmp_path / k) for k in ("output.txt", "report.txt", "entries.csv", "fits.csv")}
    subprocess.run([exe, "--settings", settings, "--output", out["output.txt"], "--report",
                    out["report.txt"], "--csv", out["entries.csv"], "--fits", out["fits.csv"],
                    "--quiet", *extra, os.path.join(EXAMPLES, "locations.dat")],
                   check=True, stdin=subprocess.DEVNULL, timeout=600)
    import csv
    tables = {}
    for k in ("entries.csv", "fits.csv"):
        with open(out[k], newline="") as f:
            tables[k] = list(csv.DictReader(f))
    with open(out["report.txt"]) as f:
        report = f.read()
    return tables["entries.csv"], tables["fits.csv"], report
