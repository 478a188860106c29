// A set's answers on tracking time (days/verdict.hpp), made on the thread that bootstrapped
// the set when it went to a lane of its own (SetReceiver::prepare), and kept by the set its
// calls will name until they come; made on the spot for any other set. The same numbers
// either way: the same functions of the same set and results.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>

#include "bootstrap/engine.hpp"
#include "days/verdict.hpp"

namespace rb {

class PreparedTime {
 public:
  // The work for a set that goes to a lane: its consecutive-days curve and verdict, then
  // `then` on them (on the lane too, so touching only what it owns), and the models of its
  // bootstrap's curve.
  SetWork prepare(const LOCSET& set, std::function<void(const DaysAnswer&)> then = {}) {
    auto p = std::make_shared<Made>();
    made_[&set] = p;
    return [p, &set, then = std::move(then)](const SetOutcome& o) {
      p->days = answerDays(set);
      if (then) then(*p->days);
      if (o.failed) return;
      if (o.fit) {
        const GivenExponential g = givenExponential(*o.fit);
        p->fixes = fixesModels(o.sizes, o.means, &g);
      } else if (o.fitSkipped) {
        p->fixes = fixesModels(o.sizes, o.means, nullptr);
      }
    };
  }

  // At the set's beginSet: its curve of days, as prepared or made now.
  DaysAnswer days(const LOCSET& set) {
    now_.reset();
    if (const auto it = made_.find(&set); it != made_.end()) {
      now_ = std::move(it->second);
      made_.erase(it);
    }
    return now_ && now_->days ? std::move(*now_->days) : answerDays(set);
  }
  // At its fit (or fitSkipped, with no fit): the models of the bootstrap's curve.
  ModelChoice fixes(std::span<const double> sizes, std::span<const double> means,
                    const FitResult* fit) {
    if (now_ && now_->fixes) return std::move(*now_->fixes);
    if (!fit) return fixesModels(sizes, means, nullptr);
    const GivenExponential g = givenExponential(*fit);
    return fixesModels(sizes, means, &g);
  }

 private:
  struct Made {
    std::optional<DaysAnswer> days;
    std::optional<ModelChoice> fixes;
  };
  std::map<const LOCSET*, std::shared_ptr<Made>> made_;
  std::shared_ptr<Made> now_;  // the set in hand's
};

}  // namespace rb
