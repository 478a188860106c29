/*
 * Feeds small fixed-column files to RDLOCS and checks the location sets it returns, one per call,
 * and the exact console text when it ends the run. A set is a run of consecutive records with one
 * ID and, by date, one period; the record that closes a set waits in the LOCSET for the next call,
 * so calls must share that object. Repeated places are moved apart, and the plain scan in NUDGE
 * serves as the yardstick for the faster SetPlaces. The helpers SAMSET and PERTXT are also checked
 * directly.
 */
#include "input/rdlocs.hpp"

#include <gtest/gtest.h>
#include <stdio.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/term.hpp"
#include "files/files.hpp"
#include "input/fmttxt.hpp"
#include "run/types.hpp"
#include "support.hpp"

namespace rb {
namespace {

using test::Io;
using test::place;
using test::TempFile;

const std::string kDefault = std::string(DEFAULT_FMTTXT) + std::string(18, ' ');
// The default columns with a wider east field, for eastings of real UTM size.
const std::string kWideEast = "(T11,I2,T15,I2,T18,I2,T21,I2,T28,F6.1,T40,F9.1)";
// The default columns with a four-column ID.
const std::string kWideId = "(T9,I4,T15,I2,T18,I2,T21,I2,T28,F6.1,T40,F5.1)";
// Starts with the line end of the message before it. Where the expected message already carries
// its own line end, the tests drop the first character with substr(1).
const std::string kAbnormalEnd = "\n\n\n\nABNORMAL TERMINATION.\n";

// Coordinates are given as text because the columns imply one decimal: north 1000 reads as 100.0,
// while a written point wins, as in 4512.3.
std::string rec(int id, int month, int day = 1, int year = 89, const std::string& north = "1000",
                const std::string& east = "2000") {
  auto i2 = [](int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? " " + s : s;
  };
  // The ID ends in column 12, spreading left when it is long.
  const std::string ids = i2(id);
  // Two characters start in column 11 and the four of -999 in column 9, which is why tests with
  // such IDs need the kWideId columns.
  return place({{13 - static_cast<int>(ids.size()), ids},
                {15, i2(month)},
                {18, i2(day)},
                {21, i2(year)},
                {28, north},
                {40, east}});
}

std::string lines(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& l : v) s += l + "\n";
  return s;
}

// A reader over one input file, as the driver holds it.
struct Reader {
  explicit Reader(const std::string& content, std::string fmt = kDefault)
      : file(content), FMTTXT(std::move(fmt)) {
    EXPECT_TRUE(in.open(file.path()));
  }
  // The same LOCSET goes into each call: the record that ended the last set is held there, and a
  // fresh object would lose it.
  void next() { RDLOCS(io.con, in, FMTTXT, MAXPTS, PERIOD, BYDATE, *set, move); }
  // Reads every set; each as (ID, NPTS, ENDFLG).
  std::vector<std::array<int, 3>> all() {
    // ENDFLG arrives together with the last set, not on a call after it, so the set is stored
    // before the flag is tested. The bound of 100 keeps a reader that never raises the flag from
    // looping for good.
    std::vector<std::array<int, 3>> got;
    do {
      next();
      got.push_back({set->ID, set->NPTS, set->ENDFLG ? 1 : 0});
    } while (!set->ENDFLG && got.size() < 100);
    return got;
  }
  // The console text of a read that ends the run, which must end abnormally.
  std::string fatal() {
    // The console text builds up over the life of the Reader, so comparing all of it also shows
    // that the good reads before the failure printed nothing.
    try {
      next();
    } catch (const Termination& t) {
      EXPECT_EQ(t.kind, Termination::Kind::Abnormal);
      return io.out.str();
    }
    ADD_FAILURE() << "the run did not end";
    return io.out.str();
  }
  // Locations count from 1 and lie in XY as north, east pairs: location 2 has its north in XY[2]
  // and its east in XY[3].
  double east(int k) const { return set->XY[2 * (k - 1) + 1]; }
  double north(int k) const { return set->XY[2 * (k - 1)]; }

