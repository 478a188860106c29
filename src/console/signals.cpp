#include "console/signals.hpp"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <initializer_list>

namespace rb {

namespace {

volatile std::sig_atomic_t noted = 0;

// The endings a second signal writes, in two banks: the one not in use is filled, then made
// the one in use, so that the handler never reads a text being written.
struct Ending {
  int fd = -1;
  char text[3][1024]{};
  std::size_t size[3]{};
};
Ending endings[2];
volatile std::sig_atomic_t inUse = -1;  // the bank in use, or -1: none

int slotOf(int sig) {
  return sig == SIGINT ? 0 : sig == SIGTERM ? 1 : sig == SIGHUP ? 2 : -1;
}

void writeEnding(int sig) {
  const int bank = inUse;
  const int k = slotOf(sig);
  if (bank < 0 || k < 0) return;
  const Ending& e = endings[bank];
  std::size_t done = 0;
  while (done < e.size[k]) {
    const ssize_t n = ::write(e.fd, e.text[k] + done, e.size[k] - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

extern "C" void onStopSignal(int sig) {
  // The first signal asks for a clean end; a second one, while that end is under way,
  // is obeyed at once. Nothing of a set is in the files until the set is complete, and
  // each set reaches each file in one write, so even this end leaves whole files.
  if (noted != 0) {
    // The report is ended as a first signal's end would end it, after the last whole set;
    // then the default action ends the process, killed by that signal.
    writeEnding(sig);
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

void armSecondSignalEnding(int fd, const std::string& intText, const std::string& termText,
                           const std::string& hupText) {
  if (fd < 0) {
    disarmSecondSignalEnding();
    return;
  }
  const int bank = inUse == 0 ? 1 : 0;
  Ending& e = endings[bank];
  e.fd = fd;
  const std::string* texts[3] = {&intText, &termText, &hupText};
  for (int k = 0; k < 3; ++k) {
    e.size[k] = std::min(texts[k]->size(), sizeof e.text[k]);
    std::memcpy(e.text[k], texts[k]->data(), e.size[k]);
  }
  inUse = bank;
}

void disarmSecondSignalEnding() {
  inUse = -1;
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
