// The location reader: one location set per call, with one record always read ahead.
#include "input/rdlocs.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "console/console.hpp"
#include "console/records.hpp"
#include "console/term.hpp"
#include "files/files.hpp"
#include "files/linefile.hpp"
#include "input/fmttxt.hpp"
#include "input/where.hpp"
#include "run/types.hpp"

namespace rb {

namespace {

constexpr std::size_t kLineReserve = 132;  // LINBUF: the columns of a record that count

bool monthOk(int m) {
  return m >= 1 && m <= 12;
}

[[noreturn]] void fatal(RecordSink& con, const char* text) {
  ABTERM(con, freeFormat({text}));
}

// A line of nothing but blanks holds no fix: it neither ends a set nor makes one.
bool blankLine(std::string_view s) {
  return s.find_first_not_of(' ') == std::string_view::npos;
}

bool byteOrderMark(std::string_view s) {
  return s.starts_with("\xEF\xBB\xBF") || s.starts_with("\xFF\xFE") || s.starts_with("\xFE\xFF");
}

std::string upper(const char* text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The reason records for the line just read, or none when it is a usable record.
std::vector<std::string> lineFault(LineFile& in, LineFile::Fault lf, const Format& fmt, bool BYDATE,
                                   const std::string& buf, int& id, std::array<int, 3>& date,
                                   std::array<double, 2>& xy, bool& columns) {
  columns = false;
  const long long n = in.lineNo();
  if (lf == LineFile::Fault::ReadError) {
    const std::string why = "READ ERROR ON THE INPUT FILE: " + upper(std::strerror(in.error()));
    return badRecord(why, Where{n, -1, "WHICH COULD NOT BE READ", false}, fmt, buf);
  }
  if (n == 1 && byteOrderMark(buf)) {
    return badRecord("THE INPUT FILE BEGINS WITH A BYTE-ORDER MARK: SAVE IT AS PLAIN TEXT",
                     Where{n, -1, "", true}, fmt, buf);
  }
  // A file still being written stops inside its last line: decoded, the cut field would
  // give a number (an east of 0.51 for 511940) and a wrong area without a word.
  int lastColumn = 0;
  for (const FieldSpec& f : fmt.field) lastColumn = std::max(lastColumn, f.col + f.width - 1);
  if (lf == LineFile::Fault::None && !in.ended() &&
      buf.size() < static_cast<std::size_t>(lastColumn)) {
    const std::string why =
        "INCOMPLETE LAST LINE IN DATA: IT HAS NO LINE END AND STOPS AT COLUMN " +
        std::to_string(buf.size()) + ", BEFORE COLUMN " + std::to_string(lastColumn) +
        " WHERE ITS FIELDS END";
    return badRecord(why, Where{n, -1, "", true}, fmt, buf);
  }
  DecodeFault df;
  if (!decodeRecord(fmt, buf, id, date, xy, &df)) {
    const char* head = df.kind == DecodeFault::Kind::TooLarge
                           ? "NUMBER TOO LARGE FOR ITS FIELD IN DATA"
                           : "INVALID CHARACTERS ENCOUNTERED IN DATA";
    columns = lf == LineFile::Fault::None;
    return badRecord(head, Where{n, df.field, "", true}, fmt, buf);
  }
  if (lf == LineFile::Fault::Nul) {
    const std::string at = "A NUL BYTE AT COLUMN " + std::to_string(buf.find('\0') + 1);
    return badRecord("INVALID CHARACTERS ENCOUNTERED IN DATA", Where{n, -1, at, true}, fmt, buf);
  }
  if (lf == LineFile::Fault::TooLong) {
    const std::string why =
        "INVALID DATA: A LINE LONGER THAN " + std::to_string(LineFile::kMaxLine) + " CHARACTERS";
    return badRecord(why, Where{n, -1, "", true}, fmt, buf);
  }
  // An entirely blank coordinate would read as zero: a location that was never there.
  for (int k : {F_NORTH, F_EAST}) {
    if (fieldBlank(fmt, buf, k)) {
      columns = true;
      return badRecord("MISSING COORDINATE IN DATA", Where{n, k, "BLANK", true}, fmt, buf);
    }
  }
  // With the estimate by date the month picks the period.
  if (BYDATE && !monthOk(date[0])) {
    const std::string why = "MONTH " + std::to_string(date[0]) + " HAS NO PERIOD";
    return badRecord(why, Where{n, F_MONTH, "", true}, fmt, buf);
  }
  return {};
}

// What to do when the very first record does not fit the built-in columns: most often the
// saved defaults that describe the file were not loaded.
bool builtInLayout(const std::string& FMTTXT) {
  return trimRight(FMTTXT) == DEFAULT_FMTTXT;
}

void addLayoutHint(std::vector<std::string>& why) {
  why.push_back(" THE COLUMNS IN EFFECT ARE THE BUILT-IN ONES. IF THE FILE HAS SAVED DEFAULTS,");
  why.push_back(" TYPE R AT THE SETTINGS MENU AND GIVE THEIR FILE NAME;");
  why.push_back(" ON THE COMMAND LINE, GIVE --settings FILE.");
}

// Reads the next record into the read-ahead fields. False at the end of the file; a line
// that cannot be read or decoded ends the run with records that say where it is. hint: add
// the hint of a layout not loaded to a refused record.
bool readAhead(RecordSink& con, LineFile& in, const Format& fmt, bool BYDATE, std::string& buf,
               LOCSET& set, bool hint = false) {
  LineFile::Fault lf = LineFile::Fault::None;
  do {
    if (!in.next(buf, lf)) return false;
  } while (lf == LineFile::Fault::None && blankLine(buf));
  int id = 0;
  std::array<int, 3> date{};
  std::array<double, 2> xy{};
  bool columns = false;  // the fault is one that other columns would explain
  std::vector<std::string> why = lineFault(in, lf, fmt, BYDATE, buf, id, date, xy, columns);
  if (!why.empty() && hint && columns) addLayoutHint(why);
  if (!why.empty()) ABTERM(con, std::move(why));
  set.NEXTID = id;
  set.IDT = date;
  set.XYIN = xy;
  set.HAVNXT = true;
  return true;
}

// The location past the capacity of a set: which animal, where, and what can be done.
[[noreturn]] void tooMany(RecordSink& con, LineFile& in, const std::string& buf, int cap, int id) {
  std::vector<std::string> r = freeFormat({"EXCEEDING CURRENT MAXIMUM NUMBER OF POINTS:", cap});
  r.push_back(" ANIMAL ID " + std::to_string(id) +
              " HAS MORE LOCATIONS IN A ROW THAN ONE SET HOLDS;");
  r.push_back(" THE FIRST TOO MANY IS LINE " + std::to_string(in.lineNo()) + " OF THE INPUT FILE:");
  r.push_back(" " + printable(buf, 80));
  r.push_back(" REDUCE THE SET WITH rangeprep --thin, OR SPLIT IT BY DATE (MENU ITEM 4).");
  ABTERM(con, std::move(r));
}

void finish(LOCSET& set) {
  set.PERTXT = PERTXT(&set.IDATES[0], &set.IDATES[3 * (set.NPTS - 1)]);
}

}  // namespace

void RDLOCS(RecordSink& con, LineFile& LUIN, const std::string& FMTTXT, int maxpts,
            const std::array<int, 12>& PERIOD, bool BYDATE, LOCSET& set, RepeatMove move) {
  if (set.ENDFLG) fatal(con, "ATTEMPTING TO READ PAST THE END OF FILE");
  // The settings only ever hold a text that parses; this guards a text set by other means.
  Format fmt;
  std::string why;
  if (!parseFormat(FMTTXT, fmt, &why)) {
    ABTERM(con, freeFormat({"INPUT FORMAT CANNOT BE USED: ", why}));
  }
  const int cap = std::clamp(maxpts, 1, MAXPTS);  // the set's arrays hold MAXPTS
  std::string buf;                                // LINBUF
  buf.reserve(kLineReserve);

  // Nothing is read ahead only before the first set.
  if (!set.HAVNXT && !readAhead(con, LUIN, fmt, BYDATE, buf, set, builtInLayout(FMTTXT))) {
    fatal(con, "NO DATA ON INPUT FILE");
  }
  set.ID = set.NEXTID;
  set.resize(1);
  // Room for the largest set from the start: a set of 100 000 fixes is then never copied
  // as it grows, and the room a set does not use is never touched.
  set.XY.reserve(2 * static_cast<std::size_t>(cap));
  set.IDATES.reserve(3 * static_cast<std::size_t>(cap));
  std::copy(set.IDT.begin(), set.IDT.end(), set.IDATES.begin());
  set.XY[0] = set.XYIN[0];
  set.XY[1] = set.XYIN[1];

  for (;;) {
    if (!readAhead(con, LUIN, fmt, BYDATE, buf, set)) {
      set.HAVNXT = false;
      set.ENDFLG = true;
      break;
    }
    if (!SAMSET(set.ID, set.NEXTID, &set.IDATES[0], set.IDT, PERIOD, BYDATE)) break;
    if (set.NPTS == cap) tooMany(con, LUIN, buf, cap, set.ID);
    const int k = set.NPTS;
    set.resize(k + 1);
    std::copy(set.IDT.begin(), set.IDT.end(), set.IDATES.begin() + 3 * k);
    set.XY[2 * k] = set.XYIN[0];
    set.XY[2 * k + 1] = set.XYIN[1];
    set.HAVNXT = false;
    if (LUIN.atEnd()) {
      set.ENDFLG = true;
      break;
    }
  }
  // A location that repeats one before it is moved: once the set is whole, since a move
  // depends on the locations before alone, and nothing else reads them until then.
  SetPlaces places;
  places.settle(set.XY.data(), set.NPTS, move);
  if (!set.HAVNXT) {
    // Nothing read ahead: the read-ahead location is the set's last, as it was moved.
    const auto last = static_cast<std::size_t>(2 * (set.NPTS - 1));
    set.XYIN = {set.XY[last], set.XY[last + 1]};
  }
  finish(set);
}

bool SAMSET(int ID, int NEXTID, const int* firstDate, const std::array<int, 3>& IDT,
            const std::array<int, 12>& PERIOD, bool BYDATE) {
  if (NEXTID != ID) return false;
  if (!BYDATE) return true;
  // A month without a period belongs to no set (the reader refuses such records).
  if (!monthOk(IDT[0]) || !monthOk(firstDate[0])) return false;
  return PERIOD[IDT[0] - 1] == PERIOD[firstDate[0] - 1];
}

namespace {

// One step of the search for a free place: east by 0.01 (Hundredth), or to the next double
// where that changes nothing or the move is the smallest; west, one double at a time, once
// east has reached infinity.
void stepEast(double& east, bool& up, RepeatMove move) {
  const double e = east;
  double moved = e;
  if (up) {
    moved = move == RepeatMove::Hundredth ? e + 0.01 : e;
    if (moved == e) moved = std::nextafter(e, std::numeric_limits<double>::infinity());
    if (std::isinf(moved)) up = false;
  }
  if (!up) moved = std::nextafter(e, -std::numeric_limits<double>::infinity());
  east = moved;
}

}  // namespace

void NUDGE(int maxpts, int NPTS, const double* XY, std::array<double, 2>& XYIN, RepeatMove move) {
  (void)maxpts;  // XY is laid out with 2 values per location whatever its capacity
  // Each step moves east strictly in one direction, and the set's locations are distinct,
  // so every location can stop the scan at most once per direction: the loop ends. In
  // double, 0.01 moves every east below 2^45 (about 3.5E13); beyond that it would change
  // nothing, and the value then moves to the next double instead. Only at the very top of
  // the double range does the search turn west.
  bool up = true;
  int k = 0;
  while (k < NPTS) {
    // Exact comparison intended: duplicates are fixes stored with identical values.
    if (XY[2 * k] == XYIN[0] && XY[2 * k + 1] == XYIN[1]) {
      stepEast(XYIN[1], up, move);
      k = 0;
      continue;
    }
    ++k;
  }
}

bool SetPlaces::keyOf(const std::array<double, 2>& XY, Key& k) {
  if (std::isnan(XY[0]) || std::isnan(XY[1])) return false;
  // Adding +0 turns -0 into +0 and changes no other value: the keys are equal exactly
  // where the values compare equal.
  k = Key{std::bit_cast<std::uint64_t>(XY[0] + 0.0), std::bit_cast<std::uint64_t>(XY[1] + 0.0)};
  return true;
}

std::size_t SetPlaces::KeyHash::operator()(const Key& k) const {
  std::uint64_t h = k.north * 0x9E3779B97F4A7C15u ^ (k.east + 0x632BE59BD9B4E019u);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9u;
  return static_cast<std::size_t>(h ^ (h >> 32));
}

bool SetPlaces::contains(const Key& k) const {
  if (slots_.empty()) return false;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(k);; i = (i + 1) & mask) {
    if (slots_[i] == k) return true;
    if (slots_[i] == kFree) return false;
  }
}

void SetPlaces::reserve(std::size_t more) {
  if (2 * (used_ + more) <= slots_.size()) return;
  // Room for twice the keys, every key placed again.
  std::vector<Key> old(std::max<std::size_t>(64, std::bit_ceil(2 * (used_ + more))), kFree);
  old.swap(slots_);
  used_ = 0;
  for (const Key& o : old)
    if (!(o == kFree)) insert(o);
}

void SetPlaces::insert(const Key& k) {
  reserve(1);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home(k);; i = (i + 1) & mask) {
    if (slots_[i] == k) return;
    if (slots_[i] == kFree) {
      slots_[i] = k;
      ++used_;
      return;
    }
  }
}

