"""plot(): the panels of a result with matplotlib, as R's plot() and rangeplot draw them.

matplotlib is an optional dependency (Debian: python3-matplotlib); without it plot() says
what to install. It is imported only when a plot is asked for.
"""

import math
import numbers
import re

import pandas as pd

_UNIT_WORDS = {"ha": "hectares", "km2": "square kilometres", "m2": "square metres"}


def _pyplot():
    try:
        import matplotlib.pyplot as plt
    except ImportError:
        raise ImportError(
            "plot() needs matplotlib: install it (Debian: apt-get install python3-matplotlib; "
            "elsewhere: pip install matplotlib)") from None
    return plt


def area_label(unit):
    """The axis label of the areas, with their unit where it is known."""
    if unit is None or (isinstance(unit, float) and math.isnan(unit)):
        return "home range area"
    return "home range area (%s)" % _UNIT_WORDS.get(unit, unit)


def _missing(v):
    return v is None or v is pd.NA or (isinstance(v, float) and math.isnan(v))


def misses_words(fit):
    """"The fitted curve misses the means", with the model that fits them better, as
    rangeplot writes it; None where the fits do not say so."""
    v = fit.get("misses_means")
    if _missing(v) or not bool(v):
        return None
    hyp, pow_ = fit.get("fixes_hyp_aicc"), fit.get("fixes_pow_aicc")
    use_hyp = not _missing(hyp) and (_missing(pow_) or hyp <= pow_)
    better = hyp if use_hyp else pow_
    text = "The fitted curve misses the means"
    if _missing(better):
        return text
    text += ": the %s fits them better" % ("hyperbola" if use_hyp else "power law")
    if not _missing(fit.get("fixes_exp_aicc")):
        text += " (AICc lower by %.1f)" % (fit["fixes_exp_aicc"] - better)
    return text


def verdict_words(fit):
    """The verdicts on tracking time in words, as rangeplot and R's plot() say them, each
    with whether it warns: the index's where there is a 95% sample size, then whether the
    fitted curve misses the means."""
    out = _index_verdict_words(fit)
    misses = misses_words(fit)
    if misses is not None:
        out.append((misses, True))
    return out


def _index_verdict_words(fit):
    out = []
    if _missing(fit["index"]) or _missing(fit["n95"]):
        return out
    v = fit["n95_above_fixes"]
    if not _missing(v):
        out.append(("More fixes needed: 95%% of the index at %.1f fixes, above the %d taken"
                    % (fit["n95"], fit["fixes"]), True) if v else
                   ("Enough fixes: 95%% of the index at %.1f of %d fixes"
                    % (fit["n95"], fit["fixes"]), False))
    v = fit["area_all_above_index"]
    if not _missing(v):
        out.append(("Not levelled off: area of all fixes %.2f, above the index's interval "
                    "(upper limit %.2f)" % (fit["area_all"], fit["index_high"]), True) if v else
                   ("Levelled off: area of all fixes %.2f, within the index's interval"
                    % fit["area_all"], False))
    return out


def panel_title(row):
    """The set's name (or its id) and the dates of its first and last location."""
    name = row.get("name")
    who = "id %s" % row["id"] if _missing(name) else str(name)
    first, last = row.get("first_date"), row.get("last_date")
    if first is None or pd.isna(first):
        return who
    return "%s, %s to %s" % (who, first.date().isoformat(), last.date().isoformat())


