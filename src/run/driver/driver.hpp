// The main program: set-up, the loop over location sets, and the end of the run.
#pragma once

#include <istream>
#include <ostream>

#include "run/dattim.hpp"

namespace rb {

// Runs one whole session on the given console streams and returns the exit status.
// echo: write each answer read behind its prompt (input that is not a terminal).
int runProgram(std::istream& in, std::ostream& out, bool echo, Clock clock);

}  // namespace rb
