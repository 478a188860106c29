#include "settings/defaults.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "console/console.hpp"
#include "console/records.hpp"
#include "console/text.hpp"
#include "files/files.hpp"
#include "input/fmttxt.hpp"
#include "run/limits.hpp"
#include "run/types.hpp"
#include "settings/values.hpp"

namespace rb {

namespace {

constexpr std::size_t kFmtLen = 60;

constexpr std::array<std::string_view, 12> kPeriodRec{
    "PERIOD FOR JAN", "PERIOD FOR FEB", "PERIOD FOR MAR", "PERIOD FOR APR",
    "PERIOD FOR MAY", "PERIOD FOR JUN", "PERIOD FOR JUL", "PERIOD FOR AUG",
    "PERIOD FOR SEP", "PERIOD FOR OCT", "PERIOD FOR NOV", "PERIOD FOR DEC"};
constexpr std::array<std::string_view, 6> kColumnRec{"ANIMAL ID COLUMNS", "MONTH COLUMNS",
                                                     "DAY COLUMNS",       "YEAR COLUMNS",
                                                     "UTM NORTH COLUMNS", "UTM EAST COLUMNS"};

// The format text's 60 columns, counted in bytes: the text is ASCII when it is usable at
// all, and FMTTXT is always exactly 60 bytes.
std::string fmtField(std::string_view s) {
  std::string r(s.substr(0, kFmtLen));
  r.resize(kFmtLen, ' ');
  return r;
}

std::string blankless(std::string_view f) {
  std::string s;
  for (char c : f)
    if (c != ' ') s += c;
  return s;
}

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// Columns [pos, pos + w) of a record, blank-filled when the record is shorter.
std::string_view column(std::string_view rec, std::size_t pos, std::size_t w) {
  if (pos >= rec.size()) return {};
  return rec.substr(pos, w);
}

// A field of a record: its name in messages, its columns, and the values it may hold.
struct RecField {
  std::string_view name;
  std::size_t width;
  limits::Whole range{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
};

// The records of whole numbers, as WRTDEF writes them and LODDEF reads them: each field
// right-aligned in its columns, the fields side by side from column 1.
constexpr std::array<RecField, 1> kMinimumRec{{{"MINIMUM", 3, limits::MINPTS}}};
constexpr std::array<RecField, 2> kSizesRec{
    {{"INITIAL SIZE", 3, limits::INITSZ}, {"INCREMENT", 3, limits::INCR}}};
constexpr std::array<RecField, 1> kSamplesRec{{{"SAMPLES", 5, limits::NBOOT}}};
constexpr std::array<RecField, 1> kPeriodFields{{{"PERIOD", 2, limits::PERIOD}}};
constexpr std::array<RecField, 2> kSeedsRec{
    {{"SEED 1", 6, limits::SEED}, {"SEED 2", 6, limits::SEED}}};
// The columns of a field; columnsUsable says which the reader can use.
constexpr std::array<RecField, 2> kColumnsRec{{{"BEGIN", 3}, {"END", 3}}};
constexpr std::array<RecField, 3> kCoordinateRec{{{"BEGIN", 3}, {"END", 3}, {"DIGITS", 3}}};
constexpr std::array<RecField, 1> kIterationsRec{{{"ITERATIONS", 5, limits::MAXIT}}};
// The reals: the critical value as critText writes it, the start values in G12.6 each.
constexpr RecField kCritField{"CRITICAL VALUE", static_cast<std::size_t>(CRIT_WIDTH)};
constexpr std::array<RecField, 2> kStartRec{{{"PARAMETER 1", 12}, {"PARAMETER 2", 12}}};
constexpr int kStartDigits = 6;

template <std::size_t N>
std::string intRecord(const std::array<RecField, N>& fields, const std::array<int, N>& v) {
  std::string r;
  for (std::size_t k = 0; k < N; ++k) r += editI(static_cast<int>(fields[k].width), v[k]);
  return r;
}

std::string columnsText(std::size_t from, std::size_t to) {
  return from == to ? "column " + std::to_string(from)
                    : "columns " + std::to_string(from) + "-" + std::to_string(to);
}

class Reader {
 public:
  Reader(LineFile& f, LoadFault& fault) : f_(f), fault_(fault) {}

