// The location reader: one location set per call, with one record always read ahead.
#include "input/rdlocs.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "input/fmttxt.hpp"
#include "run/console.hpp"
#include "run/files.hpp"
#include "run/records.hpp"
#include "run/term.hpp"

namespace rb {

namespace {

constexpr std::size_t kLineReserve = 132;  // LINBUF: the columns of a record that count

bool monthOk(int m) {
  return m >= 1 && m <= 12;
}

[[noreturn]] void fatal(Console& con, const char* text) {
  ABTERM(con, freeFormat({text}));
}

// Reads the next record into the read-ahead fields. False at the end of the file; a line
// that cannot be read or decoded ends the run. With the estimate by date the month picks
// the period, so a month without one is bad data as well.
bool readAhead(Console& con, LineFile& in, const Format& fmt, bool BYDATE, std::string& buf,
               LOCSET& set) {
  bool bad = false;
  if (!in.next(buf, bad)) return false;
  int id = 0;
  std::array<int, 3> date{};
  std::array<float, 2> xy{};
  if (bad || !decodeRecord(fmt, buf, id, date, xy) || (BYDATE && !monthOk(date[0]))) {
    fatal(con, "INVALID CHARACTERS ENCOUNTERED IN DATA");
  }
  set.NEXTID = id;
  set.IDT = date;
  set.XYIN = xy;
  set.HAVNXT = true;
  return true;
}

void finish(LOCSET& set) {
  set.PERTXT = PERTXT(&set.IDATES[0], &set.IDATES[3 * (set.NPTS - 1)]);
}

}  // namespace

void RDLOCS(Console& con, LineFile& LUIN, const std::string& FMTTXT, int maxpts,
            const std::array<int, 12>& PERIOD, bool BYDATE, LOCSET& set) {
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

  if (!set.HAVNXT && !readAhead(con, LUIN, fmt, BYDATE, buf, set)) {
    fatal(con, "NO DATA ON INPUT FILE");
  }
  set.ID = set.NEXTID;
  std::copy(set.IDT.begin(), set.IDT.end(), set.IDATES.begin());
  set.XY[0] = set.XYIN[0];
  set.XY[1] = set.XYIN[1];
  set.NPTS = 1;

  for (;;) {
    if (!readAhead(con, LUIN, fmt, BYDATE, buf, set)) {
      set.HAVNXT = false;
      set.ENDFLG = true;
      break;
    }
    if (!SAMSET(set.ID, set.NEXTID, &set.IDATES[0], set.IDT, PERIOD, BYDATE)) break;
    NUDGE(cap, set.NPTS, set.XY.data(), set.XYIN);
    if (set.NPTS == cap) {
      ABTERM(con, freeFormat({"EXCEEDING CURRENT MAXIMUM NUMBER OF POINTS:", cap}));
    }
    const int k = set.NPTS++;
    std::copy(set.IDT.begin(), set.IDT.end(), set.IDATES.begin() + 3 * k);
    set.XY[2 * k] = set.XYIN[0];
    set.XY[2 * k + 1] = set.XYIN[1];
    set.HAVNXT = false;
    if (LUIN.atEnd()) {
      set.ENDFLG = true;
      break;
    }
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

void NUDGE(int maxpts, int NPTS, const float* XY, std::array<float, 2>& XYIN) {
  (void)maxpts;  // XY is laid out with 2 values per location whatever its capacity
  // Each step moves east strictly in one direction, and the set's locations are distinct,
  // so every location can stop the scan at most once per direction: the loop ends. From
  // 262144 upward, 0.01 is below half a float step and would change nothing, so the value
  // then moves to the next float instead. Only at the very top of the float range does
  // the search turn west.
  bool up = true;
  int k = 0;
  while (k < NPTS) {
    // Exact comparison intended: duplicates are fixes stored with identical values.
    if (XY[2 * k] == XYIN[0] && XY[2 * k + 1] == XYIN[1]) {
      float e = XYIN[1];
      float moved = e;
      if (up) {
        moved = e + 0.01f;
        if (moved == e) moved = std::nextafter(e, std::numeric_limits<float>::infinity());
        if (std::isinf(moved)) up = false;
      }
      if (!up) moved = std::nextafter(e, -std::numeric_limits<float>::infinity());
      XYIN[1] = moved;
      k = 0;
      continue;
    }
    ++k;
  }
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
