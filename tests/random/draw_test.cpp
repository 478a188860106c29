#include "random/draw.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/term.hpp"
#include "random/random.hpp"
#include "run/types.hpp"

namespace {

using Flags = std::array<bool, rb::MAXPTS>;

struct Seeds {
  std::int16_t s1, s2;
  bool operator==(const Seeds&) const = default;
};

// The seeds after n deviates.
Seeds advance(Seeds s, int n) {
  for (int k = 0; k < n; ++k) rb::URAND(s.s1, s.s2);
  return s;
}

// The 1-based index of the next draw, by the rule integer part of u * NPTS, plus 1.
int nextIndex(Seeds& s, int npts) {
  const float u = rb::URAND(s.s1, s.s2);
  return static_cast<int>(static_cast<double>(u) * npts) + 1;
}

std::set<int> flagged(const Flags& f, int npts, bool value) {
  std::set<int> out;
  for (int i = 1; i <= npts; ++i)
    if (f[static_cast<std::size_t>(i - 1)] == value) out.insert(i);
  return out;
}

// Flags past NPTS hold a pattern that a draw must leave alone.
void fillPattern(Flags& f) {
  for (std::size_t i = 0; i < f.size(); ++i) f[i] = (i % 3) == 0;
}
void expectPatternBeyond(const Flags& f, int npts) {
  for (std::size_t i = static_cast<std::size_t>(npts); i < f.size(); ++i)
    ASSERT_EQ(f[i], (i % 3) == 0) << "flag " << i + 1 << " beyond NPTS was touched";
}

struct Drawer {
  rb::Console con;
  std::istringstream in;
  std::ostringstream out;
  Drawer() : con(in, out, false) {}
};

TEST(DRAW, IndexSequenceFromSeedsOneAndTwo) {
  Seeds s{1, 2};
  const int want[] = {1, 9, 9, 8, 6, 4, 3, 9, 8, 3};
  for (int w : want) EXPECT_EQ(nextIndex(s, 10), w);
}

TEST(DRAW, SamplesFromSeedsOneAndTwoWithTenLocations) {
  struct Case {
    bool include;  // DRAWIN, else DRAWEX
    int samsiz;
    std::set<int> picked;  // included by DRAWIN, excluded by DRAWEX
    int deviates;          // attempts, the rejected ones included
  };
  // Indices drawn: 1, 9, 9, 8, 6, 4, 3, 9, 8, 3.
  const Case cases[] = {
      {true, 3, {1, 8, 9}, 4},        {false, 7, {1, 8, 9}, 4}, {true, 5, {1, 4, 6, 8, 9}, 6},
      {false, 5, {1, 4, 6, 8, 9}, 6}, {true, 1, {1}, 1},        {false, 9, {1}, 1},
  };
  for (const Case& c : cases) {
    Drawer d;
    Flags f;
    fillPattern(f);
    Seeds s{1, 2};
    if (c.include)
      rb::DRAWIN(d.con, s.s1, s.s2, 10, c.samsiz, f);
    else
      rb::DRAWEX(d.con, s.s1, s.s2, 10, c.samsiz, f);
    const char* name = c.include ? "DRAWIN " : "DRAWEX ";
    EXPECT_EQ(flagged(f, 10, c.include), c.picked) << name << c.samsiz;
    EXPECT_EQ(flagged(f, 10, true).size(), static_cast<std::size_t>(c.samsiz)) << name;
    EXPECT_EQ(s, advance({1, 2}, c.deviates)) << name << c.samsiz;
    expectPatternBeyond(f, 10);
    EXPECT_EQ(d.out.str(), "");
  }
}

TEST(DRAW, DrawexOfAllLocationsConsumesNothing) {
  for (int npts : {1, 10, rb::MAXPTS}) {
    Drawer d;
    Flags f{};
    Seeds s{1, 2};
    rb::DRAWEX(d.con, s.s1, s.s2, npts, npts, f);
    EXPECT_EQ(flagged(f, npts, true).size(), static_cast<std::size_t>(npts));
    EXPECT_EQ(s, (Seeds{1, 2})) << "NPTS " << npts;
  }
}

TEST(DRAW, DrawinStartsFromNoLocation) {
  Drawer d;
  Flags f;
  f.fill(true);
  Seeds s{1, 2};
  rb::DRAWIN(d.con, s.s1, s.s2, 10, 3, f);
  EXPECT_EQ(flagged(f, 10, true), (std::set<int>{1, 8, 9}));
  EXPECT_TRUE(f[10]);
}

// Over many draws each location is picked with frequency picks / NPTS; an index rule off
// by one leaves location 1 or NPTS out (or runs past it) and fails this at once.
TEST(DRAW, EveryLocationIsPickedEquallyOften) {
  struct Case {
    bool include;
    int npts, samsiz, draws;
  };
  const Case cases[] = {
      {true, 10, 1, 100000},     {true, 10, 5, 20000}, {false, 10, 9, 100000},
      {false, 7, 4, 30000},      {true, 2, 1, 20000},  {true, 500, 1, 250000},
      {false, 500, 499, 250000},
  };
  for (const Case& c : cases) {
    Drawer d;
    Flags f;
    fillPattern(f);
    Seeds s{1, 2};
    std::vector<long> count(static_cast<std::size_t>(c.npts), 0);
    for (int k = 0; k < c.draws; ++k) {
      if (c.include)
        rb::DRAWIN(d.con, s.s1, s.s2, c.npts, c.samsiz, f);
      else
        rb::DRAWEX(d.con, s.s1, s.s2, c.npts, c.samsiz, f);
      long in = 0;
      for (int i = 0; i < c.npts; ++i) {
        in += f[static_cast<std::size_t>(i)];
        if (f[static_cast<std::size_t>(i)] == c.include) ++count[static_cast<std::size_t>(i)];
      }
      ASSERT_EQ(in, c.samsiz);
    }
    expectPatternBeyond(f, c.npts);
    const int picks = c.include ? c.samsiz : c.npts - c.samsiz;
    const double expected = static_cast<double>(c.draws) * picks / c.npts;
    for (int i = 0; i < c.npts; ++i) {
      const double n = static_cast<double>(count[static_cast<std::size_t>(i)]);
      EXPECT_GT(n, 0.75 * expected) << "location " << i + 1 << " of " << c.npts;
      EXPECT_LT(n, 1.25 * expected) << "location " << i + 1 << " of " << c.npts;
    }
  }
}

// The first SEED1 (SEED2 fixed) from which the first `run` indices of NPTS are all the
// same and, when `thenOther`, the next one differs.
Seeds findRun(int npts, int run, bool thenOther) {
  for (int v = 0; v < 32768; ++v) {
    for (int v2 = 0; v2 < 64; ++v2) {
      const Seeds start{static_cast<std::int16_t>(v), static_cast<std::int16_t>(v2)};
      Seeds s = start;
      const int first = nextIndex(s, npts);
      int k = 1;
      while (k < run && nextIndex(s, npts) == first) ++k;
      if (k < run) continue;
      if (thenOther && nextIndex(s, npts) == first) continue;
      return start;
    }
  }
  ADD_FAILURE() << "no such seeds";
  return {0, 0};
}

TEST(DRAW, RejectionsUpToTheLimitAreAllowed) {
  // Two locations, both included: the second pick may be rejected NPTS * NPTS = 4 times.
  const Seeds start = findRun(2, 5, true);
  Drawer d;
  Flags f{};
  Seeds s = start;
  rb::DRAWIN(d.con, s.s1, s.s2, 2, 2, f);
  EXPECT_TRUE(f[0] && f[1]);
  EXPECT_EQ(s, advance(start, 6));
  EXPECT_EQ(d.out.str(), "");
}

TEST(DRAW, ExcessLoopingEndsTheRun) {
  struct Case {
    bool include;
    int npts, samsiz;
    int run;  // equal indices in a row that exceed the limit on the second pick
  };
  // DRAWIN of two out of two; DRAWEX keeping one out of three.
  const Case cases[] = {{true, 2, 2, 1 + 4 + 1}, {false, 3, 1, 1 + 9 + 1}};
  for (const Case& c : cases) {
    const Seeds start = findRun(c.npts, c.run, false);
    Drawer d;
    Flags f{};
    Seeds s = start;
    try {
      if (c.include)
        rb::DRAWIN(d.con, s.s1, s.s2, c.npts, c.samsiz, f);
      else
        rb::DRAWEX(d.con, s.s1, s.s2, c.npts, c.samsiz, f);
      ADD_FAILURE() << "the draw returned";
    } catch (const rb::Termination& t) {
      EXPECT_EQ(t.kind, rb::Termination::Kind::Abnormal);
    }
    const std::string out = d.out.str();
    EXPECT_EQ(out.substr(0, 36), "EXCESS LOOPING WHILE DRAWING SAMPLE\n") << out;
    EXPECT_NE(out.find("ABNORMAL TERMINATION."), std::string::npos) << out;
    // The run ends at the first attempt past the limit, not one later.
    EXPECT_EQ(s, advance(start, c.run));
  }
}

}  // namespace
