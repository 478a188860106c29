// The ends of a run. Every stop unwinds to the entry point as a Termination, which closes
// the files and writes the final "Stop - Program terminated." line.
#pragma once

#include <string>
#include <vector>

namespace rb {

class RecordSink;

struct Termination {
  enum class Kind { Normal, Abnormal, UserAbort, Stop };
  Kind kind;
  // Process exit status: 0 for a normal end and for the user's ABORT; non-zero for
  // every abnormal or fatal end, so a calling script can tell a failed run.
  int status;
  // Why the run ended abnormally: the records written to the console before the closing
  // ones, so that the report can say the same.
  std::vector<std::string> reason{};
};

inline constexpr int EXIT_ABNORMAL = 1;  // ABTERM
inline constexpr int EXIT_STOP = 2;      // other fatal stops (self-tests, work area)

// Normal termination: three empty records and " NORMAL TERMINATION.".
[[noreturn]] void NMTERM(RecordSink& con);
// Abnormal termination: the reason's records, three empty records and " ABNORMAL
// TERMINATION.".
[[noreturn]] void ABTERM(RecordSink& con, std::vector<std::string> reason);
// The plain stop of a fatal internal condition: writes nothing itself.
[[noreturn]] void STOP();
// The user's ABORT at a reading dialogue: the program ends at once, status 0.
[[noreturn]] void USRABT();

}  // namespace rb
