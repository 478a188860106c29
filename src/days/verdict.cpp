/*
 * Turns a set's consecutive-days curve into an answer on tracking time, and that answer into text
 * and table values. The curve is computed first; if it passes its floors, three growth models are
 * fitted to its mean areas, and the best one leads to a verdict or to none. The text and number
 * functions only read the finished answer, so answerDays must have run before them. The
 * bootstrap's curve takes a separate path: its models are chosen here too, but they add only a
 * note and never change the verdict.
 */
#include "days/verdict.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "console/records.hpp"

namespace rb {

namespace {

// Whole days past this are written as this: a curve that far from its asymptote says only
// that tracking was far too short.
constexpr long long kMaxDays = 999999999;

// A number in fixed notation without its leading blanks.
std::string fixedText(int d, double v) {
  // The number is edited into a 16-column field, so the padding is cut off here to let it sit
  // inside a sentence.
  std::string t = editF(16, d, v);
  t.erase(0, t.find_first_not_of(' '));
  return t;
}

}  // namespace

// Each early return leaves the verdict at None while keeping what was found so far, so the notes
// can still report the curve or the AICc values.
DaysAnswer answerDays(const LOCSET& set) {
  DaysAnswer a;
  a.curve = daysCurve(set);
  if (!a.curve.enough()) return a;
  std::vector<double> w, mean;
  for (const DaysRow& r : a.curve.rows) {
    w.push_back(r.w);
    mean.push_back(r.mean);
  }
  a.models = fitModels(w, mean);
  if (!a.models.best) return a;
  const ModelFit* best = &a.models.fit(*a.models.best);
  if (best->model == CurveModel::Power) {
    a.exponent = best->p2;
    // The exponent is compared as computed: NaN is not slow growth.
    if (!(a.exponent < NOT_SETTLED_MIN_EXPONENT)) {
      a.verdict = DaysAnswer::Verdict::NotSettled;
      return a;
    }
    // Slow growth: the better asymptotic model (the exponential on a tie) gives the verdict.
    best = nullptr;
    // The strict comparison with the exponential tried first is what settles a tie. A model
    // without a 95% point is passed over, since no number of days could be drawn from it.
    for (const CurveModel m : {CurveModel::Exponential, CurveModel::Hyperbola}) {
      const ModelFit& f = a.models.fit(m);
      if (f.fitted && f.n95 && (!best || f.aicc < best->aicc)) best = &f;
    }
    // slowGrowthBy stays empty here, so the notes do not announce a verdict that was never
    // reached.
    if (!best) return a;
    a.slowGrowthBy = best->model;
  }
  const double n = std::ceil(*best->n95);
  // The comparison comes before the cast because converting a double too large for long long is
  // undefined; infinity and NaN also fail it and become kMaxDays.
  a.n95Days = n < static_cast<double>(kMaxDays) ? static_cast<long long>(n) : kMaxDays;
  // Equality counts as long enough: with a span of 60, a 95% point of 59.2 rounds up to 60 and
  // passes, while 60.3 becomes 61 and is too short.
  a.verdict =
      a.n95Days <= a.curve.span ? DaysAnswer::Verdict::LongEnough : DaysAnswer::Verdict::TooShort;
  return a;
}

ModelChoice fixesModels(std::span<const double> sizes, std::span<const double> means,
                        const GivenExponential* design) {
  ModelChoice c = fitModels(sizes, means, design);
  // Without the design's fit there is no exponential to miss the means.
  if (!design) {
    // The slot must be emptied before chooseModel runs again, or the choice could rest on an
    // exponential the design never gave.
    c.fits[0] = ModelFit{};
    chooseModel(c);
  }
  return c;
}

std::string verdictText(const DaysAnswer& a) {
  const std::string n = std::to_string(a.n95Days), s = std::to_string(a.curve.span);
  switch (a.verdict) {
    case DaysAnswer::Verdict::NotSettled:
      return std::string(VERDICT_NOT_SETTLED);
    case DaysAnswer::Verdict::LongEnough:
      return "TRACKED LONG ENOUGH: 95% OF THE AREA IN " + n + " DAYS OF " + s;
    case DaysAnswer::Verdict::TooShort:
      return "TRACKED TOO SHORT: 95% OF THE AREA NEEDS " + n + " DAYS, TRACKED " + s;
    case DaysAnswer::Verdict::None:
      break;
  }
  return {};
}

// The positions must stay in step with MODEL_COLUMNS: 0 to 5 exponential, 6 to 11 hyperbola, 12 to
// 14 power law.
std::array<double, 15> modelNumbers(const ModelChoice* c) {
  std::array<double, 15> v;
  v.fill(std::numeric_limits<double>::quiet_NaN());
  if (!c) return v;
  std::size_t k = 0;
  for (const CurveModel m : {CurveModel::Exponential, CurveModel::Hyperbola}) {
    const ModelFit& f = c->fit(m);
    if (f.fitted) {
      v[k] = f.p1;
      v[k + 1] = f.p1 - f.hw1;
      v[k + 2] = f.p1 + f.hw1;
      v[k + 3] = f.p2;
      if (f.n95) v[k + 4] = *f.n95;
      v[k + 5] = f.aicc;
    }
    // Advanced even when the model was not fitted, so the hyperbola starts at 6 regardless and the
    // skipped columns stay NaN.
    k += 6;
  }
  const ModelFit& p = c->fit(CurveModel::Power);
  if (p.fitted) {
    v[12] = p.p1;
    v[13] = p.p2;
    v[14] = p.aicc;
  }
  return v;
}

std::string_view modelWord(CurveModel m) {
  switch (m) {
    case CurveModel::Exponential:
      return "EXPONENTIAL";
    case CurveModel::Hyperbola:
      return "HYPERBOLA";
    case CurveModel::Power:
      return "POWER LAW";
  }
  return "";
}

std::vector<std::string> timeNotes(const DaysAnswer& a, const ModelChoice* fixes) {
  std::vector<std::string> r = daysNotes(a.curve);
  const DaysCurve& c = a.curve;
  if (c.dated)
    r.push_back(Record("0CONSECUTIVE DAYS: ")
                    .A(std::to_string(c.span))
                    .A(" DAYS TRACKED, ")
                    .A(std::to_string(c.daysWithFixes))
                    .A(" WITH FIXES")
                    .str());
  if (a.models.best) {
    // The AICc of each model fitted; the best named.
    Record rec(" AICC");
    // Changes to a comma only after a model is written, so the colon comes first even when the
    // leading fits are skipped.
    const char* sep = ":";
    for (const ModelFit& f : a.models.fits) {
      if (!f.fitted) continue;
      rec.A(sep).A(" ").A(modelWord(f.model)).A(" ").A(fixedText(1, f.aicc));
      sep = ",";
    }
    r.push_back(rec.str());
    r.push_back(Record(" BEST: ").A(modelWord(*a.models.best)).str());
  }
  const std::string v = verdictText(a);
  if (a.slowGrowthBy)
    r.push_back(Record(" POWER LAW'S EXPONENT ")
                    .A(fixedText(2, a.exponent))
                    .A(", BELOW ")
                    .A(fixedText(2, NOT_SETTLED_MIN_EXPONENT))
                    .A(": SLOW GROWTH; VERDICT OF THE ")
                    .A(modelWord(*a.slowGrowthBy))
                    .str());
  if (a.verdict == DaysAnswer::Verdict::NotSettled)
    r.push_back(Record("0").A(v).A(" (EXPONENT ").A(fixedText(2, a.exponent)).A(")").str());
  else if (!v.empty())
    r.push_back(Record("0").A(v).str());
  if (fixes && fixes->exponentialMisses()) {
    // The model that beats the exponential by the most.
    const ModelFit& e = fixes->fit(CurveModel::Exponential);
    // The lowest AICc gives the widest lead: with the exponential at 120.0 and the others at 112.5
    // and 115.0, the first is named, better by 7.5.
    const ModelFit* better = nullptr;
    for (const ModelFit& f : fixes->fits)
      if (f.model != CurveModel::Exponential && f.fitted && (!better || f.aicc < better->aicc))
        better = &f;
    r.push_back(Record("0")
                    .A(VERDICT_MISSES_MEANS)
                    .A(": ")
                    .A(modelWord(better->model))
                    .A(" BETTER BY AICC ")
                    .A(fixedText(1, e.aicc - better->aicc))
                    .str());
  }
  return r;
}

}  // namespace rb
