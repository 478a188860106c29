// The area of consecutive days: the convex polygon of every window of w calendar days.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "run/types.hpp"

namespace rb {

// The floors below which a set's curve is given but no verdict is drawn from it.
inline constexpr int DAYS_MIN_DAYS = 10;  // days with fixes
inline constexpr int DAYS_FEW_FIXES = 3;  // a day with fewer fixes is counted as thin
// A first or last day with fewer fixes than the median day divided by this is counted as
// thin too: a collar put on at dusk or taken off at dawn.
inline constexpr int DAYS_EDGE_SHARE = 4;
// A set whose dates span more days than this (ten years) gets no curve: no track's windows
// run that long, but two-digit years across the turn of a century (99, then 00, a century
// earlier) or a mistyped year do, and the windows of every day of centuries take minutes.
inline constexpr int DAYS_MAX_SPAN = 3653;
// A polygon of all fixes of at most this share of the square of the fixes' extent (the
// larger of the north and east ranges) is flat: fixes on a line, whose area is only that of
// the repeats' smallest moves (nanometres) or of rounding. No verdict is drawn from it.
inline constexpr double DAYS_FLAT_SHARE = 1e-6;

// One window length: the windows of w consecutive calendar days that hold a fix, their
// areas reduced in the order of their first day.
struct DaysRow {
  int w = 0;
  int windows = 0;
  double mean = 0, sd = 0, min = 0, max = 0;  // sd: NaN for a single window
};

struct DaysCurve {
  bool dated = false;  // every fix has a calendar date: otherwise no curve (rows empty)
  int undated = 0;     // fixes without one
  std::array<int, 3> first{}, last{};  // month, day, year of the earliest and latest fix
  int span = 0;                        // S: calendar days from the first date to the last
  int daysWithFixes = 0;
  int thinDays = 0;  // days with fixes but fewer than DAYS_FEW_FIXES of them
  bool thinFirst = false, thinLast = false;
  int medianFixes = 0;        // fixes on the median day with fixes (the lower median)
  std::vector<DaysRow> rows;  // w = 1 .. span; the row w = span is the polygon of all fixes
                              // (none when span > DAYS_MAX_SPAN)

  bool flat = false;  // the polygon of all fixes is flat (DAYS_FLAT_SHARE)

  bool tooLong() const { return span > DAYS_MAX_SPAN; }
  // Enough days, and area, for a verdict.
  bool enough() const { return dated && !tooLong() && !flat && daysWithFixes >= DAYS_MIN_DAYS; }
};

// The sign of the turn a, b, c, as exact::orientationSign gives it (-1, 0 or 1), mostly
// without its exact expansion.
int turnSign(double ax, double ay, double bx, double by, double cx, double cy);

// The day number of a calendar date (proleptic Gregorian, the year as written: a two-digit
// year is taken as that year, never given a century), or false when it is no date.
bool dayNumber(int month, int day, int year, long long& n);

// The curve of one set. Deterministic: no random numbers, one thread, the same bits on
// every machine.
DaysCurve daysCurve(const LOCSET& set);

// The report's notes on a set's curve: the floors it falls below, and the thin days.
std::vector<std::string> daysNotes(const DaysCurve& c);

}  // namespace rb
