// Area of the convex polygon enclosing a point set.
#pragma once

#include <array>

#include "run/types.hpp"

namespace rb {

class RecordSink;

using PolyMsg = std::array<char, 80>;

// Every entry: x in column 1 of PTS, y in column 2, rows 1..NPT; WORK is scratch and
// carries nothing back. IERR 0: AREA written, MSG blank; 1: at least three distinct points,
// but fewer than three once the one lying exactly on their centroid (their sum in row
// order, divided by their count) is set aside; 2: work array too small ("WORK ARRAY SIZE
// TOO SMALL"); 3: fewer than three distinct points. 1 and 3 say "POLY - YOU MUST SUPPLY AT
// LEAST 3 UNIQUE POINTS.", blank-filled. AREA is untouched unless IERR is 0.
//
// The original routine: the angular order about the centroid and the four hull
// arcs. PTS: its ld is the declared MAXPTS and rows 1..NPT are left sorted. WORK: ld LDW
// >= MAXPTS + 1 (else code 2, tested first), 5 columns. The area is that of the hull of
// the points moved by the rounded centroid, so it may be off the exact area of the given
// points by several units in its last place; the tests check it against a long-double
// monotone chain to 1e-9 relative, and hold it as the reference for the error codes.
void POLY(RecordSink& con, int NPT, MatView PTS, MatView WORK, double& AREA, int& IERR,
          PolyMsg& MSG);

// POLY for points already in the order the point sort leaves, which it does not look at
// again: each of rows 2..NPT of PTS either follows the row before it (larger x, or equal x
// and larger y, compared as numbers, so that -0 and +0 are equal) or is that very row,
// the same bits in both columns. Rows that are equal but not identical (a -0 beside a +0)
// break the rule: the point sort decides their order. Given that order, the results are
// POLY's to the bit, and PTS is left as it came, as POLY leaves such rows.
void polyPresorted(RecordSink& con, int NPT, MatView PTS, MatView WORK, double& AREA, int& IERR,
                   PolyMsg& MSG);

// polyPresorted for rows that are moreover all different: each of rows 2..NPT follows the
// row before it. The search for repeats is skipped; the results are POLY's to the bit.
void polyDistinct(RecordSink& con, int NPT, MatView PTS, MatView WORK, double& AREA, int& IERR,
                  PolyMsg& MSG);

// POLY with the plain quicksorts in place of the sort shortcuts: the same results by
// another road, kept as the yardstick the shortcuts are checked against.
void polyExact(RecordSink& con, int NPT, MatView PTS, MatView WORK, double& AREA, int& IERR,
               PolyMsg& MSG);

// The bootstrap's polygon (chain.cpp): the octagon of the extreme points sets aside points
// that cannot be hull vertices, two monotone chains with exact orientation signs find the
// hull, and the shoelace sum relative to the first point is taken in error-free steps.
// Precondition: rows 1..NPT of PTS in the point sort's order, repeats allowed
// (polyPresorted's rule; no NaN). PTS is read only, with any ld >= NPT; WORK needs
// ld >= NPT (else code 2, tested first) and columns 1 to 4; nothing is allocated. NPT may
// go far beyond this system's capacity (tested to 100 000).
// Codes 1 and 3 (and their message) are POLY's on the same points, to the point.
// Accuracy: for sets whose extent E = (max x - min x) + (max y - min y) lies within
// [2^-474, 2^510] (above it each axis is scaled by a power of 2, exactly short of
// underflow), AREA is within one unit in the last place of the exact area of the convex
// hull of the given doubles (its final rounding, plus at most a quarter unit that an
// error bound vouches for, else the sum is redone exactly), and exact where the
// coordinates are integers or quarters of small size (as the tests check). Below 2^-474 only
// underflow can add to that, a few units of 2^-1074. A coordinate that is not finite
// gives a NaN, as POLY does. The result depends only on the set of points: the same bits
// on every machine, thread and order of repeats. The tests compare it with the hull area
// in exact arithmetic (GMP) on many kinds of sets (UTM fixes, discs, squares, circles,
// needles, near-collinear runs, points on and near edges, duplicates, grids, three and
// four points, huge and tiny coordinates, sets across zero, up to 100 000 points): at
// most one unit in the last place and 4 * 2^-53 * E^2 off, exactly 0 off on small
// integers and halves.
void polyChainPresorted(RecordSink& con, int NPT, MatView PTS, MatView WORK, double& AREA,
                        int& IERR, PolyMsg& MSG);

// polyChainPresorted for points in any order: the point sort first (as POLY sorts them,
// with its self-test), PTS left sorted; the same results.
void polyChain(RecordSink& con, int NPT, MatView PTS, MatView WORK, double& AREA, int& IERR,
               PolyMsg& MSG);

// Rotates rows 1..NROW of column ICOL so row IFIRST comes first; repeats it in row NROW+1.
void ROTCOL(MatView WORK, int IFIRST, int NROW, int ICOL);

}  // namespace rb
