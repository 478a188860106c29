#include "columns/columns.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>

#include "bootstrap/bootst.hpp"
#include "bootstrap/engine.hpp"
#include "bootstrap/lanes.hpp"
#include "bootstrap/sizes.hpp"
#include "columns/prepared.hpp"
#include "console/dattim.hpp"
#include "console/sink.hpp"
#include "console/term.hpp"
#include "days/verdict.hpp"
#include "input/rdlocs.hpp"
#include "parallel/threads.hpp"
#include "random/random.hpp"
#include "run/limits.hpp"
#include "run/options.hpp"
#include "run/units.hpp"

namespace rb::columns {

namespace {

constexpr double NONE = std::numeric_limits<double>::quiet_NaN();

// A record without its carriage control and surrounding blanks.
std::string recordText(std::string_view r) {
  if (!r.empty()) r.remove_prefix(1);
  while (!r.empty() && r.back() == ' ') r.remove_suffix(1);
  while (!r.empty() && r.front() == ' ') r.remove_prefix(1);
  return std::string(r);
}

std::string joinRecords(const std::vector<std::string>& recs) {
  std::string s;
  for (const auto& r : recs) {
    const std::string t = recordText(r);
    if (t.empty()) continue;
    if (!s.empty()) s += ' ';
    s += t;
  }
  return s;
}

// The receiver: every call of the bootstrap becomes rows of the columns.
class Receiver : public SetReceiver {
 public:
  Receiver(Columns& c, const std::function<void()>& checkpoint) : c_(c), check_(checkpoint) {}

  RecordSink& console() override { return quiet_; }
  RecordSink& messages() override { return quiet_; }

  void beginSet(const LOCSET& set) override {
    mark_ = c_.steps.set.size();
    areaAll_.reset();
    sizes_.clear();
    means_.clear();
    answer_ = time_.days(set);
  }

  void sampleSize(const LOCSET&, const StepResult& r) override {
    auto& s = c_.steps;
    s.set.push_back(current);
    s.sample_size.push_back(r.SAMSIZ);
    s.estimate.push_back(r.est);
    s.std_err.push_back(r.se);
    s.x_low.push_back(r.nlo);
    s.x_high.push_back(r.nhi);
    s.y_low.push_back(r.plo);
    s.y_high.push_back(r.phi);
    if (r.K == 1) areaAll_ = r.est;
    sizes_.push_back(r.SAMSIZ);
    means_.push_back(r.est);
  }

  // The notes are the report's: no asymptote, or an area of all locations above the
  // index's interval (the curve has not levelled off where the fixes end).
  void fit(const LOCSET& set, const FitResult& f) override {
    const TrackingVerdicts v = trackingVerdicts(f, set.NPTS, areaAll_);
    std::string note;
    if (!f.n95)
      note = recordText(NOTE_NO_ASYMPTOTE);
    else if (v.areaAllAboveIndex)
      note = recordText(NOTE_NOT_LEVELLED);
    auto& t = c_.fits;
    row(set);
    // Each coefficient's interval is its estimate -/+ its 95% half-width, as the report and
    // the tables give it.
    t.index.push_back(f.A);
    t.index_low.push_back(f.A - f.HW1);
    t.index_high.push_back(f.A + f.HW1);
    t.b.push_back(f.B);
    t.b_low.push_back(f.B - f.HW2);
    t.b_high.push_back(f.B + f.HW2);
    t.n95.push_back(f.n95 ? *f.n95 : NONE);
    t.area_at_n95.push_back(f.area95 ? *f.area95 : NONE);
    t.iterations.push_back(f.iterations);
    t.n95_above_fixes.push_back(f.n95 ? int{v.n95AboveFixes} : NO_INT);
    t.area_all_above_index.push_back(f.n95 ? int{v.areaAllAboveIndex} : NO_INT);
    t.status.push_back(f.IER == 0 ? "converged" : "limit");
    t.note.push_back(std::move(note));
    const ModelChoice fixes = time_.fixes(sizes_, means_, &f);
    timeRow(&fixes);
  }

  void fitSkipped(const LOCSET& set, std::string_view note) override {
    row(set);
    noFit();
    c_.fits.status.push_back("skipped: " + recordText(note));
    c_.fits.note.push_back(recordText(note));
    const ModelChoice fixes = time_.fixes(sizes_, means_, nullptr);
    timeRow(&fixes);
  }

