// The steps of the polygon routine after the centroid: the angular order, the extreme
// rows, the arcs and the area sum, apart from the routine's driving of them.
#pragma once

#include "run/types.hpp"

namespace rb::hull {

// Column 3: the angle of the point on the centroid (above every true angle, so it sorts
// last). Column 4: a row that is not a hull vertex (outside the range of a cosine). Both
// are tested by exact equality.
inline constexpr double MARK = 99.9;

// Cosines closer than this may give one angle, or angles in the other order, once the
// arccosine and 2 pi - angle are rounded; farther apart they cannot (the arccosine's
// slope is at least 1 and its error a fraction of 1e-15).
inline constexpr double kApart = 1e-13;

// For each of n rows the direction cosine dx / sqrt(dy^2 + dx^2), computed exactly as for
// the angle, and the pseudo-angle 1 - d above the centroid, 3 + d below it, of
// d = dx / (|dx| + |dy|); the row on the centroid gets the key MARK, above every other, so
// that it sorts last as by its angle (its cosine means nothing). False when the cosine of
// another row is not in [-1, 1].
bool cosinesAndKeys(const double* x, const double* y, double* cosine, double* key, int n);

// Column 3: the polar angle of each of rows 1..nuniq about the centroid; the marker for
// the row on the centroid.
void angles(MatView WORK, int nuniq);

// Rows 1..nuniq in the order of their angles, rotated so that the lowest-numbered row of
// largest x comes first and repeated in row ncand + 1, found without the angles; false,
// having moved no row, where only the row sort of the angles can say the order.
bool angularOrder(MatView WORK, int nuniq, int ncand);

// The lowest-numbered row of largest x becomes row 1; row ncand + 1 closes the cycle.
void rotate(MatView WORK, int ncand);

// The rows (1-based) of the topmost, leftmost and bottommost candidate, the lowest-
// numbered winning a tie; the bottom is the closing row unless a candidate lies strictly
// below row 1.
struct Extremes {
  int top;
  int left;
  int bottom;
};
Extremes extremes(const double* x, const double* y, int ncand);

// The four arcs over rows 1..ncand + 1 of x and y, column 4 (h) receiving the marks.
void hullArcs(const double* x, const double* y, double* h, int ncand, Extremes e);

// Half the shoelace sum over the rows not marked, in order; row 1 always opens it.
double shoelace(const double* x, const double* y, const double* h, int ncand);

}  // namespace rb::hull
