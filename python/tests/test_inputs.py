"""Bad input is a TypeError or ValueError that names the argument and the offending value,
never a crash of the interpreter."""

import numpy as np
import pandas as pd
import pytest

import rangeboot
from conftest import read_locations

L = read_locations()
ONE = L[L["id"] == 1]
X = ONE["east"].to_numpy()
Y = ONE["north"].to_numpy()


def with_value(a, i, v):
    a = np.array(a, dtype=float)
    a[i] = v
    return a


def frame(**changes):
    d = L.copy()
    for col, (row, v) in changes.items():
        d[col] = d[col].astype(object if v is None or v is pd.NaT else d[col].dtype)
        d.loc[row, col] = v
    return d


B, S = rangeboot.hr_bootstrap, rangeboot.hr_bootstrap_sets
N_BIG = rangeboot.capacity() + 1
REPS = rangeboot.capacity() // len(X) + 1  # copies of the set that exceed the capacity
BIG = pd.DataFrame({"id": 1, "east": X[0] + np.arange(N_BIG) / 7, "north": Y[0] + np.arange(N_BIG) % 13})

CASES = [
    # one set: coordinates
    (lambda: B(X.astype(str), Y), TypeError, r"'x' must be numeric, not of dtype <U"),
    (lambda: B(X, with_value(Y, 6, np.nan)), ValueError, r"'y' must be finite: row 6 is nan$"),
    (lambda: B(with_value(X, 2, np.inf), Y), ValueError, r"'x' must be finite: row 2 is inf"),
    (lambda: B(with_value(with_value(X, 1, -np.inf), 5, np.nan), Y), ValueError,
     r"row 1 is -inf \(and 1 more rows\)"),
    (lambda: B(X, Y[1:]), ValueError, r"'x' and 'y' differ in length: 72 and 71"),
    (lambda: B(X[:2], Y[:2]), ValueError, r"at least 3 locations are needed, there are 2"),
    (lambda: B(np.tile(X, REPS), np.tile(Y, REPS)), ValueError,
     r"at most %d locations, there are %d" % (rangeboot.capacity(), REPS * len(X))),
    (lambda: B(with_value(X, 0, 1e39), Y), ValueError,
     r"row 0: east \(x\) coordinate 1e\+39 is beyond the range of a coordinate"),
    (lambda: B(X.reshape(8, 9), Y), ValueError, r"'x' must be one-dimensional"),
    # one set: settings
    (lambda: B(X, Y, nboot=0), ValueError, r"'nboot' must be a whole number from 1 to 2000 .*, not 0"),
    (lambda: B(X, Y, nboot=2001), ValueError, r"'nboot'.*not 2001"),
    (lambda: B(X, Y, nboot=10.5), ValueError, r"'nboot'.*not 10.5"),
    (lambda: B(X, Y, nboot="10"), TypeError, r"'nboot'.*not '10'"),
    (lambda: B(X, Y, nboot=True), TypeError, r"'nboot'.*not True"),
    (lambda: B(X, Y, initsz=2), ValueError, r"'initsz' must be a whole number from 3 to 999"),
    (lambda: B(X, Y, incr=0), ValueError, r"'incr' must be a whole number from 1 to 999"),
    (lambda: B(X, Y, crit=0), ValueError, r"'crit' must be a number above 0 .*, not 0"),
    (lambda: B(X, Y, crit=9999.95), ValueError, r"below 9999.95, not 9999.95"),
    (lambda: B(X, Y, crit=float("nan")), ValueError, r"'crit'.*not nan"),
    (lambda: B(X, Y, maxit=1), ValueError, r"'maxit' must be a whole number from 2 to 99999"),
    (lambda: B(X, Y, seeds=(0, 5)), ValueError, r"'seeds' must be None or two whole numbers from 1 to 32767, not \(0, 5\)"),
    (lambda: B(X, Y, seeds=(1, 32768)), ValueError, r"'seeds'.*32768"),
    (lambda: B(X, Y, seeds=12), TypeError, r"'seeds'.*not 12"),
    (lambda: B(X, Y, seeds=(1, 2, 3)), TypeError, r"'seeds'"),
    (lambda: B(X, Y, start=1), TypeError, r"'start' must be None or two finite numbers"),
    (lambda: B(X, Y, start=(1, np.nan)), ValueError, r"'start'.*nan"),
    (lambda: B(X, Y, threads=-1), ValueError, r"'threads' must be a whole number from 0"),
    (lambda: B(X, Y, unit="acres"), ValueError, r"'unit' must be None or one of \"ha\", \"km2\", \"m2\", not 'acres'"),
    # many sets: columns and settings
    (lambda: S(L.to_dict(), id="id", x="east", y="north"), TypeError, r"'data' must be a pandas DataFrame, not dict"),
    (lambda: S(L.iloc[:0], id="id", x="east", y="north"), ValueError, r"'data' has no rows"),
    (lambda: S(L, id="animal", x="east", y="north"), ValueError, r"'data' has no column 'animal' \(given as 'id'\)"),
    (lambda: S(L, id="id", x=L["east"][1:], y="north"), ValueError, r"'x' must name a column of 'data' or hold one value per row \(156\), not 155"),
    (lambda: S(frame(id=(9, None)), id="id", x="east", y="north"), ValueError, r"'id' is missing at row 9"),
    (lambda: S(frame(north=(80, np.inf)), id="id", x="east", y="north"), ValueError, r"'y' must be finite: row 80 is inf"),
    (lambda: S(BIG, id="id", x="east", y="north"), ValueError, r"the set of id 1 beginning at row 0 has more than %d locations" % rangeboot.capacity()),
    (lambda: S(L, id="id", x="east", y="north", minpts=2), ValueError, r"'minpts' must be a whole number from 3 to %d " % rangeboot.capacity()),
    (lambda: S(L, id="id", x="east", y="north", periods=[1] * 12), ValueError, r"'periods' needs 'date'"),
    (lambda: S(L, id="id", x="east", y="north", date="date", periods=range(1, 12)), ValueError, r"'periods' must be None or 12 whole numbers from 1 to 12"),
    (lambda: S(L, id="id", x="east", y="north", date="date", periods=[0] + list(range(1, 12))), ValueError, r"'periods'"),
    (lambda: S(L, id="id", x="east", y="north", date="date", periods="monthly"), TypeError, r"'periods'.*'monthly'"),
    (lambda: S(L, id="id", x="east", y="north", date="north"), TypeError, r"'date' must hold dates .*not of dtype float64"),
    (lambda: S(L.assign(date=L["date"].dt.strftime("%Y-%m-%d")), id="id", x="east", y="north", date="date"), TypeError, r"'date' must hold dates .*not str such as '2026-01-01'"),
    (lambda: S(frame(date=(4, pd.NaT)), id="id", x="east", y="north", date="date"), ValueError, r"'date' is missing at row 4"),
    (lambda: S(L, id="id", x="east", y="north", nboot=5000), ValueError, r"'nboot'"),
    (lambda: S(L, id="id", x="east", y="north", nbot=50), TypeError, r"unexpected keyword argument 'nbot'"),
]


@pytest.mark.parametrize("call,error,message", CASES, ids=[str(i) for i in range(len(CASES))])
def test_bad_input_is_refused_with_a_reason(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_after_a_refusal_the_package_runs_on():
    with pytest.raises(ValueError):
        B(X, with_value(Y, 0, np.nan))
    r = B(X, Y, nboot=20, seeds=(1, 2))
    assert r.fit["status"][0] == "converged"
