"""Seeds not given are drawn afresh for every call: calls in a loop are independent
repetitions, and the seeds they report repeat each one."""

import pandas as pd

import rangeboot


def test_calls_without_seeds_each_draw_their_own(locations):
    a = locations[locations["id"] == 2]
    runs = [rangeboot.hr_bootstrap(a["east"], a["north"], nboot=20) for _ in range(5)]
    assert len({r.seeds_start for r in runs}) == 5
    assert len({tuple(r.fit["index"]) for r in runs}) == 5
    assert all(r.seed_source == "drawn" for r in runs)
    assert "(drawn afresh)" in str(runs[0])
    again = rangeboot.hr_bootstrap(a["east"], a["north"], nboot=20, seeds=runs[3].seeds_start)
    pd.testing.assert_frame_equal(again.steps, runs[3].steps)
    many = [rangeboot.hr_bootstrap_sets(locations, "id", "east", "north", nboot=20)
            for _ in range(3)]
    assert len({r.seeds_start for r in many}) == 3
