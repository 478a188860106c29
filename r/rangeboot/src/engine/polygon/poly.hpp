// Area of the convex polygon enclosing a point set.
#pragma once

#include <array>

#include "run/types.hpp"

namespace rb {

class RecordSink;

using PolyMsg = std::array<char, 80>;

// PTS: rows 1..NPT (left sorted), its ld is the declared MAXPTS. WORK: ld LDW, 5 columns.
// IERR 0: AREA written, MSG blank; 1: too few candidates once the centroid point is set
// aside; 2: work array too small; 3: fewer than three distinct points.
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

// Rotates rows 1..NROW of column ICOL so row IFIRST comes first; repeats it in row NROW+1.
void ROTCOL(MatView WORK, int IFIRST, int NROW, int ICOL);

}  // namespace rb
