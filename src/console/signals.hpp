// The signals that stop a run at the end of the set in hand: SIGINT, SIGTERM and SIGHUP.
// The first is only noted; the run looks at it between sample sizes and between sets and
// ends there with both result files whole. A second one ends the process at once.
#pragma once

#include <string>

namespace rb {

// Thrown where a noted signal is acted upon.
struct Interrupted {
  int sig;
};

void catchStopSignals();
// The signal noted, or 0.
int pendingSignal();
// "SIGINT", "SIGTERM", "SIGHUP" (or "SIGNAL n").
const char* signalName(int sig);

// What a second signal, which ends the process at once, writes to the report first: the
// report then ends as every report does, with the records that say how the run ended.
// `ending(sig)` gives those records' text for each of the three signals (each record with
// its line end); fd is the report, whose last whole piece the text follows. Called at each
// set boundary, while no write of the report is under way; fd < 0 disarms. Only the latest
// text counts.
void armSecondSignalEnding(int fd, const std::string& intText, const std::string& termText,
                           const std::string& hupText);
void disarmSecondSignalEnding();

}  // namespace rb
