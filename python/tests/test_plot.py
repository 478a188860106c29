"""plot() with matplotlib: the panels written to files, with their titles and verdicts."""

import sys

import pandas as pd
import pytest

import rangeboot
from conftest import read_locations

L = read_locations()


@pytest.fixture(scope="module")
def mixed():
    """As in test_methods: sets of 30, 4, 20 and 4 fixes, the first and third fitted."""
    parts = [L[L.id == 1].iloc[:30], L[L.id == 2].iloc[:4], L[L.id == 3].iloc[:20],
             L[L.id == 2].iloc[10:14].assign(id=4)]
    d = pd.concat(parts, ignore_index=True)
    # The file's whole metres, which unit="ha" divides by 100 as the program reads them.
    d = d.assign(east=(d.east * 100).round(), north=(d.north * 100).round())
    return rangeboot.hr_bootstrap_sets(d, id="id", x="east", y="north", date="date", minpts=3,
                                       nboot=100, seeds=(1, 2), unit="ha")


def svg_text(tmp_path, draw):
    """The SVG a drawing writes, its texts kept as text."""
    mpl = pytest.importorskip("matplotlib")
    f = tmp_path / "panels.svg"
    with mpl.rc_context({"svg.fonttype": "none"}):
        fig = draw(f)
    import matplotlib.pyplot as plt
    plt.close(fig)
    return f.read_text(encoding="utf-8")


def test_plot_titles_each_set_and_says_the_verdicts_in_words(mixed, tmp_path):
    svg = svg_text(tmp_path, lambda f: rangeboot.plot(mixed, which=[0, 1], file=f, columns=2))
    for want in ["id 1, 2026-01-01 to 2026-03-13",
                 "More fixes needed: 95% of the index at 55.0 fixes, above the 30 taken",
                 "Levelled off: area of all fixes 278.09, within the index's interval",
                 "home range area (hectares)", "id 2, 2026-03-01 to 2026-03-06"]:
        assert want in svg, want
    # The second set has no 95% sample size: no verdict is said for it.
    assert svg.count("More fixes needed") == 1
    with pytest.raises(ValueError, match="'which' must pick rows of the fits, 0 to 3"):
        rangeboot.plot(mixed, which=[9])


def test_plot_of_one_set_and_its_formats(tmp_path):
    pytest.importorskip("matplotlib")
    one = rangeboot.hr_bootstrap(L.east[:30], L.north[:30], nboot=50, seeds=(1, 2), unit="ha")
    for name, head in [("one.png", b"\x89PNG\r\n\x1a\n"), ("one.pdf", b"%PDF-")]:
        fig = one.plot(file=tmp_path / name)
        import matplotlib.pyplot as plt
        plt.close(fig)
        assert (tmp_path / name).read_bytes().startswith(head), name
    svg = svg_text(tmp_path, lambda f: one.plot(file=f))
    assert "30 fixes" in svg and "home range area (hectares)" in svg


def test_without_matplotlib_plot_says_what_to_install(mixed, monkeypatch):
    monkeypatch.setitem(sys.modules, "matplotlib", None)
    monkeypatch.setitem(sys.modules, "matplotlib.pyplot", None)
    with pytest.raises(ImportError, match="python3-matplotlib"):
        rangeboot.plot(mixed)
