// The signals that stop a run at the end of the set in hand: SIGINT, SIGTERM and SIGHUP.
// The first is only noted; the run looks at it between sample sizes and between sets and
// ends there with both result files whole. A second one ends the process at once.
#pragma once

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

}  // namespace rb
