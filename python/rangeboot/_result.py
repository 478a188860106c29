"""The results of hr_bootstrap (one set: `steps` and `fit`) and hr_bootstrap_sets (many:
`steps` and `fits`, each row keyed by its set's columns), and their plot-free print and
summary."""

import pandas as pd

_ESCAPES = {"\n": "\\n", "\r": "\\r", "\t": "\\t"}


def visible(text):
    """The text as a terminal may be given it: line ends and tabs as \\n, \\r, \\t, other
    control characters (C0, DEL, C1) as \\xHH. A name from an export must not retitle or
    recolour the terminal it is printed on."""
    if not isinstance(text, str):
        return text
    return "".join(_ESCAPES.get(c) or ("\\x%02X" % ord(c) if ord(c) < 0x20 or
                                       0x7F <= ord(c) <= 0x9F else c) for c in text)


def _shown_names(d):
    """A copy of the table with its names escaped for printing."""
    d = d.copy()
    if "name" in d.columns:
        d["name"] = [visible(v) if isinstance(v, str) else v for v in d["name"]]
    return d


def set_labels(d):
    """"id 3" (or its name), with the dates of its first and last location where there are
    dates: how the messages and the notes name a set."""
    out = []
    for _, row in d.iterrows():
        name = row.get("name")
        who = row["id"] if name is None or pd.isna(name) else name
        first, last = row.get("first_date"), row.get("last_date")
        dated = first is not None and not pd.isna(first)
        out.append("id %s%s" % (visible(who) if isinstance(who, str) else who, " %s to %s" % (first.date(), last.date()) if dated else ""))
    return out


def sizes_list(v):
    """Sizes as the print shows them: all of a few, else the first three and the last."""
    v = [str(e) for e in v]
    if len(v) > 6:
        v = v[:3] + ["..."] + v[-1:]
    return ", ".join(v)


def sizes_text(s):
    """The schedule of sample sizes in the settings' words."""
    sizes = s.get("sizes")
    if sizes is None:
        return "first size %d, step %d" % (s["initsz"], s["incr"])
    if isinstance(sizes, str):
        return "%s sizes on a log scale from first size %d" % (sizes[len("log:"):], s["initsz"])
    return "sizes " + sizes_list(sorted(set(sizes)))


def _fixed(v, digits):
    return "NA" if pd.isna(v) else "%.*f" % (digits, v)


class Result:
    """Attributes: `steps` (a row per sample size and one of all locations per set), `fit`
    (one set) or `fits` (a row per set estimated), for many sets `sets` and `skipped`;
    `seeds` after the run (they continue the random sequence in a next call),
    `seeds_start`, `seed_source` ("given", or "drawn" afresh for the call), `settings`; for one set `fixes`."""

    def __init__(self, steps, settings, seeds, seeds_start, seed_source, fit=None, fits=None,
                 fixes=None, skipped=None, sets=None):
        self.steps = steps
        self.fit = fit
        self.fits = fits
        self.fixes = fixes
        self.skipped = skipped
        self.sets = sets
        self.seeds = tuple(seeds)
        self.seeds_start = tuple(seeds_start)
        self.seed_source = seed_source
        self.settings = settings

    @property
    def one_set(self):
        return self.fit is not None

    def table(self, what="fits"):
        """The rows asked for: "steps", a row per sample size, or "fits", a row per set."""
        if what == "steps":
            return self.steps
        if what == "fits":
            return self.fit if self.one_set else self.fits
        raise ValueError("'what' must be \"steps\" or \"fits\", not %r" % (what,))

    def seeds_text(self):
        return "seeds %d %d (%s), after the run %d %d" % (
            self.seeds_start[0], self.seeds_start[1],
            "drawn afresh" if self.seed_source == "drawn" else "given",
            self.seeds[0], self.seeds[1])

    def _unit_text(self):
        u = self.settings.get("unit")
        return "" if u is None else ", areas in %s" % u

    def to_string(self, digits=2):
        s = self.settings
        if self.one_set:
            # Under a schedule, the sizes the set drew (the last row is of all locations).
            at = ("%d, %d, ..." % (s["initsz"], s["initsz"] + s["incr"])
                  if s.get("sizes") is None else sizes_list(list(self.steps["sample_size"])[:-1]))
            head = "Home range bootstrap of %d locations: %d samples at sizes %s%sall%s" % (
                self.fixes, s["nboot"], at, ", " if at else "", self._unit_text())
        else:
            head = ("Home range bootstrap of %d sets (%d estimated, %d skipped with fewer than "
                    "%d locations): %d samples per size%s%s" % (
                        len(self.sets), len(self.fits), len(self.skipped), s["minpts"],
                        s["nboot"], "" if s.get("sizes") is None else ", " + sizes_text(s),
                        self._unit_text()))
        t = self.table("fits")
        keys = [] if self.one_set else ["id", "name", "period", "first_date", "last_date"]
        keys = [k for k in keys if k in t.columns and not t[k].isna().all()]
        shown = _shown_names(t[keys + ["fixes"]])
        for k in ("first_date", "last_date"):
            if k in shown.columns:
                shown[k] = [d.date().isoformat() for d in t[k]]
        for k in ("area_all", "index", "index_low", "index_high"):
            shown[k] = [_fixed(v, digits) for v in t[k]]
        shown["n95"] = [_fixed(v, 1) for v in t["n95"]]
        for k in ("status", "n95_above_fixes", "area_all_above_index"):
            shown[k] = t[k]
        lines = [head, self.seeds_text(), shown.to_string(index=False)]
        # Each note is said for the sets it concerns.
        has = t["note"].notna().to_numpy()
        if has.any():
            who = (["the set"] * int(has.sum()) if self.one_set
                   else set_labels(t[has]))
            lines += ["note, %s: %s" % (w, n) for w, n in zip(who, t["note"][has])]
        return "\n".join(lines)

    def __str__(self):
        return self.to_string()

    def __repr__(self):
        return self.to_string()

    def summary(self):
        return Summary(self)

    def plot(self, which=None, file=None, columns=1):
        """The panels of the sets with matplotlib (see rangeboot.plot)."""
        from ._plot import plot
        return plot(self, which=which, file=file, columns=columns)


class Summary:
    """The settings, the seeds, the whole table of fits and the sets skipped."""

    def __init__(self, result):
        self.sets = result.table("fits")
        self.skipped = result.skipped
        self.settings = result.settings
        self.seeds = result.seeds_text()

    def __str__(self):
        s = self.settings
        unit = "" if s.get("unit") is None else ", areas in %s" % s["unit"]
        start = "" if s.get("start") is None else ", start A = %g, B = %g" % tuple(s["start"])
        lines = [
            "Home range bootstrap: %d samples per sample size, %s%s,"
            % (s["nboot"], sizes_text(s), unit),
            "normal intervals at %g standard errors, at most %d regression iterations%s"
            % (s["crit"], s["maxit"], start),
            self.seeds, "",
            _shown_names(self.sets).to_string(index=False)]
        if self.skipped is not None and len(self.skipped):
            lines += ["", "skipped, fewer than %d locations:" % s["minpts"],
                      _shown_names(self.skipped).to_string(index=False)]
        return "\n".join(lines)

    __repr__ = __str__


def summary(result):
    """The summary of a Result (as result.summary())."""
    return result.summary()
