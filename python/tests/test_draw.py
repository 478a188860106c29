"""How the sets of up to 500 locations are drawn: draw="streams" gives exactly the program's
tables under --draw streams, other numbers than the default, and the same on one thread and
many, also for a study of many small sets, which then go side by side; a value other than
"urand" or "streams" is refused naming `draw`."""

import numpy as np
import pytest

import rangeboot
from conftest import compare, read_locations, run_program
from test_sizes import cheap_settings

L = read_locations()


def test_draw_streams_gives_the_programs_tables(tmp_path):
    entries, fits, _ = run_program(tmp_path, cheap_settings(tmp_path / "cheap.def"),
                                   ("--draw", "streams"))
    runs = {}
    for draw in ("urand", "streams"):
        for threads in (1, 4):
            runs[draw, threads] = rangeboot.hr_bootstrap_sets(
                L, id="id", x="east", y="north", date="date", nboot=50, seeds=(1234, 5678),
                threads=threads, draw=draw)
    compare(entries, runs["streams", 1].steps, "entries")
    compare(fits, runs["streams", 1].fits, "fits")
    assert runs["streams", 1].settings["draw"] == "streams"
    for draw in ("urand", "streams"):
        assert runs[draw, 1].steps.equals(runs[draw, 4].steps)
    assert not runs["urand", 1].steps["estimate"].equals(runs["streams", 1].steps["estimate"])


def test_many_small_sets_side_by_side_give_the_programs_tables(tmp_path):
    """Forty small sets under draw="streams" go side by side, a set to a thread: the tables
    are the program's, on one thread and on eight alike."""
    rng = np.random.default_rng(3)
    path = tmp_path / "study.dat"
    with open(path, "w") as f:
        for a in range(40):
            for k in range(11 + (a * 17) % 60):
                f.write("%2d %2d %2d 26 %7d %6d\n" % (a + 1, 1 + k % 12, 1 + k % 28,
                                                      4500000 + rng.integers(300000),
                                                      500000 + rng.integers(200000)))
    entries, fits, _ = run_program(tmp_path, cheap_settings(tmp_path / "cheap.def"),
                                   ("--draw", "streams"), input=str(path))
    study = read_locations(path)
    runs = {threads: rangeboot.hr_bootstrap_sets(study, id="id", x="east", y="north",
                                                 date="date", nboot=50, seeds=(1234, 5678),
                                                 threads=threads, draw="streams")
            for threads in (1, 8)}
    compare(entries, runs[1].steps, "entries")
    compare(fits, runs[1].fits, "fits")
    assert runs[1].steps.equals(runs[8].steps)
    assert runs[1].fits.equals(runs[8].fits)


@pytest.mark.parametrize("bad", ["fair", "", None, 1, ["streams"]])
def test_a_bad_draw_is_refused(bad):
    with pytest.raises(ValueError, match="'draw' must be \"urand\" or \"streams\""):
        rangeboot.hr_bootstrap([0, 1, 0, 1], [0, 0, 1, 1], draw=bad)
