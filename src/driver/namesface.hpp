// The names map held against the run: a map of another location file would give every
// table and console line the wrong animal's name.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "driver/face.hpp"
#include "files/names.hpp"

namespace rb {

// Ends the run abnormally at the first set whose fixes the map contradicts, before anything
// of that set is written; `warn` receives the one warning that fixes were checked only as
// totals (a run by date).
class NamesFace : public ExtraFace {
 public:
  NamesFace(const std::string& path, const std::map<int, NamedSet>& sets, const RUNSET& rs,
            std::function<void(const std::string&)> warn)
      : check_(path, sets, rs.BYDATE), warn_(std::move(warn)) {}

  void beginSet(const LOCSET& set) override { look(set); }
  void skipped(const LOCSET& set) override { look(set); }
  void sampleSize(const LOCSET&, const StepResult&) override {}
  void fit(const LOCSET&, const FitResult&) override {}
  void fitSkipped(const LOCSET&, std::string_view) override {}
  void setFailed(const LOCSET&, const std::vector<std::string>&) override {}
  void stage() override {}
  std::vector<RecordFile*> files() override { return {}; }
  void discard() override {}

 private:
  void look(const LOCSET& set);
  NamesCheck check_;
  std::function<void(const std::string&)> warn_;
};

}  // namespace rb
