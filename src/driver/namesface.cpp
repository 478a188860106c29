/*
 * Holds each set, analysed or skipped, against the names map.
 */
#include "driver/namesface.hpp"

#include "console/sink.hpp"
#include "console/term.hpp"
#include "run/types.hpp"

namespace rb {

void NamesFace::look(const LOCSET& set) {
  const std::string why = check_.check(set.ID, set.NPTS);
  if (!why.empty()) {
    NullSink none;
    ABTERM(none, freeFormat({"THE NAMES MAP DOES NOT FIT THE LOCATION FILE: " + why + "."}));
  }
  // An empty warn_ is passed over, since calling it would throw std::bad_function_call.
  if (const std::string w = check_.warning(); !w.empty() && warn_) warn_(w);
}

}  // namespace rb
