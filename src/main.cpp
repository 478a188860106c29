// rangeboot: home range area from radio-telemetry locations by bootstrapping.
#include <unistd.h>

#include <csignal>
#include <iostream>

#include "driver/driver.hpp"
#include "driver/signals.hpp"

int main() {
  // A print command that goes away must show as a write error, not kill the run silently.
  std::signal(SIGPIPE, SIG_IGN);
  rb::catchStopSignals();
  std::ios::sync_with_stdio(true);
  return rb::runProgram(std::cin, std::cout, isatty(STDIN_FILENO) == 0, rb::systemLocalTime);
}
