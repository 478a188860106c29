#include "polygon/poly.hpp"

namespace rb {

// Column 5 of WORK is the scratch column: the rotated column is built there in full and
// copied back, so the rows of the column never overlap while they move.
void ROTCOL(MatView WORK, int IFIRST, int NROW, int ICOL) {
  double* c = WORK.col(ICOL);
  double* s = WORK.col(5);
  int n = 0;
  for (int r = IFIRST; r <= NROW; ++r) s[n++] = c[r - 1];
  for (int r = 1; r <= IFIRST; ++r) s[n++] = c[r - 1];
  for (int r = 0; r < n; ++r) c[r] = s[r];
}

}  // namespace rb
