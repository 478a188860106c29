#include "driver/face.hpp"

#include "console/console.hpp"
#include "console/dattim.hpp"
#include "console/records.hpp"
#include "console/signals.hpp"
#include "console/term.hpp"
#include "driver/summary.hpp"
#include "report/report.hpp"

namespace rb {

void ReportFace::beginSet(const LOCSET& set) {
  // Whatever the set writes after this point (table entries, notes) belongs to its
  // results; the title block and animal line before it stay even when they are dropped.
  prtMark_ = prt_.size();
  headerId_ = w_.lastHeaderId;
  headerSet_ = w_.lastHeaderSet;
  cur_ = SetSummary{};
  cur_.ID = set.ID;
  cur_.PERTXT = set.PERTXT;
  cur_.dates = summaryDates(set);
  cur_.NPTS = set.NPTS;
  have_ = true;
  for (auto* f : extra_) f->beginSet(set);
}

void ReportFace::announce(const LOCSET& set, int SAMSIZ) {
  if (progress_) progress_(set, SAMSIZ);
  DATTIM(s_.clock, s_.DATTXT, s_.TIMTXT);
  s_.con.put(Record("0FROM ")
                 .I(3, set.NPTS)
                 .A(" POINTS, DRAWING A SAMPLE SIZE OF ")
                 .I(3, SAMSIZ)
                 .A(" FOR ID")
                 .I(3, set.ID)
                 .A(", ")
                 .A(set.PERTXT));
  s_.con.put(Record(" ").X(33).A(s_.DATTXT).A(s_.TIMTXT));
}

void ReportFace::samplesDrawn(const LOCSET&, int j) {
  DATTIM(s_.clock, s_.DATTXT, s_.TIMTXT);
  s_.con.free({"     ", j, " SAMPLES DRAWN ", s_.DATTXT, s_.TIMTXT});
}

void ReportFace::sampleSize(const LOCSET& set, const StepResult& r) {
  const StatRow row{set.ID, set.PERTXT, set.NPTS, r.SAMSIZ, r.est,
                    r.se,   r.nlo,      r.nhi,    r.plo,    r.phi};
  outRow(out_, row);
  if (!w_.lastHeaderSet || set.ID != w_.lastHeaderId) {
    rptTableHeader(prt_);
    w_.lastHeaderId = set.ID;
    w_.lastHeaderSet = true;
  }
  rptEntry(prt_, row);
  if (r.K == 1) cur_.areaAll = r.est;
  for (auto* f : extra_) f->sampleSize(set, r);
}

void ReportFace::fit(const LOCSET& set, const FitResult& f) {
  for (auto* e : extra_) e->fit(set, f);
  rptIndex(prt_, f.A, f.HW1, rs_.CRIT);
  rptCoefficients(prt_, f.A, f.B, f.n95, f.area95);
  if (!f.n95) rptNote(prt_, NOTE_NO_ASYMPTOTE);
  // A curve whose asymptote and its interval stay below the polygon of all locations has
  // not levelled off where the fixes end: the index then understates the range.
  // (Without an asymptote the note above says more.)
  cur_.verdicts = trackingVerdicts(f, set.NPTS, cur_.areaAll);
  if (cur_.verdicts.areaAllAboveIndex) rptNote(prt_, NOTE_NOT_LEVELLED);
  rptIntervalNotes(prt_);
  rptUnitNote(prt_, rs_.UNIT);
  if (f.IER != 0) rptWarnBox(prt_, f.MAXIT);
  cur_.fit = f;
}

void ReportFace::fitSkipped(const LOCSET& set, std::string_view note) {
  for (auto* f : extra_) f->fitSkipped(set, note);
  rptNote(prt_, note);
  rptIntervalNotes(prt_);
  rptUnitNote(prt_, rs_.UNIT);
  cur_.note = std::string(note.substr(1));
}

void ReportFace::setFailed(const LOCSET& set, const std::vector<std::string>& message) {
  for (auto* f : extra_) f->setFailed(set, message);
  RecordSink& to = notices_ != nullptr ? *notices_ : s_.con;
  for (const auto& r : message) to.put(r);
  // None of the set's results stand: its rows and entries are dropped from both files,
  // and the table header goes with them.
  prt_.truncate(prtMark_);
  out_.clear();
  w_.lastHeaderId = headerId_;
  w_.lastHeaderSet = headerSet_;
  rptNote(prt_, NOTE_POLY_LOOPING);
  cur_.failed = true;
  cur_.areaAll.reset();
  cur_.fit.reset();
  cur_.note = std::string(NOTE_POLY_LOOPING.substr(1));
}

SetWork ReportFace::prepare(const LOCSET& set) {
  std::vector<SetWork> work;
  for (auto* f : extra_)
    if (SetWork w = f->prepare(set)) work.push_back(std::move(w));
  if (work.empty()) return {};
  return [work = std::move(work)](const SetOutcome& o) {
    for (const SetWork& w : work) w(o);
  };
}

void ReportFace::checkpoint() {
  if (pendingSignal() != 0) throw Interrupted{pendingSignal()};
}

void ReportFace::skipped(const LOCSET& set) {
  cur_ = SetSummary{};
  cur_.ID = set.ID;
  cur_.PERTXT = set.PERTXT;
  cur_.dates = summaryDates(set);
  cur_.NPTS = set.NPTS;
  cur_.skipped = true;
  have_ = true;
  for (auto* f : extra_) f->skipped(set);
}

void ReportFace::warn(const std::vector<std::string>& records) {
  RecordSink& to = notices_ != nullptr ? *notices_ : s_.con;
  for (const auto& r : records) {
    to.put(r);
    prt_.put(r);
  }
}

void ReportFace::commit() {
  // The output file first and the report last: a run killed between the writes leaves the
  // report one set short, never holding a set the output file lacks.
  std::vector<RecordFile*> files{&s_.LUOUT};
  for (auto* f : extra_) {
    f->stage();
    for (RecordFile* t : f->files())
      if (t->isOpen()) files.push_back(t);
  }
  files.push_back(&s_.LUPRT);
  prt_.replay(s_.LUPRT);
  out_.replay(s_.LUOUT);
  prt_.clear();
  out_.clear();
  std::vector<long long> at;
  for (RecordFile* f : files) at.push_back(f->written());
  for (std::size_t i = 0; i < files.size(); ++i) {
    int err = 0;
    if (files[i]->write(err)) continue;
    // A file that could not take the set (cut back to the set before by its own write):
    // those written before it go back there too, those after it never get the set.
    for (std::size_t j = 0; j < i; ++j) files[j]->rewind(at[j]);
    for (std::size_t j = i + 1; j < files.size(); ++j) files[j]->drop();
    files[i]->fail(err);
  }
  if (have_) done_.push_back(cur_);
  have_ = false;
}

void ReportFace::discard() {
  prt_.clear();
  out_.clear();
  w_.lastHeaderId = headerId_;
  w_.lastHeaderSet = headerSet_;
  have_ = false;
  for (auto* f : extra_) f->discard();
}

void BOOTST(Session& s, const LOCSET& set, RUNSET& rs, Workspace& w, const BootHooks& hooks) {
  ReportFace face(s, w, rs);
  BOOTST(set, rs, w, face, hooks);
  face.commit();
}

}  // namespace rb
