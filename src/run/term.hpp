// The ends of a run. Every stop unwinds to the entry point as a Termination, which closes
// the files and writes the final "Stop - Program terminated." line.
#pragma once

namespace rb {

class Console;

struct Termination {
  enum class Kind { Normal, Abnormal, UserAbort, Stop };
  Kind kind;
  // Process exit status: 0 for a normal end and for the user's ABORT; non-zero for
  // every abnormal or fatal end, so a calling script can tell a failed run.
  int status;
};

inline constexpr int EXIT_ABNORMAL = 1;  // ABTERM
inline constexpr int EXIT_STOP = 2;      // other fatal stops (self-tests, work area)

// Normal termination: three empty records and " NORMAL TERMINATION.".
[[noreturn]] void NMTERM(Console& con);
// Abnormal termination: three empty records and " ABNORMAL TERMINATION.". The caller
// has already written its reason to the console.
[[noreturn]] void ABTERM(Console& con);
// The plain stop of a fatal internal condition: writes nothing itself.
[[noreturn]] void STOP();
// The user's ABORT at a reading dialogue: the program ends at once, status 0.
[[noreturn]] void USRABT();

}  // namespace rb