def _panel(ax, steps, fit, title, unit):
    n = steps["sample_size"].to_numpy(dtype=float)
    fitted = not _missing(fit["index"])
    last = n.max()
    reach = last
    if fitted:
        # The curve goes on past the largest size: to the 95% sample size or a tenth past
        # the fixes, whichever is larger.
        reach = max(1.1 * last, 0.0 if _missing(fit["n95"]) else float(fit["n95"]))
    ax.fill_between(n, steps["y_low"], steps["y_high"], color="steelblue", alpha=0.2,
                    linewidth=0, label="percentile interval")
    ax.plot(n, steps["x_low"], "--", color="grey", linewidth=0.8, label="normal interval")
    ax.plot(n, steps["x_high"], "--", color="grey", linewidth=0.8)
    ax.plot(n, steps["estimate"], "o-", color="black", markersize=2.5, linewidth=0.8,
            label="mean area")
    if fitted:
        a, b = float(fit["index"]), float(fit["b"])
        grid = [last * i / 200 for i in range(201)]
        ax.plot(grid, [a * (1 - math.exp(-b * g)) for g in grid], color="firebrick",
                linewidth=2, label="fitted curve")
        beyond = [last + (reach - last) * i / 100 for i in range(101)]
        ax.plot(beyond, [a * (1 - math.exp(-b * g)) for g in beyond], "--", color="firebrick",
                linewidth=2)
        ax.axhline(a, color="firebrick", linewidth=1, label="index and interval")
        for h in (fit["index_low"], fit["index_high"]):
            if not _missing(h):
                ax.axhline(float(h), color="firebrick", linewidth=0.8, linestyle=":")
        if not _missing(fit["n95"]):
            ax.axvline(float(fit["n95"]), color="darkgreen", linestyle="-.", linewidth=1,
                       label="95% of the index")
    ax.set_xlim(0, reach * 1.03)  # the 95% line stands clear of the frame
    ax.set_xlabel("sample size (locations)")
    ax.set_ylabel(area_label(unit))
    ax.set_title(title)
    # The legend above the plot, clear of the data; the verdicts below the axis.
    ax.legend(loc="lower center", bbox_to_anchor=(0.5, 1.08), ncol=3, fontsize="small",
              frameon=False)
    words = verdict_words(fit)
    for k, (text, warns) in enumerate(words):
        ax.annotate(text, xy=(0, 0), xycoords="axes fraction", xytext=(0, -42 - 14 * k),
                    textcoords="offset points", fontsize="small", ha="left", va="top",
                    color="firebrick" if warns else "darkgreen")
    return words


def days_verdict_words(verdict, exponent):
    """The verdict on tracking time in words, as rangeplot writes it, and whether it warns;
    None for no verdict."""
    if _missing(verdict):
        return None
    m = re.fullmatch(r"TRACKED LONG ENOUGH: 95% OF THE AREA IN (\d+) DAYS OF (\d+)", verdict)
    if m:
        return "Tracked long enough: 95%% of the area in %s of %s days" % m.groups(), False
    text = verdict[:1] + verdict[1:].lower()
    if verdict.startswith("NOT SETTLED") and not _missing(exponent):
        text += " (exponent %.2f)" % exponent
    return text, True


def _days_models(fit):
    """The fitted models of a fits row as functions of w, each with its name; a model not
    fitted is left out."""
    def have(*cols):
        return all(not _missing(fit[c]) for c in cols)
    models = []
    if have("days_exp_a", "days_exp_b"):
        a, b = float(fit["days_exp_a"]), float(fit["days_exp_b"])
        models.append(("exponential", "exponential",
                       lambda w, a=a, b=b: a * (1 - math.exp(-b * w))))
    if have("days_hyp_a", "days_hyp_k"):
        a, k = float(fit["days_hyp_a"]), float(fit["days_hyp_k"])
        models.append(("hyperbola", "hyperbola", lambda w, a=a, k=k: a * w / (k + w)))
    if have("days_pow_c", "days_pow_z"):
        c, z = float(fit["days_pow_c"]), float(fit["days_pow_z"])
        models.append(("power", "power law", lambda w, c=c, z=z: c * w ** z))
    return models


_MODEL_COLOURS = {"exponential": "firebrick", "hyperbola": "indigo", "power": "sienna"}


def _days_panel(ax, rows, fit, title, unit):
    w = rows["w"].to_numpy(dtype=float)
    ax.fill_between(w, rows["min"].to_numpy(dtype=float), rows["max"].to_numpy(dtype=float),
                    color="steelblue", alpha=0.2, linewidth=0,
                    label="range of windows")
    ax.plot(w, rows["mean"].to_numpy(dtype=float), "o", color="black", markersize=2.5,
            label="mean area")
    best = fit["days_best"]
    last = w.max()
    grid = [last * i / 200 for i in range(201)]
    for key, word, f in _days_models(fit):
        is_best = key == best
        ax.plot(grid, [f(g) for g in grid], "-" if is_best else "--",
                color=_MODEL_COLOURS[key], linewidth=2.5 if is_best else 1.5,
                label=word + (" (best)" if is_best else ""))
    top = max(float(rows["max"].max()), float(rows["mean"].max()))
    ax.set_ylim(0, top * 1.05 if top > 0 else 1)
    ax.set_xlim(0, last * 1.03)
    ax.set_xlabel("days tracked (w consecutive days)")
    ax.set_ylabel(area_label(unit))
    ax.set_title(title)
    ax.legend(loc="lower center", bbox_to_anchor=(0.5, 1.08), ncol=3, fontsize="small",
              frameon=False)
    words = days_verdict_words(fit["time_verdict"], fit["days_pow_z"])
    if words is not None:
        ax.annotate(words[0], xy=(0, 0), xycoords="axes fraction", xytext=(0, -42),
                    textcoords="offset points", fontsize="small", ha="left", va="top",
                    color="firebrick" if words[1] else "darkgreen")
    return words


