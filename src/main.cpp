// rangeboot: home range area from radio-telemetry locations by bootstrapping.
// Without arguments the set-up dialogue on the console; with them, the same run from a
// settings file and options (see --help).
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "console/signals.hpp"
#include "driver/batch.hpp"
#include "driver/cli.hpp"
#include "driver/driver.hpp"
#include "driver/errbuf.hpp"
#include "files/visible.hpp"

int main(int argc, char** argv) {
  // A print command that goes away must show as a write error, not kill the run silently.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(true);
  // Never destroyed: std::cerr is flushed once more after the static objects are gone.
  std::cerr.rdbuf(new rb::SignalSafeErrBuf(STDERR_FILENO));

  // RANGEBOOT_THREADS serves the dialogue and the command line alike; nothing below here
  // reads the environment. The dialogue has always passed over a value that is no count.
  const char* threadsEnv = std::getenv("RANGEBOOT_THREADS");
  if (argc <= 1) {
    rb::RunOptions run;
    std::string ignored;
    rb::threadsFromEnvironment(threadsEnv, run, ignored);
    rb::catchStopSignals();
    return rb::runProgram(std::cin, std::cout, isatty(STDIN_FILENO) == 0, rb::systemLocalTime,
                          run.threads);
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
  if (!rb::threadsFromEnvironment(threadsEnv, opt.run, why)) {
    std::cerr << "rangeboot: " << why << '\n';
    return 2;
  }
  rb::catchStopSignals();
  if (opt.dialogue)
    return rb::runProgram(std::cin, std::cout, isatty(STDIN_FILENO) == 0, rb::systemLocalTime,
                          opt.run.threads, *opt.run.repeats);
  return rb::runBatch(opt, std::cout, std::cerr, isatty(STDERR_FILENO) != 0, rb::systemLocalTime);
}