  // The program drops every row of such a set from its files; so are they here.
  void setFailed(const LOCSET& set, const std::vector<std::string>&) override {
    auto& s = c_.steps;
    for (auto* v : {&s.set, &s.sample_size}) v->resize(mark_);
    for (auto* v : {&s.estimate, &s.std_err, &s.x_low, &s.x_high, &s.y_low, &s.y_high})
      v->resize(mark_);
    areaAll_.reset();
    row(set);
    noFit();
    c_.fits.status.push_back("skipped: " + recordText(NOTE_POLY_LOOPING));
    c_.fits.note.push_back(recordText(NOTE_POLY_LOOPING));
    timeRow(nullptr);
  }

  void checkpoint() override {
    if (check_) check_();
  }
  SetWork prepare(const LOCSET& set) override { return time_.prepare(set); }

  int current = 0;  // the set in hand, from 1

 private:
  void row(const LOCSET& set) {
    auto& t = c_.fits;
    t.set.push_back(current);
    t.fixes.push_back(set.NPTS);
    t.area_all.push_back(areaAll_ ? *areaAll_ : NONE);
  }

  // The columns of tracking time, as the command line's fits table gives them.
  void timeRow(const ModelChoice* fixes) {
    auto& t = c_.fits;
    const ModelChoice* days = answer_ && answer_->models.best ? &answer_->models : nullptr;
    const auto a = modelNumbers(fixes), b = modelNumbers(days);
    for (std::size_t k = 0; k < a.size(); ++k) t.time_models[k].push_back(a[k]);
    for (std::size_t k = 0; k < b.size(); ++k) t.time_models[a.size() + k].push_back(b[k]);
    const auto best = [](const ModelChoice* c) {
      return c && c->best ? std::string(modelName(*c->best)) : std::string();
    };
    t.fixes_best.push_back(best(fixes));
    t.days_best.push_back(best(days));
    t.misses_means.push_back(fixes && fixes->fit(CurveModel::Exponential).fitted
                                 ? int{fixes->exponentialMisses()}
                                 : NO_INT);
    const bool dated = answer_ && answer_->curve.dated;
    t.days_with_fixes.push_back(dated ? answer_->curve.daysWithFixes : NO_INT);
    t.span_days.push_back(dated ? answer_->curve.span : NO_INT);
    t.time_verdict.push_back(answer_ ? verdictText(*answer_) : std::string());
  }

  void noFit() {
    auto& t = c_.fits;
    for (auto* v :
         {&t.index, &t.index_low, &t.index_high, &t.b, &t.b_low, &t.b_high, &t.n95, &t.area_at_n95})
      v->push_back(NONE);
    for (auto* v : {&t.iterations, &t.n95_above_fixes, &t.area_all_above_index})
      v->push_back(NO_INT);
  }