def _days_plot(result, which, file, columns):
    plt = _pyplot()
    fits = result.fits
    rows_of = range(len(fits)) if which is None else which
    panels = []
    for i in rows_of:
        if (not isinstance(i, numbers.Integral) or isinstance(i, bool)
                or not 0 <= i < len(fits)):
            raise ValueError("'which' must pick rows of the fits, 0 to %d" % (len(fits) - 1))
        fit = fits.iloc[int(i)]
        panels.append((result.days[result.days["set"] == fit["set"]], fit, panel_title(fit)))
    fig, axes = _grid(plt, len(panels), columns)
    for k, ax in enumerate(axes.flat):
        if k >= len(panels):
            ax.set_visible(False)
            continue
        rows, fit, title = panels[k]
        if len(rows) == 0:
            ax.set_title(title)
            ax.text(0.5, 0.5, "no calendar dates", ha="center", transform=ax.transAxes)
            continue
        _days_panel(ax, rows, fit, title, None if _missing(fit["unit"]) else fit["unit"])
    _finish(fig, axes, file)
    return fig


def _grid(plt, n, columns):
    if not isinstance(columns, numbers.Integral) or isinstance(columns, bool) or columns < 1:
        raise ValueError("'columns' must be a whole number from 1")
    cols = min(int(columns), max(1, n))
    rows_n = max(1, math.ceil(n / cols))
    return plt.subplots(rows_n, cols, figsize=(6.4 * cols, 5.6 * rows_n), squeeze=False)


def _finish(fig, axes, file):
    rows_n = axes.shape[0]
    fig.subplots_adjust(top=0.80 if rows_n == 1 else 0.88, bottom=0.2 if rows_n == 1 else 0.1,
                        hspace=0.75, wspace=0.3)
    if file is not None:
        fig.savefig(file)


def plot(result, which=None, file=None, columns=1):
    """Draws each set's panel: the mean area at each sample size with both intervals, the
    fitted curve (dashed past the largest size), the index with its interval, the 95% sample
    size, and the two verdicts in words; titled by the set's name (or id) and dates.

    Of a result of hr_days, each set's consecutive-days panel: the mean area of the windows
    of w days, shaded from the smallest to the largest window, the three fitted models (the
    best solid and named in the legend, the others dashed) and the verdict on tracking time
    in words.

    which: for many sets, the rows of `fits` to draw (0-based; all by default). file: a
    file name to save the figure to (its format by the extension: .png, .pdf, .svg). columns:
    panels side by side. Returns the matplotlib Figure."""
    from ._days import Days
    if isinstance(result, Days):
        return _days_plot(result, which, file, columns)
    plt = _pyplot()
    unit = result.settings.get("unit")
    if result.one_set:
        panels = [(result.steps, result.fit.iloc[0], "%d fixes" % result.fixes)]
    else:
        fits = result.fits
        rows = range(len(fits)) if which is None else which
        panels = []
        for i in rows:
            if (not isinstance(i, numbers.Integral) or isinstance(i, bool)
                    or not 0 <= i < len(fits)):
                raise ValueError("'which' must pick rows of the fits, 0 to %d" % (len(fits) - 1))
            fit = fits.iloc[int(i)]
            steps = result.steps[result.steps["set"] == fit["set"]]
            panels.append((steps, fit, panel_title(fit)))
    if not isinstance(columns, numbers.Integral) or isinstance(columns, bool) or columns < 1:
        raise ValueError("'columns' must be a whole number from 1")
    cols = min(int(columns), max(1, len(panels)))
    rows_n = max(1, math.ceil(len(panels) / cols))
    fig, axes = plt.subplots(rows_n, cols, figsize=(6.4 * cols, 5.6 * rows_n), squeeze=False)
    for k, ax in enumerate(axes.flat):
        if k >= len(panels):
            ax.set_visible(False)
            continue
        steps, fit, title = panels[k]
        if len(steps) == 0:
            ax.set_title(title)
            ax.text(0.5, 0.5, "no results: %s" % fit.get("note"), ha="center",
                    transform=ax.transAxes)
            continue
        _panel(ax, steps, fit, title, unit)
    fig.subplots_adjust(top=0.80 if rows_n == 1 else 0.88, bottom=0.2 if rows_n == 1 else 0.1,
                        hspace=0.75, wspace=0.3)
    if file is not None:
        fig.savefig(file)
    return fig
