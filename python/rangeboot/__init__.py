"""Home range areas by bootstrapped convex polygons, on the rangeboot program's engine.

For each set of locations (one animal, or one animal and period), subsamples of rising size
are drawn, the area of each one's convex polygon taken, and per sample size the mean area,
its standard error and two intervals given; the curve A (1 - exp(-B n)) is fitted to the
means. The same locations, settings and seeds give the program's numbers bit for bit.

    hr_prepare(df, id=, time=, x=, y=, ...)          GPS fixes as rangeprep prepares them
    hr_bootstrap(x, y, ...)                          one set
    hr_bootstrap_sets(df, id=, x=, y=, date=, ...)   a data frame of many
    hr_days(df, id=, x=, y=, date=)                  the area of consecutive days
    capacity()                                       the most locations a set may hold
    plot(result, file=...)                           its panels, with matplotlib

The results' steps and fits are pandas DataFrames whose columns are named as the command
line's tables (--csv, --fits) name theirs.
"""

from importlib import metadata as _metadata

from ._bootstrap import capacity, hr_bootstrap, hr_bootstrap_sets
from ._days import Days, hr_days
from ._plot import plot
from ._prepare import hr_prepare
from ._result import Result, Summary, summary

__all__ = ["capacity", "hr_bootstrap", "hr_bootstrap_sets", "hr_days", "hr_prepare", "plot", "Days",
           "Result", "Summary", "summary"]
# The project's version, which the installed package's metadata holds (setup.py takes it
# from the project's CMakeLists.txt).
__version__ = _metadata.version("rangeboot")
