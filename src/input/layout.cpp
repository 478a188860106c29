// The column layout: the dialogue of the settings menu that asks it, and the format text
// built from it.
#include <array>
#include <string>

#include "console/console.hpp"
#include "console/records.hpp"
#include "input/fmttxt.hpp"
#include "run/types.hpp"

namespace rb {

namespace {

constexpr int kTextWidth = 60;  // FMTTXT
// The built text holds a begin column in two digits and a width or digit count in one.
constexpr int kMaxBegin = 99;
constexpr int kMaxWidth = 9;

bool pairFits(long long begin, long long end) {
  return begin >= 1 && end >= begin && begin <= kMaxBegin && end - begin + 1 <= kMaxWidth;
}

}  // namespace

std::string buildFmttxt(const std::array<int, 14>& layout) {
  // begin, end of ID, month, day, year; begin, end, digits of north; of east
  Record r("(");
  for (int k = 0; k < 4; ++k) {
    const int b = layout[2 * k], e = layout[2 * k + 1];
    r.A("T").I(2, b).A(",I").I(1, static_cast<long long>(e) - b + 1).A(",");
  }
  for (int k = 0; k < 2; ++k) {
    const int b = layout[8 + 3 * k], e = layout[9 + 3 * k], d = layout[10 + 3 * k];
    // A field of 10 columns or more (rangeprep's centimetres) takes two digits; the dialogue
    // gives at most 9.
    const long long w = static_cast<long long>(e) - b + 1;
    r.A("T").I(2, b).A(",F").I(w > 9 ? 2 : 1, w).A(".").I(1, d);
    r.A(k == 0 ? "," : ")");
  }
  return fixed(r.str(), kTextWidth);
}

void GETPAR(Console& con, int& begin, int& end) {
  for (;;) {
    std::array<int, 2> v{};
    con.ints(v);
    if (pairFits(v[0], v[1])) {
      begin = v[0];
      end = v[1];
      return;
    }
    con.free({"INVALID PAIR OF COLUMN NUMBERS. PLEASE REENTER"});
  }
}

void GETSET(Console& con, int& begin, int& end, int& digits) {
  for (;;) {
    std::array<int, 2> v{};
    con.ints(v);
    con.put("0   NUMBER OF DIGITS RIGHT OF IMPLIED DECIMAL POINT?");
    con.put("    (IF THE DECIMAL IS ALREADY ENTERED IN EACH VALUE");
    con.prompt("    OR IF THERE IS NO NEED FOR AN IMPLIED DECIMAL,    ENTER 0) > ");
    const int d = con.int1();
    if (pairFits(v[0], v[1]) && d >= 0 && d <= kMaxWidth && v[1] - v[0] + 1 >= d) {
      begin = v[0];
      end = v[1];
      digits = d;
      return;
    }
    con.free({"INVALID SET OF COLUMN NUMBERS. PLEASE REENTER"});
  }
}

void columnDialogue(Console& con, RUNSET& rs) {
  // The settings change only once every field has been given.
  std::array<int, 14> L = rs.LAYOUT;
  con.put("0INPUT FORMAT:  ENTER THE BEGINNING AND ENDING COLUMN NUMBERS   (SPACE BETWEEN THEM)");
  con.prompt("0 ANIMAL ID NUMBER? > ");
  GETPAR(con, L[0], L[1]);
  con.prompt("  MONTH? > ");
  GETPAR(con, L[2], L[3]);
  con.prompt("  DAY? > ");
  GETPAR(con, L[4], L[5]);
  con.prompt("  YEAR? > ");
  GETPAR(con, L[6], L[7]);
  con.prompt("0 UTM N? > ");
  GETSET(con, L[8], L[9], L[10]);
  con.prompt("0 UTM E? > ");
  GETSET(con, L[11], L[12], L[13]);
  rs.LAYOUT = L;
  rs.FMTTXT = buildFmttxt(L);
}

}  // namespace rb
