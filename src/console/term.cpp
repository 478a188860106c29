/*
 * Ends a run by throwing a Termination, after the closing records when the end is normal or
 * abnormal.
 */
#include "console/term.hpp"

#include <utility>

#include "console/sink.hpp"

namespace rb {

namespace {
[[noreturn]] void closing(RecordSink& con, const char* text, Termination t) {
  con.put(" ");
  con.put(" ");
  con.put(" ");
  con.put(text);
  throw t;
}
}  // namespace

void NMTERM(RecordSink& con) {
  closing(con, " NORMAL TERMINATION.", {Termination::Kind::Normal, 0});
}

void ABTERM(RecordSink& con, std::vector<std::string> reason) {
  // Must come before the closing call, which moves these strings into the exception.
  for (const auto& r : reason) con.put(r);
  closing(con, " ABNORMAL TERMINATION.",
          {Termination::Kind::Abnormal, EXIT_ABNORMAL, std::move(reason)});
}

void STOP() {
  throw Termination{Termination::Kind::Stop, EXIT_STOP};
}

void USRABT() {
  // Status 0 equals a normal end's; only the kind tells them apart.
  throw Termination{Termination::Kind::UserAbort, 0};
}

}  // namespace rb
