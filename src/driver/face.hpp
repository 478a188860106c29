// The console program's face of the bootstrap: the report records and output-file rows of a
// location set, held until the set is complete and then handed to each file in one piece.
// An interrupted or failed run therefore leaves both files at the end of the same set.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bootstrap/bootst.hpp"
#include "bootstrap/engine.hpp"
#include "console/sink.hpp"
#include "files/files.hpp"
#include "files/session.hpp"
#include "run/types.hpp"

namespace rb {

// What the closing summary shows of a finished set.
struct SetSummary {
  int ID = 0;
  std::string PERTXT;
  // The dates as the summary shows them: ISO dates when both years were read with four
  // digits ("2011-02-11 - 2011-06-28"), PERTXT otherwise.
  std::string dates;
  int NPTS = 0;
  bool skipped = false;  // too few locations: not analysed
  bool failed = false;   // its polygons kept failing
  std::optional<double> areaAll;
  std::optional<FitResult> fit;
  TrackingVerdicts verdicts;  // of a fitted curve
  std::string note;           // why the curve was not fitted
};

// A further face fed the same calls as the report (the command line's tables, say). It
// holds a set until stage, which hands the set's records to its files; the report face then
// writes those files together with the report and the output file, so that all of them end
// at the same set.
class ExtraFace : public SetReceiver {
 public:
  RecordSink& console() override { return null_; }
  RecordSink& messages() override { return null_; }
  // A set too small to analyse.
  virtual void skipped(const LOCSET&) {}
  // Notes for the report at the end of an analysed set, after the design's lines.
  virtual std::vector<std::string> reportNotes() { return {}; }
  virtual void stage() = 0;
  // The files it writes (open or not).
  virtual std::vector<RecordFile*> files() = 0;
  virtual void discard() = 0;

 private:
  NullSink null_;
};

class ReportFace : public SetReceiver {
 public:
  ReportFace(Session& s, Workspace& w, const RUNSET& rs) : s_(s), w_(w), rs_(rs) {}

  RecordSink& console() override { return s_.con; }
  RecordSink& messages() override { return prt_; }

  // The report records of the set in hand (its title block and animal line come first).
  RecordBuffer& report() { return prt_; }

  void beginSet(const LOCSET& set) override;
  void announce(const LOCSET& set, int SAMSIZ) override;
  void samplesDrawn(const LOCSET& set, int j) override;
  void sampleSize(const LOCSET& set, const StepResult& r) override;
  void fit(const LOCSET& set, const FitResult& f) override;
  void fitSkipped(const LOCSET& set, std::string_view note) override;
  void setFailed(const LOCSET& set, const std::vector<std::string>& message) override;
  void endSet(const LOCSET& set) override {
    for (auto* f : extra_) f->endSet(set);
    for (auto* f : extra_)
      for (const auto& r : f->reportNotes()) prt_.put(r);
  }
  void checkpoint() override;
  // The further faces' work for a set bootstrapped on a thread of its own.
  SetWork prepare(const LOCSET& set) override;

  // A set too small to analyse: only its title block and animal line.
  void skipped(const LOCSET& set);
  // A note of the set in hand, on the console and in the report.
  void warn(const std::vector<std::string>& records);
  // Hands the set in hand to the output file, the further faces' files and the report, each
  // in one write. A failed write leaves every one of them at the end of the set before and
  // ends the run abnormally.
  void commit();
  // Forgets the set in hand (the run ends before it is complete).
  void discard();

  const std::vector<SetSummary>& summary() const { return done_; }
  // The set in hand, as far as it has come.
  const SetSummary& current() const { return cur_; }

  // Another face fed the same calls (it is not owned).
  void addFace(ExtraFace& f) { extra_.push_back(&f); }
  // Where the warnings and the message of a failed set go besides the report (the console
  // unless set otherwise).
  void setNotices(RecordSink& n) { notices_ = &n; }
  // Told of every sample size as it begins (the command line's progress line).
  void setProgress(std::function<void(const LOCSET&, int)> f) { progress_ = std::move(f); }

 private:
  Session& s_;
  Workspace& w_;
  const RUNSET& rs_;
  RecordBuffer prt_, out_;
  std::size_t prtMark_ = 0;  // report records before the set's results
  int headerId_ = -999;      // table header state before the set
  bool headerSet_ = false;
  SetSummary cur_;
  bool have_ = false;
  std::vector<SetSummary> done_;
  std::vector<ExtraFace*> extra_;
  RecordSink* notices_ = nullptr;
  std::function<void(const LOCSET&, int)> progress_;
};

// One set through the bootstrap with its results in both files (for tests and the plain
// callers that need no more).
void BOOTST(Session& s, const LOCSET& set, RUNSET& rs, Workspace& w,
            const BootHooks& hooks = BootHooks{});

}  // namespace rb
