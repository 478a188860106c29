"""How the sets of up to 500 locations are drawn: draw="streams" gives exactly the program's
tables under --draw streams, other numbers than the default, and the same on one thread and
many; a value other than "urand" or "streams" is refused naming `draw`."""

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


@pytest.mark.parametrize("bad", ["fair", "", None, 1, ["streams"]])
def test_a_bad_draw_is_refused(bad):
    with pytest.raises(ValueError, match="'draw' must be \"urand\" or \"streams\""):
        rangeboot.hr_bootstrap([0, 1, 0, 1], [0, 0, 1, 1], draw=bad)
