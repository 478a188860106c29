// The command line of rangeboot: the run without the dialogue, its options and their
// checks, --help and --version.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "run/options.hpp"
#include "run/types.hpp"

namespace rb {

struct CliOptions {
  std::string input;
  std::string settings;  // saved-defaults file; empty: the built-in defaults
  std::string output, report, csv, fits, names;
  RunOptions run;    // --threads, --sizes (in place of the settings' schedule), --seeds, --draw,
                     // --repeat-move
  std::string days;  // --days: the table of the consecutive-days curve
  // --repeat-move alone: the dialogue, with that move
  bool dialogue = false;
  bool threadsOption = false;  // the count came from --threads, not RANGEBOOT_THREADS
  bool replace = false;
  bool quiet = false;
  bool help = false;
  bool version = false;
};

// Parses the arguments after the program name. False with a one-line reason (without the
// program's name) for an argument that is unknown, misses its value or has a value out of
// range, or for a missing input, output or report.
bool parseCli(const std::vector<std::string>& args, CliOptions& opt, std::string& why);

// Where --threads gave no count, the one RANGEBOOT_THREADS gives (`env`, null when it is
// not set): the one place the program reads it. False, with the reason, for a value that is
// not a count; the run options are then as they were.
bool threadsFromEnvironment(const char* env, RunOptions& run, std::string& why);

// The reason for a thread count that cannot be used ("--threads: x is not ...").
std::string threadsRefused(const std::string& what);

std::string helpText();
std::string versionText();

}  // namespace rb