  TempFile file;
  std::string FMTTXT;
  Io io;
  LineFile in;
  std::array<int, 12> PERIOD{};
  bool BYDATE = false;
  RepeatMove move = RepeatMove::Smallest;
  std::unique_ptr<LOCSET> set = std::make_unique<LOCSET>();
};

using Sets = std::vector<std::array<int, 3>>;

// Grouping looks at neighbours, not at the whole file: IDs 1,1,2,2,2,1 make three sets, the last
// with ID 1 again. The value -999 must pass as an ordinary ID, even in the first record.
TEST(Rdlocs, GroupingOfConsecutiveRecords) {
  struct Case {
    const char* what;
    std::string content;
    bool bydate;
    Sets want;
  };
  // Months 1, 3, 4, 2 fall in periods 1, 1, 2, 1. The return to period 1 opens a third set and
  // does not rejoin the first.
  const std::array<int, 12> quarters{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  // Expected sets read as ID, number of locations, end flag. In the case without a final line end,
  // the added blank carries the last record from column 43 to 44, where the fields end; a shorter
  // last line would be refused as incomplete.
  const std::vector<Case> cases = {
      {"IDs 1,1,2,2,2,1",
       lines({rec(1, 1), rec(1, 1), rec(2, 1), rec(2, 1), rec(2, 1), rec(1, 1)}),
       false,
       {{1, 2, 0}, {2, 3, 0}, {1, 1, 1}}},
      {"lone last record",
       lines({rec(4, 1), rec(4, 1), rec(4, 1), rec(9, 1)}),
       false,
       {{4, 3, 0}, {9, 1, 1}}},
      {"one record only", lines({rec(4, 1)}), false, {{4, 1, 1}}},
      {"no line end at the end",
       lines({rec(4, 1), rec(4, 1)}) + rec(5, 1) + " ",
       false,
       {{4, 2, 0}, {5, 1, 1}}},
      {"blank last line", lines({rec(3, 1), rec(3, 1), ""}), false, {{3, 2, 1}}},
      {"blank lines inside a set and at the end",
       lines({rec(3, 1), "", "      ", rec(3, 1), rec(4, 1), "  ", ""}),
       false,
       {{3, 2, 0}, {4, 1, 1}}},
      {"blank lines first", lines({"", "   ", rec(3, 1)}), false, {{3, 1, 1}}},
      {"periods by month 1,3,4,2",
       lines({rec(7, 1), rec(7, 3), rec(7, 4), rec(7, 2)}),
       true,
       {{7, 2, 0}, {7, 1, 0}, {7, 1, 1}}},
      {"months ignored without dates",
       lines({rec(7, 1), rec(7, 3), rec(7, 4), rec(7, 2), rec(7, 0), rec(7, 13)}),
       false,
       {{7, 6, 1}}},
      {"ID -999 in the data",
       lines({rec(5, 1), rec(-999, 1), rec(-999, 1), rec(6, 1)}),
       false,
       {{5, 1, 0}, {-999, 2, 0}, {6, 1, 1}}},
      {"ID -999 first", lines({rec(-999, 1), rec(-999, 1)}), false, {{-999, 2, 1}}},
  };
  for (const Case& c : cases) {
    Reader r(c.content, kWideId);
    r.BYDATE = c.bydate;
    r.PERIOD = quarters;
    EXPECT_EQ(r.all(), c.want) << c.what;
    EXPECT_EQ(r.io.out.str(), "") << c.what;
  }
}

TEST(Rdlocs, SetsHoldTheirLocationsInFileOrder) {
  Reader r(lines({rec(1, 3, 5, 89, "451234", "51234"), rec(1, 4, 12, 89, "4512.3", "5.5"),
                  rec(2, 6, 7, 90, "1", "2")}));
  r.next();
  ASSERT_EQ(r.set->NPTS, 2);
  // 451234 has no point, so its last digit becomes the decimal; 4512.3 in the next record is taken
  // as written.
  EXPECT_EQ(r.north(1), 45123.4);
  EXPECT_EQ(r.east(1), 5123.4);
  EXPECT_EQ(r.north(2), 4512.3);
  EXPECT_EQ(r.east(2), 5.5);
  // Dates are stored as month, day, year for each location in turn, and the period text is built
  // from the first and the last of them.
  EXPECT_EQ((std::vector<int>(r.set->IDATES.begin(), r.set->IDATES.begin() + 6)),
            (std::vector<int>{3, 5, 89, 4, 12, 89}));
  EXPECT_EQ(r.set->PERTXT, " 3/ 5/89 -  4/12/89");
  EXPECT_FALSE(r.set->ENDFLG);
  // The record that ended the set is held for the next call.
  EXPECT_EQ(r.set->NEXTID, 2);
  // IDT is the date of the waiting record, not of a location in the set just returned.
  EXPECT_EQ(r.set->IDT, (std::array<int, 3>{6, 7, 90}));
  r.next();
  EXPECT_EQ(r.set->ID, 2);
  EXPECT_EQ(r.set->NPTS, 1);
  EXPECT_EQ(r.north(1), 0.1);
  EXPECT_EQ(r.east(1), 0.2);
  EXPECT_EQ(r.set->PERTXT, " 6/ 7/90 -  6/ 7/90");
  EXPECT_TRUE(r.set->ENDFLG);
}

TEST(Rdlocs, BlankLinesHoldNoFix) {
  // The set is not split, and no location at (0, 0) is made.
  Reader r(lines({rec(3, 1, 1, 89, "5", "7"), "", rec(3, 1, 2, 89, "6", "8"), "   "}));
  r.next();
  ASSERT_EQ(r.set->NPTS, 2);
  EXPECT_EQ(r.north(2), 0.6);
  EXPECT_EQ(r.east(2), 0.8);
  EXPECT_EQ(r.set->PERTXT, " 1/ 1/89 -  1/ 2/89");
  EXPECT_TRUE(r.set->ENDFLG);
}

// North rises by a tenth per record, so the places within one call are all different and none has
// to be moved.
std::string manyRecords(int n, int id = 1) {
  std::string s;
  for (int k = 0; k < n; ++k) s += rec(id, 1, 1, 89, std::to_string(k), "2000") + "\n";
  return s;
}

// The last record is written with north 99999, which reads as 9999.9, so the check on the last
// place catches a location lost or shifted on the way.
TEST(Rdlocs, ASetCanFillTheCapacity) {
  Reader r(manyRecords(MAXPTS));
  EXPECT_EQ(r.all(), (Sets{{1, MAXPTS, 1}}));
  EXPECT_EQ(r.north(MAXPTS), (MAXPTS - 1) / 10.0);
}

// Record 100001 arrives while the set is full, but its ID closes that set. The capacity may be
// judged only once the record is known to belong to the same set.
TEST(Rdlocs, ALocationOfAnotherAnimalAfterAFullSetIsANewSet) {
  Reader r(manyRecords(MAXPTS) + rec(2, 1) + "\n");
  EXPECT_EQ(r.all(), (Sets{{1, MAXPTS, 0}, {2, 1, 1}}));
}

TEST(Rdlocs, TheLocationPastTheCapacityEndsTheRunNamingTheAnimalAndTheLine) {
  // (a blank line counts as a line of the file)
  Reader r(manyRecords(100, 7) + "\n" + manyRecords(MAXPTS - 99, 7));
  EXPECT_EQ(r.fatal(),
            "EXCEEDING CURRENT MAXIMUM NUMBER OF POINTS:     100000\n"
            "ANIMAL ID 7 HAS MORE LOCATIONS IN A ROW THAN ONE SET HOLDS;\n"
            "THE FIRST TOO MANY IS LINE 100002 OF THE INPUT FILE:\n"
            "           7   1  1 89     99900       2000\n"
            "REDUCE THE SET WITH rangeprep --thin, OR SPLIT IT BY DATE (MENU ITEM 4).\n" +
                kAbnormalEnd.substr(1));
}

TEST(Rdlocs, IdenticalFixesAreMovedEast) {
  Reader r(lines({rec(1, 1, 1, 89, "45123", "51234"), rec(1, 1, 2, 89, "45123", "51234"),
                  rec(1, 1, 3, 89, "45123", "51234")}));
  r.move = RepeatMove::Hundredth;
  r.next();
  ASSERT_EQ(r.set->NPTS, 3);
  const double e = 5123.4;
  EXPECT_EQ(r.east(1), e);
  EXPECT_EQ(r.east(2), e + 0.01);
  EXPECT_EQ(r.east(3), (e + 0.01) + 0.01);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(r.north(k), 4512.3);
}

// In single precision 0.01 changed nothing at a real easting (a float step there is
// 1/32); in double it moves every east a file can hold in its columns.
TEST(Rdlocs, IdenticalFixesAtARealEastingMoveByTheNudge) {
  // Seven digits with one implied decimal need the nine-column east field; the default columns 40
  // to 44 would read just the first five.
  const double e = 512345.6;
  Reader r(lines({rec(1, 1, 1, 89, "45123", "5123456"), rec(1, 1, 2, 89, "45123", "5123456"),
                  rec(1, 1, 3, 89, "45123", "5123456")}),
           kWideEast);
  r.move = RepeatMove::Hundredth;
  r.next();
  ASSERT_EQ(r.set->NPTS, 3);
  EXPECT_EQ(r.east(1), e);
  EXPECT_EQ(r.east(2), e + 0.01);
  EXPECT_EQ(r.east(3), (e + 0.01) + 0.01);
}

// By default a repeat moves by the smallest step, one double at a time past every location
// of the set it meets, and a location that repeats none keeps its value.
TEST(Rdlocs, IdenticalFixesMoveByTheSmallestStepByDefault) {
  const double e = 512345.6, up = std::numeric_limits<double>::infinity();
  const double e1 = std::nextafter(e, up), e2 = std::nextafter(e1, up);
  // The third fix lies at north 4512.4, so it shares its east with the first and is still no
  // repeat. The fourth passes both e and e1 and lands on e2.
  Reader r(lines({rec(1, 1, 1, 89, "45123", "5123456"), rec(1, 1, 2, 89, "45123", "5123456"),
                  rec(1, 1, 3, 89, "45124", "5123456"), rec(1, 1, 4, 89, "45123", "5123456")}),
           kWideEast);
  r.next();
  ASSERT_EQ(r.set->NPTS, 4);
  EXPECT_EQ(r.east(1), e);
  EXPECT_EQ(r.east(2), e1);
  EXPECT_EQ(r.east(3), e);
  EXPECT_EQ(r.east(4), e2);
  for (int k : {1, 2, 4}) EXPECT_EQ(r.north(k), 4512.3);
}

TEST(Nudge, TheSmallestStepGoesPastEveryLocationItMeets) {
  const double up = std::numeric_limits<double>::infinity();
  // At the greatest double the next step up is infinity, so no exact result is asked for there,
  // only a finite place that differs from e.
  for (double e : {0.0, -0.0, -1.5, 512345.6, 1.0e15, std::numeric_limits<double>::max()}) {
    const double e1 = std::nextafter(e + 0.0, up);
    // The place one step away comes first, so only a restarted scan sees it.
    const std::array<double, 4> xy{7.0, e1, 7.0, e};
    std::array<double, 2> in{7.0, e};
    NUDGE(MAXPTS, 2, xy.data(), in, RepeatMove::Smallest);
    // SetPlaces must hold the same locations before it is asked, since a move depends on what is
    // already in the set.
    SetPlaces places;
    places.add({xy[0], xy[1]});
    places.add({xy[2], xy[3]});
    std::array<double, 2> fast{7.0, e};
    places.nudge(fast, RepeatMove::Smallest);
    // Bits are compared because == takes +0 and -0 for equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(in[1]), std::bit_cast<std::uint64_t>(fast[1])) << e;
    EXPECT_TRUE(std::isfinite(in[1])) << e;
    EXPECT_NE(in[1], e) << e;
    EXPECT_NE(in[1], e1) << e;
    if (std::isfinite(std::nextafter(e1, up))) {
      EXPECT_EQ(in[1], std::nextafter(e1, up)) << e;
    }
  }
}

TEST(Nudge, ScanRestartsAfterEveryMove) {
  const double n = 100.0, e = 200.0;
  // The location one nudge away comes first, so only a restarted scan sees it.
  const std::array<double, 4> xy{n, e + 0.01, n, e};
  std::array<double, 2> in{n, e};
  // With no move named, NUDGE steps by 0.01. From 200 it meets location 2, moves to 200.01, finds
  // location 1 on the new scan and goes on to 200.02.
  NUDGE(MAXPTS, 2, xy.data(), in);
  EXPECT_EQ(in[0], n);
  EXPECT_EQ(in[1], (e + 0.01) + 0.01);
}

TEST(Nudge, EndsWithADistinctLocationEverywhereInTheDoubleRange) {
  const double big = std::numeric_limits<double>::max();
  // 262144 and 834000 were past the float step of 0.01; 1E15 is past the double one.
  for (double e : {0.0, -0.0, -1.5, 262144.0, 834000.0, 1.0e7, 1.0e15, 3.0e30, big}) {
    // Near 1E15 doubles lie 0.125 apart, so adding 0.01 rounds back to the same number; the step
    // there is the next double instead.
    const double e1 = e + 0.01 != e ? e + 0.01 : std::nextafter(e, big);
    // The third location sits exactly where the moved fix should land, but at north 8, so it must
    // not push the fix further.
    std::array<double, 6> xy{7.0, e, 7.0, e1, 8.0, e1 + 0.01};
    std::array<double, 2> in{7.0, e};
    NUDGE(MAXPTS, 3, xy.data(), in);
    EXPECT_TRUE(std::isfinite(in[1])) << e;
    EXPECT_NE(in[1], e) << e;
    EXPECT_NE(in[1], e1) << e;
    // Nothing finite lies above the greatest double, so there the fix need not move upward, just
    // to another finite place.
    if (e != big) {
      EXPECT_GT(in[1], e1) << e;
    }
    // The exact sum is asked for only where 0.01 still changes the value at both steps.
    if (e + 0.01 != e && e1 + 0.01 != e1) {
      EXPECT_EQ(in[1], e1 + 0.01) << e;
    }
  }
  // Locations at other north values never count.
  std::array<double, 2> xy{1.0, 5.0};
  std::array<double, 2> in{2.0, 5.0};
  NUDGE(MAXPTS, 1, xy.data(), in);
  EXPECT_EQ(in[1], 5.0);
}

// The reader's constant-time test gives NUDGE's results, with either move: sets full of
// repeats, chains of places one nudge apart, +0 and -0, NaN, the top of the double range.
TEST(Nudge, TheSetsPlacesGiveNudgesResults) {
  const double big = std::numeric_limits<double>::max(), nan = std::nan("");
  const std::vector<std::array<double, 2>> tricky = {
      {1.0, 0.0}, {1.0, -0.0}, {-0.0, 0.0}, {0.0, 0.0},  {1.0, 0.01}, {1.0, 0.0},
      {nan, 1.0}, {nan, 1.0},  {2.0, nan},  {2.0, nan},  {3.0, big},  {3.0, big},
      {3.0, big}, {4.0, 1e15}, {4.0, 1e15}, {1.0, -0.0}, {5.0, 2.0},  {5.0, 2.01},
      {5.0, 2.0}, {5.0, 2.0},  {5.0, 2.02}, {5.0, 2.0},  {1.0, 0.01}, {-0.0, -0.0}};
  for (const RepeatMove move : {RepeatMove::Hundredth, RepeatMove::Smallest}) {
    // Seeding inside the loop over the moves gives both of them the same draws.
    std::mt19937 g(31);
    // Round 0 runs the hand-picked list; rounds 1 and 2 draw random grids whose places lie one and
    // two steps apart.
    for (int round = 0; round < 3; ++round) {
      std::vector<std::array<double, 2>> fixes = tricky;
      if (round > 0) {
        // Many repeats of a few places on a grid a nudge apart (a step of the move), so
        // that copies of one place land where copies of another were moved.
        std::uniform_int_distribution<int> cell(0, 4);
        fixes.clear();
        // 400 fixes fall on 5 norths by 5 easts, 25 places, so most fixes are repeats and moved
        // copies run into other places of the grid.
        for (int k = 0; k < 400; ++k) {
          double e = 2.0;
          for (int c = cell(g) * round; c > 0; --c)
            e = move == RepeatMove::Hundredth ? e + 0.01 : std::nextafter(e, big);
          fixes.push_back({1.0 * cell(g), e});
        }
      }
      std::vector<double> xy;
      SetPlaces places;
      for (std::size_t k = 0; k < fixes.size(); ++k) {
        std::array<double, 2> a = fixes[k], b = fixes[k];
        // NUDGE sees just the k locations settled so far. The fix is added after the comparison,
        // in its moved form, because later fixes must avoid the place it took and not the one it
        // was read with.
        NUDGE(MAXPTS, static_cast<int>(k), xy.data(), a, move);
        places.nudge(b, move);
        // With NaN among the values, == would fail even on equal results, so the bits decide here
        // too.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(a[1]), std::bit_cast<std::uint64_t>(b[1]))
            << round << " fix " << k << ": " << a[1] << " " << b[1];
        places.add(b);
        xy.push_back(b[0]);
        xy.push_back(b[1]);
      }
      // The whole set at once, as the reader settles it: the same places.
      std::vector<double> whole;
      for (const auto& f : fixes) whole.insert(whole.end(), f.begin(), f.end());
      SetPlaces settled;
      // settle works in place on the raw fixes, so its outcome in one pass must match the
      // fix-by-fix results in xy, north values included.
      settled.settle(whole.data(), static_cast<int>(fixes.size()), move);
      for (std::size_t k = 0; k < xy.size(); ++k)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(whole[k]), std::bit_cast<std::uint64_t>(xy[k]))
            << round << " value " << k;
    }
  }
}

// Without dates the ID alone decides, so December joins February. By date the month's period
// counts and the year does not: March 1995 joins February 1989. Months 0 and 13 have no period and
// never match.
TEST(Samset, IdThenPeriodOfTheFirstLocation) {
  const std::array<int, 12> p{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  const int first[3] = {2, 1, 89};
  EXPECT_FALSE(SAMSET(1, 2, first, {2, 1, 89}, p, false));
  EXPECT_TRUE(SAMSET(1, 1, first, {12, 1, 70}, p, false));
  EXPECT_TRUE(SAMSET(1, 1, first, {3, 1, 95}, p, true));
  EXPECT_FALSE(SAMSET(1, 1, first, {4, 1, 89}, p, true));
  EXPECT_FALSE(SAMSET(1, 1, first, {13, 1, 89}, p, true));
  EXPECT_FALSE(SAMSET(1, 1, first, {0, 1, 89}, p, true));
}

// Numbers are set two wide and the year keeps its last two digits, so 2005 shows as a blank and 5.
// What does not fit, such as 100 or -10, becomes two stars, while -5 still fits.
TEST(Pertxt, DateRangeText) {
  struct Case {
    std::array<int, 3> first, last;
    const char* want;
  };
  const Case cases[] = {
      {{3, 5, 89}, {4, 12, 89}, " 3/ 5/89 -  4/12/89"},
      {{12, 31, 1989}, {1, 1, 2005}, "12/31/89 -  1/ 1/ 5"},
      {{1, 1, -5}, {1, 1, -10}, " 1/ 1/-5 -  1/ 1/**"},
      {{100, 123, 0}, {-10, 5, 99}, "**/**/ 0 - **/ 5/99"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PERTXT(c.first.data(), c.last.data()), c.want);
  }
}

TEST(RdlocsFailures, ConsoleMessagesSayWhereAndEndTheRunAbnormally) {
  struct Case {
    const char* what;
    std::string content;
    int goodSets;  // sets returned before the failing call
    bool bydate;
    std::string message;  // the console lines before the closing records
  };
  // Field errors share this opening line; the line number, field name and columns that follow tell
  // them apart.
  const std::string bad = "INVALID CHARACTERS ENCOUNTERED IN DATA\n";
  // The first record refused by the built-in columns: the saved defaults may not be loaded.
  const std::string hint =
      "THE COLUMNS IN EFFECT ARE THE BUILT-IN ONES. IF THE FILE HAS SAVED DEFAULTS,\n"
      "TYPE R AT THE SETTINGS MENU AND GIVE THEIR FILE NAME;\n"
      "ON THE COMMAND LINE, GIVE --settings FILE.\n";
  const std::string r2 = rec(2, 1, 1, 89, "1", "2x");
  // Stops at column 38, before the east field begins. With a line end this is a missing coordinate
  // and must not be read as 0; without one, a short last line is reported as incomplete.
  const std::string cut = rec(1, 1).substr(0, 38);
  const std::vector<Case> cases = {
      {"empty file", "", 0, false, "NO DATA ON INPUT FILE\n"},
      {"blank lines only", "\n   \n\n", 0, false, "NO DATA ON INPUT FILE\n"},
      {"bad first record", lines({rec(1, 1, 1, 89, "45A234")}), 0, false,
       bad + "LINE 1 OF THE INPUT FILE, FIELD NORTH (COLUMNS 28-33):\n" +
           rec(1, 1, 1, 89, "45A234") + "\n" + hint},
      {"bad later record", lines({rec(1, 1), rec(2, 1), r2}), 1, false,
       bad + "LINE 3 OF THE INPUT FILE, FIELD EAST (COLUMNS 40-44):\n" + r2 + "\n"},
      {"bad ID", lines({place({{11, "1a"}, {28, "1"}, {40, "2"}})}), 0, false,
       bad + "LINE 1 OF THE INPUT FILE, FIELD ID (COLUMNS 11-12):\n          1a" +
           std::string(15, ' ') + "1           2\n" + hint},
      {"NUL byte outside the fields",
       lines({rec(1, 1), rec(1, 1) + "      " + std::string(1, '\0')}), 0, false,
       bad + "LINE 2 OF THE INPUT FILE, A NUL BYTE AT COLUMN " +
           std::to_string(rec(1, 1).size() + 7) + ":\n" + rec(1, 1) + "      ?\n"},
      {"NUL byte in a field", lines({place({{11, " 1"}, {15, std::string(1, '\0')}})}), 0, false,
       bad + "LINE 1 OF THE INPUT FILE, FIELD MONTH (COLUMNS 15-16):\n           1  ?\n"},
      {"north beyond the range of a coordinate", lines({rec(1, 1, 1, 89, "1.E39")}), 0, false,
       "NUMBER TOO LARGE FOR ITS FIELD IN DATA\n"
       "LINE 1 OF THE INPUT FILE, FIELD NORTH (COLUMNS 28-33):\n" +
           rec(1, 1, 1, 89, "1.E39") + "\n" + hint},
      {"east field blank", lines({rec(1, 1), cut}), 0, false,
       "MISSING COORDINATE IN DATA\n"
       "LINE 2 OF THE INPUT FILE, FIELD EAST (COLUMNS 40-44), BLANK:\n" +
           cut + "\n"},
      {"north field blank", lines({rec(1, 1, 1, 89, "    ")}), 0, false,
       "MISSING COORDINATE IN DATA\n"
       "LINE 1 OF THE INPUT FILE, FIELD NORTH (COLUMNS 28-33), BLANK:\n" +
           rec(1, 1, 1, 89, "    ") + "\n" + hint},
      {"a later record refused by the built-in columns has no hint",
       lines({rec(1, 1), rec(1, 1, 1, 89, "45A234")}), 0, false,
       bad + "LINE 2 OF THE INPUT FILE, FIELD NORTH (COLUMNS 28-33):\n" +
           rec(1, 1, 1, 89, "45A234") + "\n"},
      {"last line cut short without a line end", lines({rec(1, 1)}) + rec(1, 1).substr(0, 41), 0,
       false,
       "INCOMPLETE LAST LINE IN DATA: IT HAS NO LINE END AND STOPS AT COLUMN 41, BEFORE\n"
       " COLUMN 44 WHERE ITS FIELDS END\nLINE 2 OF THE INPUT FILE:\n" +
           rec(1, 1).substr(0, 41) + "\n"},
      {"month 13 by date", lines({rec(1, 1), rec(1, 13)}), 0, true,
       "MONTH 13 HAS NO PERIOD\nLINE 2 OF THE INPUT FILE, FIELD MONTH (COLUMNS 15-16):\n" +
           rec(1, 13) + "\n"},
      {"month 0 first by date", lines({rec(1, 0)}), 0, true,
       "MONTH 0 HAS NO PERIOD\nLINE 1 OF THE INPUT FILE, FIELD MONTH (COLUMNS 15-16):\n" +
           rec(1, 0) + "\n"},
      {"byte-order mark", "\xEF\xBB\xBF" + lines({rec(1, 1)}), 0, false,
       "THE INPUT FILE BEGINS WITH A BYTE-ORDER MARK: SAVE IT AS PLAIN TEXT\n"
       "LINE 1 OF THE INPUT FILE:\n???" +
           rec(1, 1).substr(0, 77) + "\n"},
      {"line past the bound", lines({rec(1, 1), rec(1, 1) + std::string(70000, ' ')}), 0, false,
       "INVALID DATA: A LINE LONGER THAN 65536 CHARACTERS\nLINE 2 OF THE INPUT FILE:\n" +
           rec(1, 1) + std::string(80 - rec(1, 1).size(), ' ') + "\n"},
      {"record text shown up to 80 characters",
       lines({rec(1, 1, 1, 89, "1", "x") + std::string(90, '.')}), 0, false,
       bad + "LINE 1 OF THE INPUT FILE, FIELD EAST (COLUMNS 40-44):\n" +
           (rec(1, 1, 1, 89, "1", "x") + std::string(90, '.')).substr(0, 80) + "\n" + hint},
  };
  for (const Case& c : cases) {
    // The hint depends on the built-in columns being in effect, so these readers keep the default
    // format.
    Reader r(c.content);
    r.BYDATE = c.bydate;
    r.PERIOD = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    // Sets before the faulty record are read first and must not end the run; only the next call
    // may fail.
    for (int k = 0; k < c.goodSets; ++k) r.next();
    EXPECT_EQ(r.fatal(), c.message + kAbnormalEnd.substr(1)) << c.what;
  }
}

TEST(RdlocsFailures, AReadErrorIsNamedAsSuch) {
  // A stream that gives one record and then fails as a disk would.
  struct Src {
    std::string data;
    std::size_t at = 0;
  };
  static Src src;
  src = Src{rec(1, 1) + "\n" + rec(1, 1).substr(0, 20)};
  cookie_io_functions_t io{};
  io.read = [](void* c, char* buf, std::size_t n) -> ssize_t {
    Src& s = *static_cast<Src*>(c);
    if (s.at >= s.data.size()) {
      // The C library takes -1 as a failed read and passes errno on; returning 0 here would look
      // like a normal end of file.
      errno = EIO;
      return -1;
    }
    const std::size_t k = std::min(n, s.data.size() - s.at);
    std::memcpy(buf, s.data.data() + s.at, k);
    s.at += k;
    return static_cast<ssize_t>(k);
  };
  // The constructor needs a file it can open; adopt then puts the failing stream in its place
  // before anything is read.
  Reader r(lines({rec(1, 1)}));
  r.in.adopt(fopencookie(&src, "r", io), "failing");
  EXPECT_EQ(r.fatal(),
            "READ ERROR ON THE INPUT FILE: INPUT/OUTPUT ERROR\n"
            "LINE 2 OF THE INPUT FILE, WHICH COULD NOT BE READ\n" +
                kAbnormalEnd.substr(1));
}

// Two IDs make two sets, and the second already carries the end flag. A caller that ignores the
// flag and reads on ends the run abnormally instead of getting an empty set.
TEST(RdlocsFailures, ReadingPastTheEnd) {
  Reader r(lines({rec(1, 1), rec(2, 1)}));
  r.next();
  r.next();
  ASSERT_TRUE(r.set->ENDFLG);
  EXPECT_EQ(r.fatal(), "ATTEMPTING TO READ PAST THE END OF FILE" + kAbnormalEnd);
}

}  // namespace
}  // namespace rb
