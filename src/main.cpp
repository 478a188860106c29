// rangeboot: home range area from radio-telemetry locations by bootstrapping.
// Without arguments the set-up dialogue on the console; with them, the same run from a
// settings file and options (see --help).
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "driver/batch.hpp"
#include "driver/cli.hpp"
#include "driver/driver.hpp"
#include "files/visible.hpp"
#include "run/signals.hpp"

int main(int argc, char** argv) {
  // A print command that goes away must show as a write error, not kill the run silently.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(true);

  if (argc <= 1) {
    rb::catchStopSignals();
    return rb::runProgram(std::cin, std::cout, isatty(STDIN_FILENO) == 0, rb::systemLocalTime);
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  rb::CliOptions opt;
  std::string why;
  if (!rb::parseCli(args, opt, why)) {
    // An argument echoed in the message may hold a control character (a CR from a CR-LF
    // list of seeds would hide the value): shown escaped.
    std::cerr << "rangeboot: " << rb::visible(why) << '\n';
    return 2;
  }
  if (opt.help) {
    std::cout << rb::helpText();
    return 0;
  }
  if (opt.version) {
    std::cout << rb::versionText();
    return 0;
  }
  rb::catchStopSignals();
  return rb::runBatch(opt, std::cout, std::cerr, isatty(STDERR_FILENO) != 0, rb::systemLocalTime);
}
