// The main program: set-up, the loop over location sets, and the end of the run.
#pragma once

#include <istream>
#include <ostream>

#include "run/dattim.hpp"

namespace rb {

// Runs one whole session on the given console streams and returns the exit status.
// echo: write each answer read behind its prompt (input that is not a terminal).
// threads: how many threads evaluate polygons, 0 for one per core (what the program uses;
// tests compare thread counts through it).
int runProgram(std::istream& in, std::ostream& out, bool echo, Clock clock, int threads = 0);

}  // namespace rb
