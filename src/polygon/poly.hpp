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

// POLY with the plain quicksorts in place of the sort shortcuts: the same results by
// another road, kept as the yardstick the shortcuts are checked against.
void polyExact(RecordSink& con, int NPT, MatView PTS, MatView WORK, double& AREA, int& IERR,
               PolyMsg& MSG);

// Rotates rows 1..NROW of column ICOL so row IFIRST comes first; repeats it in row NROW+1.
void ROTCOL(MatView WORK, int IFIRST, int NROW, int ICOL);

}  // namespace rb