  // The next record, or false with the fault noted.
  bool next(std::string_view what) {
    ++n_;
    what_ = what;
    bool bad = false;
    if (!f_.next(line_, bad)) return fail(LoadFault::Kind::Missing);
    if (bad) return fail(LoadFault::Kind::Unconvertible);
    // An editor that saves "UTF-8 with BOM" or UTF-16 puts a mark before the first field,
    // which would otherwise be reported as text beside it.
    if (n_ == 1 && (line_.starts_with("\xEF\xBB\xBF") || line_.starts_with("\xFF\xFE") ||
                    line_.starts_with("\xFE\xFF")))
      return misfit("the file begins with a byte-order mark: save it as plain text without one");
    return true;
  }
  // Nothing may stand behind the record's last field: a value moved right or a digit too
  // many would otherwise be cut at the field's edge and read as another number.
  bool within(std::size_t width, std::string_view last, std::size_t lastFrom) {
    const std::size_t beyond = line_.find_first_not_of(' ', width);
    if (beyond == std::string::npos) return true;
    return misfit("text in " + columnsText(beyond + 1, beyond + 1) + " stands beyond field " +
                  std::string(last) + " (" + columnsText(lastFrom, width) + ")");
  }
  // Consecutive integer fields from position 1, each right where the layout puts it: not
  // blank, no blank between its characters.
  template <std::size_t N>
  bool ints(const std::array<RecField, N>& fields, std::array<int, N>& v) {
    // Text beyond the fields first: it is why a field's part of it does not convert.
    std::size_t width = 0;
    for (const RecField& f : fields) width += f.width;
    if (!within(width, fields[N - 1].name, width - fields[N - 1].width + 1)) return false;
    std::size_t pos = 0;
    for (std::size_t k = 0; k < N; ++k) {
      const std::string_view f = column(line_, pos, fields[k].width);
      if (!filled(f, fields[k], pos)) return false;
      if (!convertInt(f, v[k])) return fail(LoadFault::Kind::Unconvertible);
      pos += fields[k].width;
    }
    return true;
  }
  // As ints, and each value within its field's limits.
  template <std::size_t N>
  bool usableInts(const std::array<RecField, N>& fields, std::array<int, N>& v) {
    if (!ints(fields, v)) return false;
    for (std::size_t k = 0; k < N; ++k)
      if (!fields[k].range.holds(v[k])) return fail(LoadFault::Kind::Unusable);
    return true;
  }
  // A real field: with its decimal point, since a value without one has decimals implied
  // (a critical value written 2 would be read as .2).
  bool real(std::size_t pos, const RecField& field, int digits, double& v) {
    const std::string_view f = column(line_, pos, field.width);
    if (!filled(f, field, pos)) return false;
    if (f.find('.') == std::string_view::npos)
      return misfit("field " + std::string(field.name) + " (" +
                    columnsText(pos + 1, pos + field.width) + ") has no decimal point");
    if (!convertReal(f, digits, v)) return fail(LoadFault::Kind::Unconvertible);
    return true;
  }
  // A one-character record: only a capital Y means yes; the character stands alone.
  bool flag(bool& yes) {
    yes = !line_.empty() && line_[0] == 'Y';
    return within(1, what_, 1);
  }
  const std::string& line() const { return line_; }
  bool check(bool ok) { return ok || fail(LoadFault::Kind::Unusable); }
  bool agree(bool ok) { return ok || fail(LoadFault::Kind::Disagrees); }
  bool misfit(std::string detail) {
    fail(LoadFault::Kind::Misfit);
    fault_.detail = std::move(detail);
    return false;
  }
  // After the last record: at most the unit record, then the end of the file.
  bool end(std::string& unit) {
    bool bad = false;
    if (!f_.next(line_, bad)) return true;
    ++n_;
    what_ = "UNIT";
    static constexpr std::array<std::string_view, 3> kUnits{"ha", "km2", "m2"};
    const std::string_view rec = trimRight(line_);
    bool known = false;
    for (std::string_view u : kUnits)
      if (!bad && rec.size() == 5 + u.size() && rec.starts_with("UNIT ") && rec.substr(5) == u) {
        unit = std::string(u);
        known = true;
      }
    if (!known) {
      fail(LoadFault::Kind::Extra);
      fault_.detail = rec.starts_with("UNIT")
                          ? "(UNIT) must be UNIT ha, UNIT km2 or UNIT m2"
                          : "follows the last record of the settings (only a record UNIT ha, "
                            "UNIT km2 or UNIT m2 may follow it)";
      return false;
    }
    if (!f_.next(line_, bad)) return true;
    ++n_;
    fail(LoadFault::Kind::Extra);
    fault_.detail = "follows the last record (UNIT)";
    return false;
  }