  Columns& c_;
  const std::function<void()>& check_;
  NullSink quiet_;  // the iteration table and the report's matrix messages
  std::size_t mark_ = 0;
  std::optional<double> areaAll_;      // the step of all locations
  std::vector<double> sizes_, means_;  // the bootstrap's curve, the all-locations step last
  std::optional<DaysAnswer> answer_;   // the set's consecutive-days curve
  PreparedTime time_;
};

// A coordinate as the engine takes it: the caller's double itself, within the program's
// bound (the largest float), which keeps the polygon's products finite.
double coordinate(double v, std::size_t row, const char* what) {
  if (!std::isfinite(v))
    throw ColumnError("row " + std::to_string(row + 1) + ": " + what + " coordinate is " +
                      (std::isnan(v) ? "NaN" : "infinite"));
  if (!(std::fabs(v) <= 3.4028234663852886e38)) {
    char buf[32];  // the shortest text that reads back to v
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    throw ColumnError("row " + std::to_string(row + 1) + ": " + what + " coordinate " +
                      std::string(buf, end) +
                      " is beyond the range of a coordinate (3.4E38 in magnitude)");
  }
  return v;
}

// The set that begins at row `i`, formed as RDLOCS forms it: rows while SAMSET holds, each
// location moved east as rs.REPEATS says until it differs from those before it. Returns the row
// after the set.
std::size_t formSet(const ColumnInput& in, std::size_t i, const RUNSET& rs, LOCSET& s) {
  const std::size_t n = in.north.size();
  const bool dated = !in.month.empty();
  auto dateOf = [&](std::size_t k) {
    return dated ? std::array<int, 3>{in.month[k], in.day[k], in.year[k]}
                 : std::array<int, 3>{0, 0, 0};
  };
  const std::size_t begin = i;
  s.ID = in.id[i];
  const auto d0 = dateOf(i);
  s.resize(1);
  std::copy(d0.begin(), d0.end(), s.IDATES.begin());
  // The one rounding of the reader's division of a field's digits by 10^decimals.
  const double per = in.unit.empty() ? 1.0 : unitDivisor(in.unit);
  s.XY[0] = coordinate(in.north[i], i, "north (y)") / per;
  s.XY[1] = coordinate(in.east[i], i, "east (x)") / per;
  SetPlaces places;
  places.add({s.XY[0], s.XY[1]});
  for (++i; i < n; ++i) {
    s.IDT = dateOf(i);
    if (!SAMSET(s.ID, in.id[i], &s.IDATES[0], s.IDT, rs.PERIOD, rs.BYDATE)) break;
    s.XYIN = {coordinate(in.north[i], i, "north (y)") / per,
              coordinate(in.east[i], i, "east (x)") / per};
    places.nudge(s.XYIN, rs.REPEATS);
    if (s.NPTS == MAXPTS)
      throw ColumnError("the set beginning at row " + std::to_string(begin + 1) +
                        " has more than " + std::to_string(MAXPTS) + " locations");
    places.add(s.XYIN);
    const int k = s.NPTS;
    s.resize(k + 1);
    std::copy(s.IDT.begin(), s.IDT.end(), s.IDATES.begin() + 3 * k);
    s.XY[2 * k] = s.XYIN[0];
    s.XY[2 * k + 1] = s.XYIN[1];
  }
  s.ENDFLG = i == n;
  s.PERTXT = PERTXT(&s.IDATES[0], &s.IDATES[3 * (s.NPTS - 1)]);
  return i;
}

// The schedule of `s`, checked as the command line checks its --sizes.
SizeSchedule schedule(const ColumnSettings& s) {
  if (!s.sizes.empty() && !s.sizeList.empty())
    throw ColumnError("sizes: either \"log:M\" or a list of sample sizes, not both");
  if (!s.sizeList.empty()) {
    for (const int v : s.sizeList)
      if (!limits::SIZE.holds(v))
        throw ColumnError("sizes: " + (v == NO_INT ? std::string("NA") : std::to_string(v)) +
                          " is not a sample size from " + std::to_string(limits::SIZE.lo) + " to " +
                          std::to_string(limits::SIZE.hi));
    return listedSizes(s.sizeList);
  }
  if (s.sizes.empty()) return {};
  std::string why;
  const auto parsed = parseSizes(s.sizes, why);
  if (!parsed) throw ColumnError("sizes \"" + s.sizes + "\": " + why);
  return *parsed;
}

void checkShape(const ColumnInput& in) {
  const std::size_t n = in.north.size();
  if (in.east.size() != n || in.id.size() != n)
    throw ColumnError("the id, north and east columns differ in length");
  const std::size_t d = in.month.size();
  if (d != in.day.size() || d != in.year.size() || (d != 0 && d != n))
    throw ColumnError("the date columns must be empty or hold one value per row");
  if (!in.unit.empty() && unitDecimals(in.unit) < 0)
    throw ColumnError("unit \"" + in.unit + "\" is none of \"m2\", \"ha\", \"km2\"");
  if (!in.unit.empty() && looksLikeLonLat(in.north, in.east))
    throw ColumnError(
        "x and y look like longitude and latitude (every x within +-180, every y within +-90, "
        "spread over less than " +
        std::to_string(static_cast<int>(LONLAT_SPREAD)) + " degrees), not metres: with unit \"" +
        in.unit +
        "\" they must be metres of a projected system: project them first (rangeprep "
        "--lon --lat does)");
}

}  // namespace

int capacity() {
  return MAXPTS;
}

std::size_t formLocationSet(const ColumnInput& in, std::size_t i, const RUNSET& rs, LOCSET& s) {
  if (i == 0) checkShape(in);
  return formSet(in, i, rs, s);
}

bool looksLikeLonLat(const std::vector<double>& north, const std::vector<double>& east) {
  if (north.empty() || north.size() != east.size()) return false;
  const auto [nlo, nhi] = std::minmax_element(north.begin(), north.end());
  const auto [elo, ehi] = std::minmax_element(east.begin(), east.end());
  return *nlo >= -90.0 && *nhi <= 90.0 && *elo >= -180.0 && *ehi <= 180.0 &&
         *nhi - *nlo < LONLAT_SPREAD && *ehi - *elo < LONLAT_SPREAD;
}

RUNSET runSettings(const ColumnSettings& s) {
  RUNSET rs;
  rs.MINPTS = s.minpts;
  rs.INITSZ = s.initsz;
  rs.INCR = s.incr;
  // What the packages give beyond the saved settings, as the run options every face fills.
  RunOptions run;
  if (!s.sizes.empty() || !s.sizeList.empty()) run.sizes = schedule(s);
  if (s.seeds.size() == 2) run.seeds = std::pair<int, int>(s.seeds[0], s.seeds[1]);
  if (s.streams) run.draw = DrawKind::Streams;
  rs.NBOOT = s.nboot;
  rs.MAXIT = s.maxit;
  rs.CRIT = s.crit;
  if (!s.periods.empty() && s.periods.size() != rs.PERIOD.size())
    throw ColumnError("periods: " + std::to_string(s.periods.size()) +
                      " given; give none or 12, the period of each month from January");
  rs.BYDATE = !s.periods.empty();
  if (rs.BYDATE) std::copy(s.periods.begin(), s.periods.end(), rs.PERIOD.begin());
  rs.REPEATS = s.repeats;
  rs.USERST = s.start.size() == 2;
  if (rs.USERST) rs.START = {s.start[0], s.start[1]};
  if (!run.seeds) {
    std::string DATTXT, TIMTXT;
    DATTIM(systemLocalTime, DATTXT, TIMTXT);
    CLKSED(DATTXT, TIMTXT, rs.SEED1, rs.SEED2);
  }
  run.applyTo(rs);
  return rs;
}

Columns runColumns(const ColumnInput& in, RUNSET& rs, int threads,
                   const std::function<void()>& checkpoint) {
  checkShape(in);
  Columns c;
  c.fits.time_models.assign(2 * MODEL_COLUMNS.size(), {});
  c.seedsStart[0] = rs.SEED1;
  c.seedsStart[1] = rs.SEED2;
  auto set = std::make_unique<LOCSET>();
  auto w = std::make_unique<Workspace>();
  w->threads = usefulThreads(threads);
  Receiver rcv(c, checkpoint);
  const std::size_t n = in.north.size();
  // Sets that can go side by side are formed ahead and started on lanes of their own
  // (bootstrap/lanes.hpp); their results reach the columns in the sets' order.
  std::unique_ptr<SetLanes> lanes;
  struct Formed : SetLanes::Ahead {
    int index = 0;  // from 1
  };
  std::deque<Formed> ahead;
  std::size_t i = 0;
  auto formOne = [&] {
    Formed& f = ahead.emplace_back();
    const std::size_t begin = i;
    i = formSet(in, i, rs, *set);
    f.set = set->copy();
    f.skipped = set->NPTS < rs.MINPTS;
    c.sets.firstRow.push_back(static_cast<int>(begin + 1));
    c.sets.fixes.push_back(set->NPTS);
    c.sets.analysed.push_back(!f.skipped);
    f.index = static_cast<int>(c.sets.firstRow.size());
    if (!lanes && w->threads >= 2 && !f.skipped && SetLanes::fits(f.set, rs))
      lanes = std::make_unique<SetLanes>(w->threads);
  };
  try {
    while (i < n || !ahead.empty()) {
      if (checkpoint) checkpoint();
      if (ahead.empty()) formOne();
      while (lanes && i < n && lanes->readsOn(ahead.back(), ahead.size(), rs)) formOne();
      if (lanes) lanes->startHeld(ahead, rs, &rcv);
      Formed f = std::move(ahead.front());
      ahead.pop_front();
      rcv.current = f.index;
      if (f.skipped) continue;
      if (!f.lane) {
        if (lanes) lanes->settle(rs);
        BOOTST(f.set, rs, *w, rcv);
      } else if (!lanes->finish(f.lane, rcv, rs, checkpoint)) {
        BOOTST(f.set, rs, *w, rcv);
        lanes->resume(rs);
      }
    }
    // The seeds the run goes on with, after the last set.
    if (lanes) lanes->settle(rs);
  } catch (const Termination& t) {
    const std::string why = joinRecords(t.reason);
    throw std::runtime_error(why.empty() ? std::string("the bootstrap stopped") : why);
  }
  return c;
}

}  // namespace rb::columns
