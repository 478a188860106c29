// The curve models and verdicts on tracking time as the fits table gives them, said in the
// words of a figure for readers: nothing here refits a curve.
#include <cmath>
#include <cstdio>
#include <string>

#include "plot/plot.hpp"
#include "plot/table.hpp"

namespace rb {

namespace {

// The text is built in a fixed buffer of 48 bytes, and snprintf ends it at 47 characters at most.
// Rounding is that of printf: 12.346 with d = 1 gives "12.3".
std::string decimals(double v, int d) {
  char b[48];
  std::snprintf(b, sizeof b, "%.*f", d, v);
  return b;
}

// Two decimals, or three significant digits below one, which two decimals would lose (a
// rate B of 0.0123).
std::string value(double v) {
  // Zero is tested by itself because "%.3g" would print it as a bare "0" instead of "0.00". The
  // size is compared without its sign, so -0.5 takes the short form and -1.5 becomes "-1.50".
  // Trailing zeros go in the short form: 0.25 stays "0.25".
  if (std::fabs(v) >= 1.0 || v == 0.0) return decimals(v, 2);
  char b[48];
  std::snprintf(b, sizeof b, "%.3g", v);
  return b;
}

std::string modelWord(ModelKind k) {
  switch (k) {
    case ModelKind::Exponential:
      return "exponential";
    case ModelKind::Hyperbola:
      return "hyperbola";
    case ModelKind::Power:
      return "power law";
  }
  return {};
}

// Any kind that is neither of the first two is read as the power law. An empty Field means the fit
// has no AICc, and modelHover then leaves that part out.
Field aiccOf(const CurveModels& m, ModelKind k) {
  return k == ModelKind::Exponential ? m.expAicc
         : k == ModelKind::Hyperbola ? m.hypAicc
                                     : m.powAicc;
}

}  // namespace

// The prefix goes before every column name, the one of the best model included, so one row can
// hold several groups of fits: with "x_" the asymptote is read from "x_exp_a".
CurveModels curveModels(const Table& t, std::size_t r, std::string_view prefix) {
  const std::string p(prefix);
  auto n = [&](const char* c) { return t.number(r, t.col(p + c)); };
  CurveModels m;
  m.expA = n("exp_a");
  m.expLo = n("exp_a_low");
  m.expHi = n("exp_a_high");
  m.expB = n("exp_b");
  m.expN95 = n("exp_n95");
  m.expAicc = n("exp_aicc");
  m.hypA = n("hyp_a");
  m.hypLo = n("hyp_a_low");
  m.hypHi = n("hyp_a_high");
  m.hypK = n("hyp_k");
  m.hypN95 = n("hyp_n95");
  m.hypAicc = n("hyp_aicc");
  m.powC = n("pow_c");
  m.powZ = n("pow_z");
  m.powAicc = n("pow_aicc");
  m.best = t.text(r, t.col(p + "best"));
  return m;
}

// These are the spellings compared with CurveModels::best, so they must match the table's text
// exactly. modelWord differs on purpose for the power law, where it gives readers two words.
std::string_view modelKey(ModelKind k) {
  switch (k) {
    case ModelKind::Exponential:
      return "exponential";
    case ModelKind::Hyperbola:
      return "hyperbola";
    case ModelKind::Power:
      return "power";
  }
  return {};
}

// The model's area at w, or nothing when a parameter is absent. A hyperbola with A = 10 and K = 5
// gives 10 * 15 / 20 = 7.5 at w = 15. Where K + w is zero there is no value, which keeps a
// division by zero out of the result.
Field modelValue(const CurveModels& m, ModelKind k, double w) {
  switch (k) {
    case ModelKind::Exponential:
      if (m.expA && m.expB) return *m.expA * (1.0 - std::exp(-*m.expB * w));
      break;
    case ModelKind::Hyperbola:
      if (m.hypA && m.hypK && *m.hypK + w != 0.0) return *m.hypA * w / (*m.hypK + w);
      break;
    case ModelKind::Power:
      if (m.powC && m.powZ) return *m.powC * std::pow(w, *m.powZ);
      break;
  }
  return std::nullopt;
}

std::string modelFormula(ModelKind k) {
  switch (k) {
    case ModelKind::Exponential:
      return "Exponential A (1 - e^(-B w))";
    case ModelKind::Hyperbola:
      return "Hyperbola A w / (K + w)";
    case ModelKind::Power:
      return "Power law c w^z";
  }
  return {};
}

// The parameters of k itself must be present: they are dereferenced untested, and modelValue
// returns nothing for a model that lacks them. The interval, the 95% point and the AICc may be
// empty and are then left out.
std::string modelHover(const CurveModels& m, ModelKind k, const std::string& unit) {
  std::string t = modelFormula(k);
  if (m.best == modelKey(k)) t += ", the best";
  const std::string u = unit.empty() ? "" : " " + unit;
  auto asymptote = [&](const Field& a, const Field& lo, const Field& hi) {
    std::string s = ": A = " + value(*a) + u;
    if (lo && hi) s += " (95% interval " + value(*lo) + " to " + value(*hi) + ")";
    return s;
  };
  switch (k) {
    case ModelKind::Exponential:
      t += asymptote(m.expA, m.expLo, m.expHi) + ", B = " + value(*m.expB);
      if (m.expN95) t += "; 95% of A at " + decimals(*m.expN95, 1) + " days";
      break;
    case ModelKind::Hyperbola:
      t += asymptote(m.hypA, m.hypLo, m.hypHi) + ", K = " + value(*m.hypK);
      if (m.hypN95) t += "; 95% of A at " + decimals(*m.hypN95, 1) + " days";
      break;
    case ModelKind::Power:
      t += ": c = " + value(*m.powC) + ", z = " + decimals(*m.powZ, 2);
      break;
  }
  if (const Field a = aiccOf(m, k)) t += "; AICc " + decimals(*a, 1);
  return t;
}

// The %n stores how many characters were read and does not count in sscanf's result, so 2 means
// both numbers were found. Comparing it with the length refuses a verdict with more text after the
// pattern. "TRACKED LONG ENOUGH: 95% OF THE AREA IN 40 DAYS OF 120" becomes "Tracked long enough:
// 95% of the area in 40 of 120 days" and clears warns; other texts leave it set.
std::string timeVerdictWords(const std::string& v, const Field& exponent, bool& warns) {
  warns = true;
  long long n = 0, s = 0;
  int end = 0;
  if (std::sscanf(v.c_str(), "TRACKED LONG ENOUGH: 95%% OF THE AREA IN %lld DAYS OF %lld%n", &n, &s,
                  &end) == 2 &&
      static_cast<std::size_t>(end) == v.size()) {
    warns = false;
    return "Tracked long enough: 95% of the area in " + std::to_string(n) + " of " +
           std::to_string(s) + " days";
  }
  std::string t = sentence(v);
  if (v.rfind("NOT SETTLED", 0) == 0 && exponent) t += " (exponent " + decimals(*exponent, 2) + ")";
  return t;
}

std::string timeVerdictShort(const std::string& v) {
  for (const char* head : {"TRACKED LONG ENOUGH", "TRACKED TOO SHORT", "NOT SETTLED"})
    if (v.rfind(head, 0) == 0) {
      std::string t = sentence(head);
      // Lower case for use inside a phrase; the arithmetic holds only for a capital A to Z in
      // first place.
      t[0] = static_cast<char>(t[0] - 'A' + 'a');
      return t;
    }
  return v.empty() ? v : sentence(v);
}

// A lower AICc is the better fit, and a tie goes to the hyperbola. With 112.5 for the exponential,
// 100 for the hyperbola and 104 for the power law, the text names the hyperbola, lower by 12.5.
// Whether the exponential is beaten is not tested here: paperVerdicts calls this once missesMeans
// is true.
std::string missesWords(const CurveModels& m) {
  std::string t = "The fitted curve misses the means";
  // The model that beats the exponential by the most.
  const bool hyp = m.hypAicc && (!m.powAicc || *m.hypAicc <= *m.powAicc);
  const Field better = hyp ? m.hypAicc : m.powAicc;
  if (!better) return t;
  t += ": the " + modelWord(hyp ? ModelKind::Hyperbola : ModelKind::Power) + " fits them better";
  if (m.expAicc) t += " (AICc lower by " + decimals(*m.expAicc - *better, 1) + ")";
  return t;
}

}  // namespace rb
