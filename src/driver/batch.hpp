// The run of the command line: the dialogue's run with its settings taken from a file and
// options, the console showing a line per set, and the tidy tables beside the two files.
#pragma once

#include <ostream>

#include "console/dattim.hpp"
#include "driver/cli.hpp"

namespace rb {

// Runs the parsed options (not --help or --version) and returns the exit status: 2 for
// options or settings that cannot be used (nothing is then written), otherwise as for the
// dialogue. progress: show the progress line on err (a terminal).
int runBatch(const CliOptions& opt, std::ostream& out, std::ostream& err, bool progress,
             Clock clock);

}  // namespace rb
