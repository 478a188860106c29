"""Sets as the rows give them: an id whose rows come back after another id's is named in a
warning, group="id" takes all rows of an id together, and names from the data reach the
terminal escaped."""

import warnings

import numpy as np
import pandas as pd
import pytest

import rangeboot as rb


def _interleaved(locations):
    """The example's animals 1 and 2, their rows alternating as a database ordered by time
    writes them."""
    a = locations[locations["id"] == 1].reset_index(drop=True).iloc[:40]
    b = locations[locations["id"] == 2].reset_index(drop=True).iloc[:40]
    rows = pd.concat([a, b]).sort_index(kind="stable").reset_index(drop=True)
    return rows, pd.concat([a, b]).reset_index(drop=True)


def test_an_id_that_comes_back_is_named_with_its_row(locations):
    rows, _ = _interleaved(locations)
    rows["id"] = rows["id"].map({1: "Ann", 2: "Bo"})
    with pytest.warns(UserWarning) as said:
        rb.hr_bootstrap_sets(rows, "id", "east", "north", nboot=20, seeds=(3, 4), minpts=3)
    texts = [str(w.message) for w in said]
    back = [t for t in texts if "comes back" in t]
    assert back == ["id Ann comes back at row 2, after id Bo: its rows are not consecutive, so "
                    "they make more than one set (77 more sets come back so); sort the rows by "
                    "id, or give group=\"id\""]


def test_group_by_id_is_the_sorted_rows(locations):
    rows, sorted_rows = _interleaved(locations)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        grouped = rb.hr_bootstrap_sets(rows, "id", "east", "north", nboot=30, seeds=(5, 6),
                                       group="id")
    plain = rb.hr_bootstrap_sets(sorted_rows, "id", "east", "north", nboot=30, seeds=(5, 6))
    pd.testing.assert_frame_equal(grouped.fits, plain.fits)
    pd.testing.assert_frame_equal(grouped.steps, plain.steps)
    assert list(grouped.sets["fixes"]) == [40, 40]
    with pytest.raises(ValueError, match="'group' must be \"consecutive\" or \"id\", not 'ids'"):
        rb.hr_bootstrap_sets(rows, "id", "east", "north", group="ids")


def test_names_with_control_characters_print_escaped(locations):
    names = {1: "\x1b]0;owned\x07", 2: "Bo\rX", 3: "Cy\x9b2J"}
    data = locations.assign(id=locations["id"].map(names))
    r = rb.hr_bootstrap_sets(data, "id", "east", "north", nboot=20, seeds=(1, 2))
    for text in (str(r), str(r.summary())):
        assert not any(ord(c) < 0x20 and c != "\n" or 0x7F <= ord(c) <= 0x9F for c in text)
        assert "\\x1B]0;owned\\x07" in text and "Bo\\rX" in text and "Cy\\x9B2J" in text
    # The tables keep the names as the data gives them.
    assert list(r.sets["name"]) == list(names.values())


def test_one_column_for_two_roles_is_refused(locations):
    with pytest.raises(ValueError, match="'x' and 'y' both name the column 'east'; give each"):
        rb.hr_bootstrap_sets(locations, "id", "east", "east")
