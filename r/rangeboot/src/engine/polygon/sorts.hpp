// In-place sorts of the polygon routine: the point sort with its self-test and the row sort
// of the work array, both the same non-recursive quicksort.
#pragma once

#include "run/types.hpp"

namespace rb {

class RecordSink;

// Rows 1..NPT of PTS (x column 1, y column 2) in ascending x, equal x by ascending y.
// Checks its own result; an out-of-order pair dumps the points and stops the program.
// Rows already in order are recognised in one pass and left as they are: the quicksort
// could only exchange identical points there.
void SORTR8(RecordSink& con, MatView PTS, int NPT);
// Rows 1..NROW of WORK ascending by column KEY, moving columns 1..NCOPY with each row.
// When no two keys are equal every correct sort leaves the same rows, so a bucket sort of
// the keys does the work; with a tie (or a NaN) the quicksort itself decides the order.
void SORTRK(MatView WORK, int NROW, int KEY, int NCOPY);

// The quicksort alone, without the shortcuts above (and without the self-test): the rows
// they leave are the rows these leave.
void sortPointsExact(MatView PTS, int NPT);
void sortRowsExact(MatView WORK, int NROW, int KEY, int NCOPY);

void ROWCPY(MatView WORK, int I, int J, int NCOPY);
void ROWGET(double* buf, MatView WORK, int I, int NCOPY);
void ROWPUT(MatView WORK, const double* buf, int I, int NCOPY);

}  // namespace rb