 private:
  bool filled(std::string_view f, const RecField& field, std::size_t pos) {
    const auto first = f.find_first_not_of(' ');
    if (first == std::string_view::npos)
      return misfit("field " + std::string(field.name) + " (" +
                    columnsText(pos + 1, pos + field.width) + ") is blank");
    const auto last = f.find_last_not_of(' ');
    if (f.substr(first, last - first + 1).find(' ') != std::string_view::npos)
      return misfit("field " + std::string(field.name) + " (" +
                    columnsText(pos + 1, pos + field.width) + ") holds a blank inside its value");
    return true;
  }
  bool fail(LoadFault::Kind k) {
    fault_ = LoadFault{k, n_, what_, {}};
    return false;
  }
  LineFile& f_;
  LoadFault& fault_;
  std::string line_;
  std::string_view what_;
  int n_ = 0;
};

}  // namespace

// The grammar of every numeric field (console/text.hpp); an exponent of the saved file has at
// most four digits.
bool convertInt(std::string_view field, int& v) {
  return wholeField(blankless(field), v) == FieldFault::None;
}

bool convertReal(std::string_view field, int digits, double& v) {
  constexpr long long kExponentLimit = 9999;
  return realField(blankless(field), digits, v, kExponentLimit) == FieldFault::None;
}

void WRTDEF(RecordSink& def, const RUNSET& rs) {
  def.put(intRecord(kMinimumRec, {rs.MINPTS}));
  def.put(intRecord(kSizesRec, {rs.INITSZ, rs.INCR}));
  def.put(intRecord(kSamplesRec, {rs.NBOOT}));
  def.put(rs.BYDATE ? "Y" : "N");
  if (rs.BYDATE)
    for (int p : rs.PERIOD) def.put(intRecord(kPeriodFields, {p}));
  def.put(intRecord(kSeedsRec, {rs.SEED1, rs.SEED2}));
  def.put(fmtField(rs.FMTTXT));
  const auto& L = rs.LAYOUT;
  for (int k = 0; k < 4; ++k) def.put(intRecord(kColumnsRec, {L[2 * k], L[2 * k + 1]}));
  for (int k = 8; k < 14; k += 3) def.put(intRecord(kCoordinateRec, {L[k], L[k + 1], L[k + 2]}));
  def.put(critText(rs.CRIT));  // the form that reads back to the same value
  def.put(intRecord(kIterationsRec, {rs.MAXIT}));
  def.put(rs.USERST ? "Y" : "N");
  if (rs.USERST) {
    std::string r;
    for (std::size_t k = 0; k < 2; ++k)
      r += editG(static_cast<int>(kStartRec[k].width), kStartDigits, rs.START[k]);
    def.put(r);
  }
  if (!rs.UNIT.empty()) def.put("UNIT " + rs.UNIT);
}

bool LODDEF(LineFile& def, RUNSET& rs, LoadFault& fault) {
  Reader r(def, fault);
  std::array<int, 1> one{};
  std::array<int, 2> two{};
  std::array<int, 3> three{};

  if (!r.next("MINIMUM SAMPLE SIZE") || !r.usableInts(kMinimumRec, one)) return false;
  rs.MINPTS = one[0];

  if (!r.next("SAMPLE SIZES") || !r.usableInts(kSizesRec, two)) return false;
  rs.INITSZ = two[0];
  rs.INCR = two[1];

  if (!r.next("BOOTSTRAP SAMPLES") || !r.usableInts(kSamplesRec, one)) return false;
  rs.NBOOT = one[0];

  // Only a capital Y means yes in the file.
  if (!r.next("BY DATE") || !r.flag(rs.BYDATE)) return false;
  if (rs.BYDATE) {
    for (int m = 0; m < 12; ++m) {
      if (!r.next(kPeriodRec[m]) || !r.usableInts(kPeriodFields, one)) return false;
      rs.PERIOD[m] = one[0];
    }
  }

  if (!r.next("SEEDS") || !r.usableInts(kSeedsRec, two)) return false;
  rs.SEED1 = static_cast<std::int16_t>(two[0]);
  rs.SEED2 = static_cast<std::int16_t>(two[1]);

  // Taken as stored, not rebuilt from the columns; it must still be one the reader can
  // decode records with.
  if (!r.next("INPUT FORMAT TEXT") || !r.within(kFmtLen, "FORMAT TEXT", 1)) return false;
  const std::string fmt = fmtField(r.line());
  Format parsed;
  if (!r.check(parseFormat(fmt, parsed))) return false;
  rs.FMTTXT = fmt;

  // The columns are shown in the list and rebuild the format text at item 6; the text is
  // what decodes. Columns that are not the text's own would show one layout and read
  // another, so they must be the very fields of the text.
  for (int k = 0; k < 4; ++k) {
    if (!r.next(kColumnRec[k]) || !r.ints(kColumnsRec, two)) return false;
    if (!r.check(columnsUsable(two[0], two[1]))) return false;
    if (!r.agree(columnsMatch(parsed, k, two[0], two[1], 0))) return false;
    rs.LAYOUT[2 * k] = two[0];
    rs.LAYOUT[2 * k + 1] = two[1];
  }
  for (int k = 0; k < 2; ++k) {
    if (!r.next(kColumnRec[4 + k]) || !r.ints(kCoordinateRec, three)) return false;
    if (!r.check(columnsUsable(three[0], three[1], three[2]))) return false;
    if (!r.agree(columnsMatch(parsed, 4 + k, three[0], three[1], three[2]))) return false;
    for (int j = 0; j < 3; ++j) rs.LAYOUT[8 + 3 * k + j] = three[j];
  }

  double crit = 0.0;
  if (!r.next("CRITICAL VALUE") || !r.within(kCritField.width, kCritField.name, 1) ||
      !r.real(0, kCritField, 1, crit))
    return false;
  // A value that could not be shown or saved again in its field is refused, as the menu
  // refuses it.
  std::string shown;
  if (!r.check(crit > 0.0 && crit < limits::CRIT_BELOW && critText(crit, shown))) return false;
  rs.CRIT = crit;

  if (!r.next("ITERATIONS") || !r.usableInts(kIterationsRec, one)) return false;
  rs.MAXIT = one[0];

  if (!r.next("START VALUES FLAG") || !r.flag(rs.USERST)) return false;
  if (rs.USERST) {
    if (!r.next("START VALUES")) return false;
    const std::size_t w1 = kStartRec[0].width, w2 = kStartRec[1].width;
    if (!r.within(w1 + w2, kStartRec[1].name, w1 + 1) ||
        !r.real(0, kStartRec[0], kStartDigits, rs.START[0]) ||
        !r.real(w1, kStartRec[1], kStartDigits, rs.START[1]))
      return false;
    if (!r.check(startFault(rs.START[0], rs.START[1]).empty())) return false;
  }
  // Files written before units were kept end here; their unit stays unknown.
  std::string unit;
  if (!r.end(unit)) return false;
  rs.UNIT = unit;
  return true;
}

void reportLoadFault(Console& con, const LoadFault& fault) {
  const std::string rec = std::to_string(fault.record) + " (" + std::string(fault.what) + ")";
  switch (fault.kind) {
    case LoadFault::Kind::Missing:
      con.put("0THE SAVED DEFAULTS FILE ENDS BEFORE RECORD " + rec + ".");
      break;
    case LoadFault::Kind::Unconvertible:
      con.put("0RECORD " + rec + " OF THE SAVED DEFAULTS FILE CANNOT BE CONVERTED.");
      break;
    case LoadFault::Kind::Unusable:
      con.put("0RECORD " + rec + " OF THE SAVED DEFAULTS FILE HOLDS A VALUE THE RUN CANNOT USE.");
      break;
    case LoadFault::Kind::Disagrees:
      con.put("0RECORD " + rec + " OF THE SAVED DEFAULTS FILE DOES NOT MATCH ITS FORMAT TEXT.");
      break;
    case LoadFault::Kind::Misfit:
      con.put("0RECORD " + rec + " OF THE SAVED DEFAULTS FILE DOES NOT FIT ITS LAYOUT:");
      con.put(" " + upper(fault.detail) + ".");
      break;
    case LoadFault::Kind::Extra:
      con.put("0RECORD " + std::to_string(fault.record) + " OF THE SAVED DEFAULTS FILE " +
              upper(fault.detail) + ".");
      break;
  }
  con.put(" THE FILE IS NOT LOADED; THE SETTINGS ARE UNCHANGED.");
}

}  // namespace rb
