/*
 * Checks the date and time stamps against a supplied clock, and that ending a run throws a
 * Termination carrying kind, status and reason.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "console/console.hpp"
#include "console/dattim.hpp"
#include "console/term.hpp"

namespace rb {
namespace {

TEST(Dattim, TwoDigitFieldsWithTwoTrailingBlanks) {
  std::string d, t;
  // The clock is passed in, so the result is fixed; the last value, 42, shows in neither string.
  DATTIM([] { return LocalTime{2026, 3, 7, 9, 5, 0, 42}; }, d, t);
  EXPECT_EQ(d, "03-07-26  ");
  EXPECT_EQ(t, "09:05:00  ");
  DATTIM([] { return LocalTime{2000, 12, 31, 23, 59, 59, 0}; }, d, t);
  EXPECT_EQ(d, "12-31-00  ");
  EXPECT_EQ(t, "23:59:59  ");
}

TEST(Termination, NormalAndAbnormalTexts) {
  std::istringstream in;
  std::ostringstream out;
  Console con(in, out, true);
  try {
    NMTERM(con);
  } catch (const Termination& t) {
    EXPECT_EQ(t.kind, Termination::Kind::Normal);
    EXPECT_EQ(t.status, 0);
  }
  try {
    ABTERM(con, {" WHY"});
  } catch (const Termination& t) {
    EXPECT_EQ(t.kind, Termination::Kind::Abnormal);
    EXPECT_EQ(t.status, EXIT_ABNORMAL);
    EXPECT_EQ(t.reason, std::vector<std::string>{" WHY"});  // kept for the report
  }
  // Both calls wrote to one stream, so the texts add up; the blank leading " WHY" is not shown,
  // though t.reason keeps it.
  EXPECT_EQ(out.str(), "\n\n\nNORMAL TERMINATION.\nWHY\n\n\n\nABNORMAL TERMINATION.\n");
  EXPECT_THROW(STOP(), Termination);
  try {
    USRABT();
  } catch (const Termination& t) {
    EXPECT_EQ(t.status, 0);
  }
}

}  // namespace
}  // namespace rb
