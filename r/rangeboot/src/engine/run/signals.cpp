#include "run/signals.hpp"

#include <csignal>
#include <initializer_list>

namespace rb {

namespace {

volatile std::sig_atomic_t noted = 0;

extern "C" void onStopSignal(int sig) {
  // The first signal asks for a clean end; a second one, while that end is under way,
  // is obeyed at once. Nothing of a set is in the files until the set is complete, and
  // each set reaches each file in one write, so even this end leaves whole files.
  if (noted != 0) {
    // The default action ends the process, killed by that signal.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  noted = sig;
}

}  // namespace

void catchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a console read waiting for an answer returns, so that the run can end.
  sa.sa_flags = 0;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

int pendingSignal() {
  return noted;
}

const char* signalName(int sig) {
  switch (sig) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "A SIGNAL";
  }
}

}  // namespace rb
