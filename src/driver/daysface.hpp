// The command line's face of tracking time: the table of the consecutive-days curve
// (--days), the fits table's columns of the three models and the time verdict, and the
// report's notes on them. It takes each set in the same piece as the other files.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "columns/prepared.hpp"
#include "days/verdict.hpp"
#include "driver/face.hpp"
#include "files/files.hpp"

namespace rb {

inline constexpr std::string_view DAYS_HEADER =
    "id,name,file,first_date,last_date,days_with_fixes,span_days,w,windows,mean,sd,min,max,unit";

// The columns the fits table gains after its unit (FITS_HEADER): for the bootstrap's curve
// (fixes_) and the consecutive-days curve (days_), each model's parameters, AICc and, for
// the asymptotic ones, the asymptote's interval and the n at 95% of it; the best model; then
// whether the fitted curve misses the means, the days tracked and the time verdict.

class DaysFace : public ExtraFace {
 public:
  // days may be absent (not open): the face still answers for the fits table. With notes,
  // the report and the console get the notes on tracking time. Without needed (no days
  // table, no fits table, no notes) nothing is computed: the curves cost a run of many sets.
  DaysFace(RecordFile& days, const std::map<int, std::string>& names, const RUNSET& rs,
           std::string input, bool notes, bool needed = true)
      : days_(days),
        names_(names),
        rs_(rs),
        input_(std::move(input)),
        notes_(notes),
        needed_(needed || notes) {}

  // The set's curves, models and table rows made on its own thread, kept until its calls.
  SetWork prepare(const LOCSET& set) override;
  void beginSet(const LOCSET& set) override;
  void sampleSize(const LOCSET& set, const StepResult& r) override;
  void fit(const LOCSET& set, const FitResult& f) override;
  void fitSkipped(const LOCSET& set, std::string_view note) override;
  void setFailed(const LOCSET& set, const std::vector<std::string>& message) override;
  void skipped(const LOCSET& set) override;
  void stage() override;
  std::vector<RecordFile*> files() override { return {&days_}; }
  void discard() override;
  std::vector<std::string> reportNotes() override;

  // The fits table's columns of the set in hand (timeFitsHeader's order), with a leading
  // comma.
  std::string fitsFields() const;
  // The same columns all empty.
  static std::string noFitsFields();
  // The console's lines of the set just written: its verdicts in words.
  const std::vector<std::string>& consoleLines() const { return console_; }

 private:
  // The days table's rows of the set (none unless the table is open and the set dated):
  // reads only what stays as it is through the run.
  std::vector<std::string> rowsOf(const LOCSET& set, const DaysAnswer& a, bool open) const;

  RecordFile& days_;
  const std::map<int, std::string>& names_;
  const RUNSET& rs_;
  std::string input_;
  bool notes_;
  bool needed_;
  PreparedTime time_;
  std::map<const LOCSET*, std::shared_ptr<std::vector<std::string>>> rowsMade_;
  std::optional<DaysAnswer> answer_;
  std::optional<ModelChoice> fixes_;
  std::vector<double> sizes_, means_;
  std::vector<std::string> rows_, console_;
  bool headerDone_ = false;
};

}  // namespace rb