void SetPlaces::nudge(std::array<double, 2>& XYIN, RepeatMove move) {
  // NUDGE starts its scan again after every step and stops at a place no location holds:
  // the same steps as moving while the place is held. A step depends only on the east and
  // the direction, and places once held stay held, so every place before where the last
  // copy of this position stopped is held still: the search may resume there.
  bool up = true;
  Key start{}, k{};
  if (!keyOf(XYIN, start) || !contains(start)) return;
  const auto last = lastStop_.find(start);
  if (last != lastStop_.end()) {
    XYIN[1] = last->second.east;
    up = last->second.up;
  }
  while (keyOf(XYIN, k) && contains(k)) stepEast(XYIN[1], up, move);
  lastStop_.insert_or_assign(start, Stop{XYIN[1], up});
}

void SetPlaces::settle(double* XY, int n, RepeatMove move) {
  if (n <= 0) return;
  reserve(static_cast<std::size_t>(n));
  constexpr int kAhead = 8;
  Key k{};
  for (int i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      const auto a = static_cast<std::size_t>(2 * (i + kAhead));
      if (keyOf({XY[a], XY[a + 1]}, k)) __builtin_prefetch(&slots_[home(k)]);
    }
    const auto at = static_cast<std::size_t>(2 * i);
    std::array<double, 2> p{XY[at], XY[at + 1]};
    nudge(p, move);
    add(p);
    XY[at + 1] = p[1];
  }
}

void SetPlaces::add(const std::array<double, 2>& XY) {
  Key k{};
  if (keyOf(XY, k)) insert(k);
}

std::string PERTXT(const int* first, const int* last) {
  // A four-digit year shows its last two digits, as the run's date stamp does.
  auto year = [](int y) { return y >= 100 ? y % 100 : y; };
  Record r;
  r.I(2, first[0]).A("/").I(2, first[1]).A("/").I(2, year(first[2])).A(" - ");
  r.I(2, last[0]).A("/").I(2, last[1]).A("/").I(2, year(last[2]));
  return r.str();
}

}  // namespace rb
