// A receiver that keeps every sample size's results, for the tests that compare draws and
// thread counts bit for bit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bootstrap/engine.hpp"
#include "console/sink.hpp"

namespace rbtest {

struct Recorder : rb::SetReceiver {
  rb::NullSink quiet;
  std::vector<rb::StepResult> steps;
  bool failed = false;
  rb::RecordSink& console() override { return quiet; }
  rb::RecordSink& messages() override { return quiet; }
  void sampleSize(const rb::LOCSET&, const rb::StepResult& r) override { steps.push_back(r); }
  void fit(const rb::LOCSET&, const rb::FitResult&) override {}
  void fitSkipped(const rb::LOCSET&, std::string_view) override {}
  void setFailed(const rb::LOCSET&, const std::vector<std::string>&) override { failed = true; }
};

}  // namespace rbtest
