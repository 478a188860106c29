/*
 * Gathers, for one location set at a time, the area curve of consecutive days and the models
 * fitted to the bootstrap means, and turns them into table rows, fits columns, report notes and
 * console lines. beginSet clears the previous set's state and takes the days' answer; sampleSize
 * then collects the means that fit or fitSkipped hands to the models. Table rows wait in rows_
 * until stage writes them or discard drops them.
 */
#include "driver/daysface.hpp"

#include "driver/tables.hpp"
#include "files/names.hpp"

namespace rb {

namespace {

// A curve's model columns (MODEL_COLUMNS, then the best model), each with a leading comma.
std::string modelFields(const ModelChoice* c) {
  std::string r;
  for (const double v : modelNumbers(c)) r += ',' + csvNumber(v);
  r += ',';
  if (c && c->best) r += modelName(*c->best);
  return r;
}

}  // namespace

std::string DaysFace::noFitsFields() {
  // Has to match fitsFields comma for comma: each of the two curves gives its model columns and
  // the best model, and four more fields follow (misses, days with fixes, span, verdict).
  return std::string(2 * (MODEL_COLUMNS.size() + 1) + 4, ',');
}

void DaysFace::beginSet(const LOCSET& set) {
  rows_.clear();
  console_.clear();
  sizes_.clear();
  means_.clear();
  fixes_.reset();
  answer_.reset();
  if (!needed_) return;
  answer_ = time_.days(set);
  // Prepared rows are found by the set's address, so the set must not move between prepare and
  // this call. The entry is erased so that a later set at the same address cannot pick it up.
  if (const auto it = rowsMade_.find(&set); it != rowsMade_.end()) {
    rows_ = std::move(*it->second);
    rowsMade_.erase(it);
  } else {
    rows_ = rowsOf(set, *answer_, days_.isOpen());
  }
}

SetWork DaysFace::prepare(const LOCSET& set) {
  if (!needed_) return {};
  auto rows = std::make_shared<std::vector<std::string>>();
  // The map is changed here and not in the callback, which writes only through its own shared
  // pointer and uses the copied open flag.
  rowsMade_[&set] = rows;
  return time_.prepare(set, [this, rows, &set, open = days_.isOpen()](const DaysAnswer& a) {
    *rows = rowsOf(set, a, open);
  });
}

std::vector<std::string> DaysFace::rowsOf(const LOCSET& set, const DaysAnswer& a, bool open) const {
  std::vector<std::string> rows;
  const DaysCurve& c = a.curve;
  if (!c.dated || !open) return rows;
  const auto it = names_.find(set.ID);
  std::string lead = std::to_string(set.ID) + ',';
  if (it != names_.end()) lead += csvField(it->second);
  lead += ',' + csvField(input_) + ',' + isoDate(c.first[0], c.first[1], c.first[2]) + ',' +
          isoDate(c.last[0], c.last[1], c.last[2]) + ',' + std::to_string(c.daysWithFixes) + ',' +
          std::to_string(c.span);
  for (const DaysRow& r : c.rows) {
    std::string row = lead + ',' + std::to_string(r.w) + ',' + std::to_string(r.windows);
    for (const double v : {r.mean, r.sd, r.min, r.max}) row += ',' + csvNumber(v);
    row += ',' + csvField(rs_.UNIT);
    rows.push_back(std::move(row));
  }
  return rows;
}

void DaysFace::sampleSize(const LOCSET&, const StepResult& r) {
  if (!needed_) return;
  sizes_.push_back(r.SAMSIZ);
  means_.push_back(r.est);
}

void DaysFace::fit(const LOCSET&, const FitResult& f) {
  if (!needed_) return;
  fixes_ = time_.fixes(sizes_, means_, &f);
}

void DaysFace::fitSkipped(const LOCSET&, std::string_view) {
  if (!needed_) return;
  // Without a fitted curve the models still get the sizes and means, with null in the fit's place.
  fixes_ = time_.fixes(sizes_, means_, nullptr);
}

void DaysFace::setFailed(const LOCSET&, const std::vector<std::string>&) {
  // None of the set's bootstrap results stand; its days do.
  fixes_.reset();
  sizes_.clear();
  means_.clear();
}

// A set that is not bootstrapped still gets its days' answer and rows.
void DaysFace::skipped(const LOCSET& set) {
  beginSet(set);
}

std::vector<std::string> DaysFace::reportNotes() {
  if (!notes_ || !answer_) return {};
  std::vector<std::string> r = timeNotes(*answer_, fixes_ ? &*fixes_ : nullptr);
  // The console shows the verdicts in words, without the notes' other lines.
  const std::string v = verdictText(*answer_);
  // Adds to console_, which only beginSet and discard empty, so a second call for the same set
  // would double its lines.
  if (!v.empty()) console_.push_back(v);
  if (fixes_ && fixes_->exponentialMisses()) console_.push_back(std::string(VERDICT_MISSES_MEANS));
  return r;
}

std::string DaysFace::fitsFields() const {
  std::string r = modelFields(fixes_ ? &*fixes_ : nullptr);
  const ModelChoice* d = answer_ && answer_->models.best ? &answer_->models : nullptr;
  r += modelFields(d);
  r += ',';
  // Left empty without an exponential fit, so that "false" always speaks of a curve that was
  // fitted.
  if (fixes_ && fixes_->fit(CurveModel::Exponential).fitted)
    r += fixes_->exponentialMisses() ? "true" : "false";
  r += ',';
  if (answer_ && answer_->curve.dated) r += std::to_string(answer_->curve.daysWithFixes);
  r += ',';
  if (answer_ && answer_->curve.dated) r += std::to_string(answer_->curve.span);
  r += ',';
  if (answer_) r += csvField(verdictText(*answer_));
  return r;
}

void DaysFace::stage() {
  // The header goes out with the first stage, even when that set has no rows.
  if (!headerDone_) {
    days_.put(DAYS_HEADER);
    headerDone_ = true;
  }
  for (const auto& r : rows_) days_.put(r);
  rows_.clear();
}

void DaysFace::discard() {
  rows_.clear();
  console_.clear();
  answer_.reset();
  fixes_.reset();
}

}  // namespace rb
