/*
 * Fills LOCSETs by hand, without reading a file, and compares the text records that setWarnings
 * returns for locations without a calendar date and for IDs too wide for two columns. Each case
 * sets ID, size and dates and then states the full list of records, an empty list meaning no
 * warning. The last tests check that entries beyond the set's size are ignored and that records
 * stay within 80 characters.
 */
#include "input/warnings.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "run/types.hpp"

namespace rb {
namespace {

using Recs = std::vector<std::string>;

const Recs kUndated3 = {"0WARNING: 1 OF 3 LOCATIONS HAVE NO CALENDAR DATE (MONTH 1-12, DAY 1-31);",
                        " THE COLUMNS MAY NOT FIT THE FILE: CHECK THE INPUT FORMAT (MENU ITEM 6)."};

Recs wideId(const std::string& id) {
  return {"0WARNING: ANIMAL ID " + id + " DOES NOT FIT ITS TWO COLUMNS AND IS SHOWN AS **;",
          " CHECK THE ID COLUMNS (MENU ITEM 6), OR NUMBER THE ANIMALS FROM 1 TO 99."};
}

TEST(SetWarnings, UndatedLocationsAndWideIds) {
  struct Case {
    const char* what;
    int id;
    std::array<int, 9> dates;  // month, day, year of three locations
    bool bydate;
    Recs want;
  };
  // The year 0 in the last date is deliberate: only month and day decide whether a location counts
  // as undated.
  const std::array<int, 9> good{1, 1, 89, 12, 31, 89, 6, 15, 0};
  const Recs wide = wideId("100");
  // When both warnings apply, the date records come before the ID records.
  Recs both = kUndated3;
  both.insert(both.end(), wide.begin(), wide.end());
  // The limit is two characters, sign included: 99 and -9 fit, 100 and -10 do not. By date, the
  // advice names just the day columns.
  const std::vector<Case> cases = {
      {"calendar dates, ID 99", 99, good, false, {}},
      {"ID -9 fits", -9, good, false, {}},
      {"month 13", 1, {1, 1, 89, 13, 1, 89, 2, 2, 89}, false, kUndated3},
      {"month 0", 1, {0, 1, 89, 1, 1, 89, 2, 2, 89}, false, kUndated3},
      {"day 32", 1, {1, 1, 89, 1, 32, 89, 2, 2, 89}, false, kUndated3},
      {"day 0", 1, {1, 1, 89, 1, 1, 89, 2, 0, 89}, false, kUndated3},
      {"all undated (wrong columns)",
       6,
       {51, 12, 51, 52, 14, 51, 0, 0, 0},
       false,
       {"0WARNING: 3 OF 3 LOCATIONS HAVE NO CALENDAR DATE (MONTH 1-12, DAY 1-31);",
        " THE COLUMNS MAY NOT FIT THE FILE: CHECK THE INPUT FORMAT (MENU ITEM 6)."}},
      {"day 40 by date",
       1,
       {1, 40, 89, 1, 1, 89, 2, 2, 89},
       true,
       {"0WARNING: 1 OF 3 LOCATIONS HAVE NO CALENDAR DATE (MONTH 1-12, DAY 1-31);",
        " CHECK THE DAY COLUMNS OF THE INPUT FORMAT (MENU ITEM 6)."}},
      {"ID 100", 100, good, false, wide},
      {"ID -10", -10, good, false, wideId("-10")},
      {"both", 100, {1, 1, 89, 1, 1, 89, 2, 0, 89}, false, both},
  };
  for (const Case& c : cases) {
    auto set = std::make_unique<LOCSET>();
    set->ID = c.id;
    // The size is set before the copy, so that the nine date numbers belong to three counted
    // locations.
    set->resize(3);
    std::copy(c.dates.begin(), c.dates.end(), set->IDATES.begin());
    EXPECT_EQ(setWarnings(*set, c.bydate), c.want) << c.what;
  }
}

TEST(SetWarnings, OnlyTheSetsOwnLocationsCount) {
  // Entries past NPTS are left over from an earlier set.
  auto set = std::make_unique<LOCSET>();
  set->ID = 1;
  set->resize(1);
  set->IDATES[0] = 5;
  set->IDATES[1] = 5;
  EXPECT_TRUE(setWarnings(*set, false).empty());
}

TEST(SetWarnings, RecordsFitTheConsole) {
  EXPECT_LE(WARN_SAME_PLACE.size(), 80u);
  EXPECT_EQ(WARN_SAME_PLACE[0], '0');
  auto set = std::make_unique<LOCSET>();
  // The smallest int gives the longest ID text, 11 characters. It is written as a difference
  // because 2147483648 does not fit an int.
  set->ID = -2147483647 - 1;
  set->resize(MAXPTS);
  for (const auto& r : setWarnings(*set, false)) EXPECT_LE(r.size(), 80u) << r;
}

}  // namespace
}  // namespace rb
