#!/usr/bin/env python3
"""Writes the example location file: three animals of UTM fixes in metres, seeded.

Columns (1-based): animal ID 1-2, month 4-5, day 7-8, year 10-11, UTM north 13-19 and UTM
east 21-26, both whole metres. The saved-defaults file beside it describes these columns
with 2 implied decimals, so the program works in hectometres and reports hectares.
"""
import math
import random
import sys

ANIMALS = [
    # id, fixes, centre north, centre east, spread (m), first month, months covered
    (1, 72, 4512300, 512300, 900.0, 1, 6),
    (2, 48, 4509800, 515600, 600.0, 3, 3),
    (3, 36, 4514900, 509700, 1300.0, 5, 4),
]


def fixes(rng, n, north, east, spread, month0, months):
    out = []
    for k in range(n):
        # a patchy home range: two activity centres and a few long excursions
        cx, cy = (0.0, 0.0) if rng.random() < 0.6 else (0.8 * spread, -0.5 * spread)
        r = spread * (0.35 + 0.65 * rng.random() ** 1.5) * (2.2 if rng.random() < 0.08 else 1.0)
        a = rng.uniform(0.0, 2.0 * math.pi)
        dn = round(north + cy + r * math.sin(a))
        de = round(east + cx + r * math.cos(a))
        day_of_period = int(k * months * 30 / n)
        month = month0 + day_of_period // 30
        day = day_of_period % 30 + 1
        out.append((month, day, dn, de))
    return out


def main(path):
    rng = random.Random(20261222)
    with open(path, "w", newline="\n") as f:
        for ident, n, north, east, spread, month0, months in ANIMALS:
            for month, day, dn, de in fixes(rng, n, north, east, spread, month0, months):
                f.write(f"{ident:2d} {month:2d} {day:2d} 26 {dn:7d} {de:6d}\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "locations.dat")
