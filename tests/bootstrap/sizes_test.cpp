// The sample sizes a set draws under each schedule, and the texts that name a schedule.
#include "bootstrap/sizes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using rb::SizeSchedule;
using Sizes = std::vector<int>;

rb::RUNSET settings(int initsz, int incr, SizeSchedule s = {}) {
  rb::RUNSET rs;
  rs.INITSZ = initsz;
  rs.INCR = incr;
  rs.SIZES = std::move(s);
  return rs;
}

SizeSchedule logOf(int m) {
  SizeSchedule s;
  s.kind = SizeSchedule::Kind::Log;
  s.count = m;
  return s;
}

TEST(SampleSizes, EveryKthSizeFromTheFirstBelowTheSet) {
  struct Case {
    int initsz, incr, npts;
    Sizes want;
  };
  const std::vector<Case> cases = {
      {3, 1, 10, {3, 4, 5, 6, 7, 8, 9}},  // 7 steps, DRAWIN for 3 to 5 and DRAWEX above
      {3, 2, 10, {3, 5, 7, 9}},
      {4, 3, 10, {4, 7}},
      {9, 1, 10, {9}},
      {10, 1, 10, {}},  // first size above N - 1: no steps
      {3, 1, 3, {}},
      {3, 1, 1, {}},
      {3, 999, 2000, {3, 1002}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rb::sampleSizes(settings(c.initsz, c.incr), c.npts), c.want)
        << c.initsz << " " << c.incr << " " << c.npts;
  }
}

TEST(SampleSizes, LogSpacedFromTheFirstSizeToOneBelowTheSet) {
  struct Case {
    int initsz, m, npts;
    Sizes want;
  };
  const std::vector<Case> cases = {
      // 3 x (333)^(i/4): 3, 9.6, 31.6, 102.9, 333 (rounded)
      {3, 5, 334, {3, 10, 32, 103, 333}},
      {3, 2, 2000, {3, 1999}},
      {3, 6, 12, {3, 4, 5, 7, 8, 11}},
      // 3 x (10/3)^(i/6): 3, 3.7, 4.5, 5.5, 6.7, 8.2, 10; rounding makes 4.5 meet 3.7 and
      // 5.5 meet the 5 it was pushed to: each is pushed past the one before
      {3, 7, 11, {3, 4, 5, 6, 7, 8, 10}},
      // no room for so many: every size from the first
      {3, 10, 8, {3, 4, 5, 6, 7}},
      {5, 3, 5, {}},
      {5, 3, 6, {5}},
  };
  for (const Case& c : cases) {
    const Sizes got = rb::sampleSizes(settings(c.initsz, 1, logOf(c.m)), c.npts);
    EXPECT_EQ(got, c.want) << c.initsz << " " << c.m << " " << c.npts;
  }
  // At any size the sizes rise, stay within reach, and there are as many as asked.
  for (int npts : {50, 500, 2000, 5000, rb::MAXPTS}) {
    for (int m : {2, 7, 40, 100}) {
      const Sizes s = rb::sampleSizes(settings(3, 1, logOf(m)), npts);
      ASSERT_EQ(static_cast<int>(s.size()), std::min(m, npts - 3)) << npts << " " << m;
      EXPECT_EQ(s.front(), 3);
      EXPECT_EQ(s.back(), npts - 1);
      for (std::size_t i = 1; i < s.size(); ++i) EXPECT_LT(s[i - 1], s[i]) << npts << " " << m;
    }
  }
}

TEST(SampleSizes, AListKeepsWhatTheSetCanDrawAndCountsTheRest) {
  struct Case {
    Sizes list;
    int npts;
    Sizes want;
    int dropped;
  };
  const std::vector<Case> cases = {
      {{3, 5, 10, 20}, 40, {3, 5, 10, 20}, 0},
      {{20, 3, 10, 5, 10}, 40, {3, 5, 10, 20}, 0},  // sorted, repeats once
      {{3, 5, 10, 20}, 11, {3, 5, 10}, 1},
      {{3, 5, 10, 20}, 10, {3, 5}, 2},  // N itself is the all-locations step
      {{50, 60}, 20, {}, 2},
  };
  for (const Case& c : cases) {
    int dropped = -1;
    const rb::RUNSET rs = settings(3, 1, rb::listedSizes(c.list));
    EXPECT_EQ(rb::sampleSizes(rs, c.npts, &dropped), c.want) << c.npts;
    EXPECT_EQ(dropped, c.dropped) << c.npts;
  }
  // The other schedules leave nothing out.
  int dropped = -1;
  static_cast<void>(rb::sampleSizes(settings(3, 1), 5, &dropped));
  EXPECT_EQ(dropped, 0);
}

TEST(ParseSizes, LogAndListsAndWhatIsRefused) {
  std::string why;
  const auto log = rb::parseSizes("log:40", why);
  ASSERT_TRUE(log);
  EXPECT_EQ(log->kind, SizeSchedule::Kind::Log);
  EXPECT_EQ(log->count, 40);
  const auto list = rb::parseSizes("3,5,10,20", why);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->kind, SizeSchedule::Kind::List);
  EXPECT_EQ(list->list, (Sizes{3, 5, 10, 20}));
  const auto one = rb::parseSizes("7", why);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->list, Sizes{7});

  struct Bad {
    const char* text;
    const char* why;
  };
  const std::vector<Bad> bad = {
      {"log:1", "log:1 needs a whole number of sizes from 2 to 100000"},
      {"log:", "log: needs a whole number of sizes from 2 to 100000"},
      {"log:x", "log:x needs a whole number of sizes from 2 to 100000"},
      {"log:100001", "log:100001 needs a whole number of sizes from 2 to 100000"},
      {"", "\"\" is not a sample size from 3 to 100000 (give log:M or sizes separated by commas)"},
      {"3,,5",
       "\"\" is not a sample size from 3 to 100000 (give log:M or sizes separated by commas)"},
      {"3,5,",
       "\"\" is not a sample size from 3 to 100000 (give log:M or sizes separated by commas)"},
      {"2,5",
       "\"2\" is not a sample size from 3 to 100000 (give log:M or sizes separated by commas)"},
      {"3, 5",
       "\" 5\" is not a sample size from 3 to 100000 (give log:M or sizes separated by commas)"},
      {"100001",
       "\"100001\" is not a sample size from 3 to 100000 (give log:M or sizes separated by "
       "commas)"},
      {"lin:4",
       "\"lin:4\" is not a sample size from 3 to 100000 (give log:M or sizes separated by commas)"},
  };
  for (const Bad& b : bad) {
    why.clear();
    EXPECT_FALSE(rb::parseSizes(b.text, why)) << b.text;
    EXPECT_EQ(why, b.why) << b.text;
  }
}

}  // namespace
