/*
 * Reads back one list of recorded calls in two ways: outcome() condenses it into results, and
 * replay() walks it front to back into another receiver. Both leave the list unchanged.
 */
#include "bootstrap/recorded.hpp"

#include <type_traits>

namespace rb {

// A null cancel_ means the set cannot be cancelled; a cancelled checkpoint throws before it is
// recorded.
void RecordedSet::checkpoint() {
  // Relaxed is enough: the flag only shortens work whose results are dropped anyway.
  if (cancel_ && cancel_->load(std::memory_order_relaxed)) throw Cancelled{};
  calls_.emplace_back(Checkpoint{});
}

SetOutcome RecordedSet::outcome() const {
  SetOutcome o;
  for (const Call& c : calls_) {
    if (const auto* r = std::get_if<StepResult>(&c)) {
      // Sizes and means grow together, so equal indexes belong to the same step.
      o.sizes.push_back(r->SAMSIZ);
      o.means.push_back(r->est);
    } else if (const auto* f = std::get_if<FitResult>(&c)) {
      o.fit = *f;
    } else if (std::holds_alternative<Skipped>(c)) {
      o.fitSkipped = true;
    } else if (std::holds_alternative<Failed>(c)) {
      o.failed = true;
    }
  }
  return o;
}

void RecordedSet::replay(SetReceiver& rcv, const LOCSET& set) const {
  for (const Call& c : calls_) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // The last branch takes whatever is left, now just Checkpoint: a new alternative in Call
          // needs its own branch above it, or it would replay as a checkpoint.
          if constexpr (std::is_same_v<T, Record>)
            (v.message ? rcv.messages() : rcv.console()).put(v.text);
          else if constexpr (std::is_same_v<T, Begin>)
            rcv.beginSet(set);
          else if constexpr (std::is_same_v<T, Announce>)
            rcv.announce(set, v.SAMSIZ);
          else if constexpr (std::is_same_v<T, Drawn>)
            rcv.samplesDrawn(set, v.j);
          else if constexpr (std::is_same_v<T, StepResult>)
            rcv.sampleSize(set, v);
          else if constexpr (std::is_same_v<T, FitResult>)
            rcv.fit(set, v);
          else if constexpr (std::is_same_v<T, Skipped>)
            rcv.fitSkipped(set, v.note);
          else if constexpr (std::is_same_v<T, Failed>)
            rcv.setFailed(set, v.message);
          else if constexpr (std::is_same_v<T, End>)
            rcv.endSet(set);
          else
            rcv.checkpoint();
        },
        c);
  }
  // An exception from rcv itself leaves the loop first, and thrown_ is then not raised.
  if (thrown_) std::rethrow_exception(thrown_);
}

}  // namespace rb
