// The limits table (run/limits.hpp) as the menu and the saved-defaults loader apply it: each
// whole-number setting at its edges and one past them, in one table of cases.
#include "run/limits.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "console/records.hpp"
#include "files/files.hpp"
#include "run/types.hpp"
#include "settings/defaults.hpp"
#include "settings/menu.hpp"
#include "support.hpp"

namespace rb {
namespace {

using test::Script;

// The saved defaults of the built-in settings, seeds 135 and 2135, record by record.
std::vector<std::string> defaultFile() {
  return {" 10",
          "  3  1",
          " 1000",
          "N",
          "   135  2135",
          std::string("(T11,I2, T15,3(I2,1X), T28,F6.1, T40,F5.1)") + std::string(18, ' '),
          " 11 12",
          " 15 16",
          " 18 19",
          " 21 22",
          " 28 33  1",
          " 40 44  1",
          "   2.0",
          "  100",
          "N"};
}

// One row per whole-number setting ties its range to the two places that enforce it. The record
// and the offset count from 0, so SEED2 at record 4, from 6, width 6 is columns 7-12 of record 5.
struct Setting {
  const char* name;
  limits::Whole range;
  std::size_t record, from, width;  // where its field stands in the saved defaults
  int menuItem;                     // the menu item that asks for it alone, or 0
  std::function<int(const RUNSET&)> value;
};

const std::vector<Setting>& settings() {
  // INITSZ and INCR share one menu item, and so do the two seeds; their menuItem is 0 and the menu
  // test passes over them. The braces in int{r.SEED1} compile only if the seed's type converts to
  // int without narrowing.
  static const std::vector<Setting> s{
      {"MINPTS", limits::MINPTS, 0, 0, 3, 1, [](const RUNSET& r) { return r.MINPTS; }},
      {"INITSZ", limits::INITSZ, 1, 0, 3, 0, [](const RUNSET& r) { return r.INITSZ; }},
      {"INCR", limits::INCR, 1, 3, 3, 0, [](const RUNSET& r) { return r.INCR; }},
      {"NBOOT", limits::NBOOT, 2, 0, 5, 3, [](const RUNSET& r) { return r.NBOOT; }},
      {"SEED1", limits::SEED, 4, 0, 6, 0, [](const RUNSET& r) { return int{r.SEED1}; }},
      {"SEED2", limits::SEED, 4, 6, 6, 0, [](const RUNSET& r) { return int{r.SEED2}; }},
      {"MAXIT", limits::MAXIT, 13, 0, 5, 8, [](const RUNSET& r) { return r.MAXIT; }},
  };
  return s;
}

class Limits : public test::TempDir {};

TEST_F(Limits, TheSavedDefaultsTakeEachSettingFromItsLowestToItsHighestAndNoFurther) {
  for (const Setting& s : settings()) {
    for (const int v : {s.range.lo - 1, s.range.lo, s.range.hi, s.range.hi + 1}) {
      const std::string field = editI(static_cast<int>(s.width), v);
      // A value that its field cannot hold, such as 100000 in five columns, cannot stand in a
      // file, so it is skipped and not counted as refused.
      if (field.size() > s.width || field.find('*') != std::string::npos) continue;
      std::vector<std::string> recs = defaultFile();
      // Overwrites just this field and keeps its neighbour valid, so a refusal can come from the
      // tested value alone.
      recs[s.record].replace(s.from, s.width, field);
      const std::string p = path("d.def");
      {
        RecordFile f;
        ASSERT_TRUE(f.create(p, true));
        for (const auto& r : recs) f.put(r);
        ASSERT_TRUE(f.close());
      }
      LineFile f;
      ASSERT_TRUE(f.open(p));
      RUNSET rs;
      LoadFault fault;
      const bool ok = LODDEF(f, rs, fault);
      SCOPED_TRACE(std::string(s.name) + " = " + std::to_string(v));
      // The loader must agree with the table itself: the two edges load and the values next to
      // them are refused, naming the record counted from 1.
      EXPECT_EQ(ok, s.range.holds(v));
      if (ok) {
        EXPECT_EQ(s.value(rs), v);
      } else {
        EXPECT_EQ(fault.kind, LoadFault::Kind::Unusable);
        EXPECT_EQ(fault.record, static_cast<int>(s.record) + 1);
      }
    }
  }
}

TEST(LimitsMenu, EachItemRefusesOnePastItsEdgesAndTakesTheEdges) {
  for (const Setting& s : settings()) {
    if (s.menuItem == 0) continue;
    for (const int edge : {s.range.lo, s.range.hi}) {
      SCOPED_TRACE(std::string(s.name) + " = " + std::to_string(edge));
      // The two values outside the range come first and must be asked for again. If either were
      // accepted, the setting would hold it instead of the edge.
      Script sc{std::to_string(s.range.lo - 1), std::to_string(s.range.hi + 1),
                std::to_string(edge)};
      RUNSET rs;
      menuItem(sc.con, rs, s.menuItem);
      EXPECT_EQ(s.value(rs), edge);
    }
  }
}

}  // namespace
}  // namespace rb
