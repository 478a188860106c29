// The command line's tidy tables: the results as comma-separated rows at full precision,
// for R and Python. Each table takes a set in the same piece as the report and the output
// file, so an interrupted run leaves all of them at the end of the same set.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/face.hpp"
#include "files/files.hpp"
#include "files/names.hpp"

namespace rb {

// A double in 17 significant digits, which every reader (R's included) reads back to the
// same value; empty for a value that is not finite (no value).
std::string csvNumber(double v);
std::string csvNumber(const std::optional<double>& v);
// A date as month, day, year were read: YYYY-MM-DD, or YY-MM-DD for a year read with two
// digits (below 100): the century is never guessed.
std::string isoDate(int month, int day, int year);

// The header rows. The unit of the areas (RUNSET::UNIT, empty when unknown) follows the
// results, then the location file's name as the command line gave it, so that the tables of
// many runs joined into one still tell which animal of which file each row is.
inline constexpr std::string_view CSV_HEADER =
    "id,name,first_date,last_date,fixes,sample_size,estimate,std_err,x_low,x_high,y_low,y_high,"
    "unit,file";
inline constexpr std::string_view FITS_HEADER =
    "id,name,first_date,last_date,fixes,area_all,index,index_low,index_high,b,b_low,b_high,n95,"
    "area_at_n95,iterations,status,n95_above_fixes,area_all_above_index,unit,file"
    // the curves of tracking time (driver/daysface.hpp)
    ",fixes_exp_a,fixes_exp_a_low,fixes_exp_a_high,fixes_exp_b,fixes_exp_n95"
    ",fixes_exp_aicc,fixes_hyp_a,fixes_hyp_a_low,fixes_hyp_a_high,fixes_hyp_k"
    ",fixes_hyp_n95,fixes_hyp_aicc,fixes_pow_c,fixes_pow_z,fixes_pow_aicc,fixes_best"
    ",days_exp_a,days_exp_a_low,days_exp_a_high,days_exp_b,days_exp_n95,days_exp_aicc"
    ",days_hyp_a,days_hyp_a_low,days_hyp_a_high,days_hyp_k,days_hyp_n95,days_hyp_aicc"
    ",days_pow_c,days_pow_z,days_pow_aicc,days_best,misses_means,days_with_fixes"
    ",span_days,time_verdict";

// The face that writes the tables. Either file may be absent (not open).
class DaysFace;

class TablesFace : public ExtraFace {
 public:
  TablesFace(RecordFile& csv, RecordFile& fits, const std::map<int, std::string>& names,
             const RUNSET& rs, std::string_view file = {})
      : csv_(csv), fits_(fits), names_(names), rs_(rs), file_(csvField(std::string(file))) {}

  void beginSet(const LOCSET& set) override;
  void sampleSize(const LOCSET& set, const StepResult& r) override;
  void fit(const LOCSET& set, const FitResult& f) override;
  void fitSkipped(const LOCSET& set, std::string_view note) override;
  void setFailed(const LOCSET& set, const std::vector<std::string>& message) override;
  void skipped(const LOCSET& set) override;
  // Hands the set's rows to the two files (the header rows before the first set).
  void stage() override;
  std::vector<RecordFile*> files() override { return {&csv_, &fits_}; }
  void discard() override;
  // True once a set has reached the tables.
  bool used() const { return headerDone_; }
  // The face whose columns on tracking time end each fits row (fed the set's calls before
  // this one); without it the rows end at the unit.
  void setTime(const DaysFace* d) { time_ = d; }

 private:
  std::string setFields(const LOCSET& set) const;
  // A fits row from its fields up to the status; the verdicts and the unit follow.
  void fitsRow(const std::string& fields, const std::string& verdicts = ",");

  RecordFile& csv_;
  RecordFile& fits_;
  const std::map<int, std::string>& names_;
  const RUNSET& rs_;
  std::string file_;  // the file column, as a CSV field
  std::vector<std::string> csvRows_, fitsRows_;
  std::optional<double> areaAll_;
  bool headerDone_ = false;
  const DaysFace* time_ = nullptr;
};

}  // namespace rb
