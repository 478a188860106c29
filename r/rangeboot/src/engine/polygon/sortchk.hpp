// The point sort's check of its own result, kept apart so that it can be exercised on an
// order the sort itself never produces.
#pragma once

#include "run/types.hpp"

namespace rb {

class RecordSink;

// Rows 1..NPT of PTS must be in ascending x, equal x by ascending y. At the first pair out
// of order the console receives the pair's row numbers and every point, and the program
// stops.
void checkPointOrder(RecordSink& con, MatView PTS, int NPT);

}  // namespace rb
