// The main program: set-up, the loop over location sets, and the end of the run.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "console/dattim.hpp"
#include "run/options.hpp"

namespace rb {

struct Session;
struct LOCSET;
struct SetSummary;
class ReportFace;

// What a face asks of the run loop beyond the run's options: the summary, and the calls
// that let it follow the run.
struct SessionHooks {
  // The closing summary of the sets on the console (the dialogue's).
  bool summary = false;
  // Called after each set has reached the files.
  std::function<void(const SetSummary&)> onSet;
  // Called with the program's face right after it is made (further faces, notices,
  // progress), before the setup.
  std::function<void(ReportFace&)> onFace;
  // Called with the records that say why the run did not end normally (none for a fatal
  // stop that gives no reason), before the files are closed.
  std::function<void(const std::vector<std::string>&)> onAbnormal;
};

// One whole run on an open session: setup fills the settings and opens the files, then
// every set is analysed. Returns the exit status: 0 after a normal end, 1 after an abnormal
// one, 2 after a fatal internal stop, 128 + the signal after SIGINT, SIGTERM or SIGHUP.
int runSession(Session& s, const RunOptions& opt, const SessionHooks& hooks,
               const std::function<void(Session&, RUNSET&, LOCSET&)>& setup);

// Runs one whole dialogue session on the given console streams and returns the exit status.
// echo: write each answer read behind its prompt (input that is not a terminal).
// threads: how many threads evaluate polygons, 0 for every core (what the program uses;
// tests compare thread counts through it). repeats: how a repeated location is moved
// (rangeboot --repeat-move 0.01 starts the dialogue with the earlier versions' move).
int runProgram(std::istream& in, std::ostream& out, bool echo, Clock clock, int threads = 0,
               RepeatMove repeats = RepeatMove::Smallest);

}  // namespace rb
