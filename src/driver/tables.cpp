#include "driver/tables.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "console/records.hpp"
#include "driver/daysface.hpp"
#include "files/names.hpp"

namespace rb {

std::string csvNumber(double v) {
  if (!std::isfinite(v)) return {};
  // 17 significant digits (as %.17g, whatever the locale): every correctly rounded reader
  // gets the same double back, and so does R's own reader, which is not correctly rounded
  // and misreads about one shortest form in 10 000 by a unit in the last place (a 17-digit
  // text lies at least a quarter of a unit from the halfway points where it errs). 32
  // characters hold the longest of them.
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
  return std::string(buf, res.ptr);
}

std::string csvNumber(const std::optional<double>& v) {
  return v ? csvNumber(*v) : std::string();
}

std::string isoDate(int month, int day, int year) {
  char buf[48];
  if (year >= 0 && year < 100)
    std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", year, month, day);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

namespace {

// The nine empty fields from index to iterations, with the commas around them.
constexpr char kNoFit[] = ",,,,,,,,,,";

std::string statusText(std::string_view note) {
  // The report's note without its carriage control.
  if (!note.empty()) note.remove_prefix(1);
  return "skipped: " + std::string(note);
}

}  // namespace

std::string TablesFace::setFields(const LOCSET& set) const {
  const auto it = names_.find(set.ID);
  const int* first = &set.IDATES[0];
  const int* last = &set.IDATES[3 * static_cast<std::size_t>(set.NPTS > 0 ? set.NPTS - 1 : 0)];
  std::string r = std::to_string(set.ID);
  r += ',';
  if (it != names_.end()) r += csvField(it->second);
  r += ',';
  if (set.NPTS > 0) r += isoDate(first[0], first[1], first[2]);
  r += ',';
  if (set.NPTS > 0) r += isoDate(last[0], last[1], last[2]);
  r += ',';
  r += std::to_string(set.NPTS);
  return r;
}

void TablesFace::fitsRow(const std::string& fields, const std::string& verdicts) {
  fitsRows_.clear();
  fitsRows_.push_back(fields + ',' + verdicts + ',' + csvField(rs_.UNIT) + ',' + file_ +
                      (time_ ? time_->fitsFields() : DaysFace::noFitsFields()));
}

void TablesFace::beginSet(const LOCSET&) {
  csvRows_.clear();
  fitsRows_.clear();
  areaAll_.reset();
}

void TablesFace::sampleSize(const LOCSET& set, const StepResult& r) {
  if (r.K == 1) areaAll_ = r.est;
  std::string row = setFields(set);
  for (double v : {static_cast<double>(r.SAMSIZ), r.est, r.se, r.nlo, r.nhi, r.plo, r.phi}) {
    row += ',';
    row += csvNumber(v);
  }
  row += ',' + csvField(rs_.UNIT) + ',' + file_;
  csvRows_.push_back(std::move(row));
}

void TablesFace::fit(const LOCSET& set, const FitResult& f) {
  std::string row = setFields(set) + ',' + csvNumber(areaAll_);
  // The interval of each coefficient is its estimate -/+ its 95% half-width, as the report
  // prints it.
  for (double v : {f.A, f.A - f.HW1, f.A + f.HW1, f.B, f.B - f.HW2, f.B + f.HW2}) {
    row += ',';
    row += csvNumber(v);
  }
  row += ',' + csvNumber(f.n95) + ',' + csvNumber(f.area95);
  row += ',' + std::to_string(f.iterations);
  row += f.IER == 0 ? ",converged" : ",limit";
  // Both verdicts are empty where there is no sample size at 95% (no asymptote).
  std::string verdicts = ",";
  if (f.n95) {
    const TrackingVerdicts v = trackingVerdicts(f, set.NPTS, areaAll_);
    verdicts = std::string(v.n95AboveFixes ? "true" : "false") + ',' +
               (v.areaAllAboveIndex ? "true" : "false");
  }
  fitsRow(row, verdicts);
}

void TablesFace::fitSkipped(const LOCSET& set, std::string_view note) {
  fitsRow(setFields(set) + ',' + csvNumber(areaAll_) + kNoFit + csvField(statusText(note)));
}

void TablesFace::setFailed(const LOCSET& set, const std::vector<std::string>&) {
  // None of the set's results stand, as in the output file.
  csvRows_.clear();
  areaAll_.reset();
  fitsRow(setFields(set) + ',' + kNoFit + csvField(statusText(NOTE_POLY_LOOPING)));
}

void TablesFace::skipped(const LOCSET& set) {
  csvRows_.clear();
  areaAll_.reset();
  const std::string why = Record("0ONLY ")
                              .A(std::to_string(set.NPTS))
                              .A(" LOCATIONS, FEWER THAN THE MINIMUM OF ")
                              .A(std::to_string(rs_.MINPTS))
                              .str();
  fitsRow(setFields(set) + ',' + kNoFit + csvField(statusText(why)));
}

void TablesFace::stage() {
  if (!headerDone_) {
    csv_.put(CSV_HEADER);
    fits_.put(FITS_HEADER);
    headerDone_ = true;
  }
  for (const auto& r : csvRows_) csv_.put(r);
  for (const auto& r : fitsRows_) fits_.put(r);
  csvRows_.clear();
  fitsRows_.clear();
}

void TablesFace::discard() {
  csvRows_.clear();
  fitsRows_.clear();
  areaAll_.reset();
}

}  // namespace rb
