"""Arguments refused with the fault in words, and pandas' nullable columns taken as the
numbers they hold."""

import numpy as np
import pandas as pd
import pytest

import rangeboot as rb


@pytest.fixture
def one(locations):
    return locations[locations["id"] == 2].reset_index(drop=True)


@pytest.mark.parametrize("call, error, message", [
    (lambda d: rb.hr_bootstrap_sets(d, 5, "east", "north"), TypeError,
     "'id' must be the name of a column of 'data' (a string) or hold one value per row (48), "
     "not 5"),
    (lambda d: rb.hr_bootstrap(d["east"], d["north"], nboot=2 ** 64), ValueError,
     "'nboot' must be a whole number from 1 to 2000 (bootstrap samples per sample size), not "
     "18446744073709551616"),
    (lambda d: rb.hr_bootstrap(d["east"], d["north"], sizes=[3, 2 ** 70]), ValueError,
     "element 1 is 1180591620717411303424"),
    (lambda d: rb.hr_bootstrap_sets(d.assign(east=d["east"].astype("Float64").where(
        d.index != 4)), "id", "east", "north"), ValueError, "'x' must be finite: row 4 is nan"),
    (lambda d: rb.hr_bootstrap_sets(d.assign(id=d["id"].astype("Int64").where(
        d.index != 7)), "id", "east", "north"), ValueError, "'id' is missing at row 7"),
])
def test_arguments_are_refused_in_words(one, call, error, message):
    with pytest.raises(error) as got:
        call(one)
    assert message in str(got.value)


def test_nullable_columns_give_the_plain_columns_numbers(one):
    plain = rb.hr_bootstrap_sets(one, "id", "east", "north", nboot=20, seeds=(1, 2))
    nullable = one.astype({"id": "Int64", "east": "Float64", "north": "Float64"})
    got = rb.hr_bootstrap_sets(nullable, "id", "east", "north", nboot=20, seeds=(1, 2))
    pd.testing.assert_frame_equal(got.fits, plain.fits)
    single = rb.hr_bootstrap(nullable["east"], nullable["north"], nboot=20, seeds=(1, 2))
    assert single.fit["index"][0] == rb.hr_bootstrap(one["east"], one["north"], nboot=20,
                                                     seeds=(1, 2)).fit["index"][0]


def test_threads_beyond_the_cap_are_said_and_change_nothing(one):
    want = rb.hr_bootstrap(one["east"], one["north"], nboot=20, seeds=(1, 2), threads=1)
    with pytest.warns(UserWarning, match=r"threads=256: threads beyond the processors add no "
                                         r"speed, only memory; \d+ are used"):
        got = rb.hr_bootstrap(one["east"], one["north"], nboot=20, seeds=(1, 2), threads=256)
    pd.testing.assert_frame_equal(got.steps, want.steps)
