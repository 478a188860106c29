"""plot() with matplotlib: the panels written to files, with their titles and verdicts."""

import sys

import numpy as np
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


def test_plot_of_days_draws_the_three_models_names_the_best_and_says_the_verdict(tmp_path):
    d = rangeboot.hr_days(L, id="id", x="east", y="north", date="date", unit="ha")
    svg = svg_text(tmp_path, lambda f: d.plot(which=[0, 2], file=f, columns=2))
    for want in ("Tracked long enough: 95% of the area in 136 of 179 days",
                 "Tracked too short: 95% of the area needs 239 days, tracked 119",
                 "days tracked (w consecutive days)", "home range area (hectares)"):
        assert want in svg, want
    words = {"exponential": "exponential", "hyperbola": "hyperbola", "power": "power law"}
    best = d.fits["days_best"].iloc[0]
    assert ">%s (best)<" % words[best] in svg
    for key, word in words.items():
        if key != best:
            assert ">%s<" % word in svg, word
    # Each curve is its own model's, with the fits' parameters.
    import matplotlib.pyplot as plt
    fig = d.plot(which=[0])
    f = d.fits.iloc[0]
    model = {"exponential": lambda w: f.days_exp_a * (1 - np.exp(-f.days_exp_b * w)),
             "hyperbola": lambda w: f.days_hyp_a * w / (f.days_hyp_k + w),
             "power law": lambda w: f.days_pow_c * w ** f.days_pow_z}
    drawn = {ln.get_label().replace(" (best)", ""): ln for ln in fig.axes[0].get_lines()}
    for word, m in model.items():
        x, y = np.asarray(drawn[word].get_xdata()), np.asarray(drawn[word].get_ydata())
        np.testing.assert_allclose(y, m(x), rtol=1e-12, err_msg=word)
        assert drawn[word].get_linestyle() == ("-" if words[best] == word else "--")
    plt.close(fig)
    # An animal walking east at 2 km a day: its windows' areas grow with their days.
    days = pd.Series(pd.date_range("2026-03-01", periods=24)).repeat(6).reset_index(drop=True)
    k = pd.Series(list(range(6)) * 24)
    walk = pd.DataFrame({"id": 7, "date": days,
                         "east": 4500000 + 2000 * (days - days[0]).dt.days + 300 * k,
                         "north": 500000 + k.mod(2).map({0: -1000, 1: 1000}) + 37 * k})
    w = rangeboot.hr_days(walk, id="id", x="east", y="north", date="date")
    assert w.fits["time_verdict"].iloc[0] == "NOT SETTLED: AREA STILL GROWING WITH TIME"
    svg = svg_text(tmp_path, lambda f: rangeboot.plot(w, file=f))
    assert ("Not settled: area still growing with time (exponent %.2f)"
            % w.fits["days_pow_z"].iloc[0]) in svg
    assert ">power law (best)<" in svg
    with pytest.raises(ValueError, match="'which' must pick rows of the fits, 0 to 2"):
        d.plot(which=[3])


def test_plot_says_when_the_fitted_curve_misses_the_means(tmp_path):
    # 320 fixes spread evenly over a disc: the hyperbola follows the bootstrap's means far
    # better than the exponential.
    i = np.arange(320)
    r = 40000 * np.sqrt((i * 0.6180339887) % 1)
    t = 2 * np.pi * ((i * 0.7548776662) % 1)
    one = rangeboot.hr_bootstrap(np.round(4500000 + r * np.cos(t)),
                                 np.round(500000 + r * np.sin(t)), nboot=40, seeds=(3, 4))
    f = one.fit.iloc[0]
    assert f["misses_means"] and f["fixes_hyp_aicc"] < f["fixes_pow_aicc"]
    svg = svg_text(tmp_path, lambda p: one.plot(file=p))
    assert ("The fitted curve misses the means: the hyperbola fits them better (AICc lower "
            "by %.1f)" % (f["fixes_exp_aicc"] - f["fixes_hyp_aicc"])) in svg
