/*
 * Ends a run by throwing a Termination, so that destructors run while the stack unwinds. The
 * normal and abnormal ends first write their closing text to the console; the other two write
 * nothing.
 */
#include "run/term.hpp"

#include "run/console.hpp"

namespace rb {

namespace {
[[noreturn]] void closing(Console& con, const char* text, Termination t) {
  con.put(" ");
  con.put(" ");
  con.put(" ");
  con.put(text);
  throw t;
}
}  // namespace

void NMTERM(Console& con) {
  closing(con, " NORMAL TERMINATION.", {Termination::Kind::Normal, 0});
}

void ABTERM(Console& con) {
  closing(con, " ABNORMAL TERMINATION.", {Termination::Kind::Abnormal, EXIT_ABNORMAL});
}

void STOP() {
  throw Termination{Termination::Kind::Stop, EXIT_STOP};
}

void USRABT() {
  throw Termination{Termination::Kind::UserAbort, 0};
}

}  // namespace rb
