// The point sort, the row sort and the plain real sort: order, permutation, what they must
// leave alone, and the exact behaviour at the insertion boundary.
#include "polygon/sorts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "console/term.hpp"
#include "polygon/quicksort.hpp"
#include "polygon/sortchk.hpp"
#include "run/types.hpp"

namespace {

using rb::MatView;

enum class Pattern { Random, Sorted, Reversed, ManyRepeats, AllEqual };
// The length sweeps below run through this list, so a new arrangement must be added here as well
// as to name() and points().
constexpr Pattern kPatterns[] = {Pattern::Random, Pattern::Sorted, Pattern::Reversed,
                                 Pattern::ManyRepeats, Pattern::AllEqual};

const char* name(Pattern p) {
  switch (p) {
    case Pattern::Random:
      return "random";
    case Pattern::Sorted:
      return "sorted";
    case Pattern::Reversed:
      return "reversed";
    case Pattern::ManyRepeats:
      return "many-repeat";
    case Pattern::AllEqual:
      return "all-equal";
  }
  return "";
}

using Pt = std::pair<double, double>;

// n points in the given arrangement; x ties are common so that the y order is exercised.
std::vector<Pt> points(Pattern p, int n, std::mt19937& g) {
  std::vector<Pt> v(n);
  std::uniform_int_distribution<int> coarse(0, 3);
  std::uniform_real_distribution<double> fine(-1e3, 1e3);
  for (int i = 0; i < n; ++i) {
    switch (p) {
      case Pattern::Random:
        // Dividing by 50 and flooring leaves only the 40 whole x values from -20 to 19, so longer
        // sets must repeat x and fall back on y.
        v[i] = {std::floor(fine(g) / 50.0), fine(g)};
        break;
      case Pattern::Sorted:
      case Pattern::Reversed:
        // Index 4 gives (1, 1) and index 5 gives (1, 2), so the points rise strictly with three to
        // each x. Reversed builds the same list and is turned round after the loop.
        v[i] = {static_cast<double>(i / 3), static_cast<double>(i % 3)};
        break;
      case Pattern::ManyRepeats:
        // Only 16 different positions exist, so any set of more than 16 points must contain
        // identical ones.
        v[i] = {static_cast<double>(coarse(g)), static_cast<double>(coarse(g))};
        break;
      case Pattern::AllEqual:
        v[i] = {7.5, -2.25};
        break;
    }
  }
  if (p == Pattern::Reversed) std::reverse(v.begin(), v.end());
  return v;
}

// The streams must stay declared before con, because members are initialised in declaration order
// and con is built from both.
struct ConsoleFixture {
  std::istringstream in;
  std::ostringstream out;
  rb::Console con{in, out, false};
};

TEST(SORTR8, EveryLengthAndArrangementComesOutOrdered) {
  std::mt19937 g(20240501);
  std::vector<double> buf(2 * (rb::LDWORK - 1));
  MatView pts{buf.data(), (rb::LDWORK - 1)};
  for (Pattern p : kPatterns) {
    for (int n = 1; n <= (rb::LDWORK - 1); ++n) {
      SCOPED_TRACE(std::string(name(p)) + " n=" + std::to_string(n));
      // The buffer is refilled for every length, since the previous round left sorted points in
      // rows that now lie past n and must show the marker.
      std::fill(buf.begin(), buf.end(), -777.0);
      std::vector<Pt> v = points(p, n, g);
      for (int i = 1; i <= n; ++i) pts(i, 1) = v[i - 1].first, pts(i, 2) = v[i - 1].second;
      ConsoleFixture c;
      rb::SORTR8(c.con, pts, n);
      std::vector<Pt> got(n);
      for (int i = 1; i <= n; ++i) got[i - 1] = {pts(i, 1), pts(i, 2)};
      // Pairs compare by x and then by y, which is the order SORTR8 has to produce. Equal points
      // are indistinguishable here, so their relative order does not matter.
      std::sort(v.begin(), v.end());
      ASSERT_EQ(got, v);
      for (int i = n + 1; i <= (rb::LDWORK - 1); ++i) {
        ASSERT_EQ(pts(i, 1), -777.0);
        ASSERT_EQ(pts(i, 2), -777.0);
      }
      ASSERT_EQ(c.out.str(), "");
    }
  }
}

TEST(SORTR8, SmallExamples) {
  struct Case {
    std::vector<Pt> in, out;
  };
  const Case cases[] = {
      {{}, {}},
      {{{5, 5}}, {{5, 5}}},
      {{{2, 1}, {1, 9}}, {{1, 9}, {2, 1}}},
      {{{3, 1}, {1, 2}, {3, 1}, {1, 1}}, {{1, 1}, {1, 2}, {3, 1}, {3, 1}}},
      {{{2, 5}, {2, -1}}, {{2, -1}, {2, 5}}},
  };
  for (const Case& k : cases) {
    const int n = static_cast<int>(k.in.size());
    // Four rows are enough for the longest example, and the empty one still calls the sort with n
    // = 0.
    std::vector<double> buf(2 * 4, 0.0);
    MatView pts{buf.data(), 4};
    for (int i = 1; i <= n; ++i) pts(i, 1) = k.in[i - 1].first, pts(i, 2) = k.in[i - 1].second;
    ConsoleFixture c;
    rb::SORTR8(c.con, pts, n);
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(pts(i, 1), k.out[i - 1].first) << "n=" << n << " row " << i;
      EXPECT_EQ(pts(i, 2), k.out[i - 1].second) << "n=" << n << " row " << i;
    }
    EXPECT_EQ(c.out.str(), "");
  }
}

// The check the point sort applies to its result, fed an order the sort never produces.
TEST(SORTR8, OrderCheckDumpsThePointsAndStops) {
  std::vector<double> buf(2 * 5, 0.0);
  MatView pts{buf.data(), 5};
  // Row 4 is out of order too, as 0.5 follows 2.0, but only the first bad pair is to be reported:
  // the output must be one error line and four point lines.
  const double x[] = {1.0, 2.0, 2.0, 0.5};
  const double y[] = {4.0, 3.0, 1.0, 8.0};
  for (int i = 1; i <= 4; ++i) pts(i, 1) = x[i - 1], pts(i, 2) = y[i - 1];
  ConsoleFixture c;
  // checkPointOrder reports a bad order by throwing, so a normal return has to fail the test
  // explicitly.
  try {
    rb::checkPointOrder(c.con, pts, 4);
    FAIL() << "no stop";
  } catch (const rb::Termination& t) {
    EXPECT_EQ(t.kind, rb::Termination::Kind::Stop);
  }
  std::vector<std::string> lines;
  std::istringstream s(c.out.str());
  for (std::string l; std::getline(s, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 5u) << c.out.str();
  // Rows 2 and 3 share x, and y falls: the first pair out of order.
  EXPECT_EQ(lines[0], "ERROR:  SORTR8 DIDN'T PROPERLY ORDER LINES           2 AND           3");
  for (int i = 1; i <= 4; ++i) {
    const std::string& l = lines[i];
    std::string head = "          " + std::to_string(i) + ".  ";
    ASSERT_EQ(l.substr(0, head.size()), head) << l;
    // The coordinates are read back as numbers, so the test fixes their values but not their
    // spacing or digits; the third read must fail, which shows that nothing follows them.
    std::istringstream nums(l.substr(head.size()));
    double a = 0, b = 0;
    ASSERT_TRUE(nums >> a >> b) << l;
    EXPECT_EQ(a, x[i - 1]);
    EXPECT_EQ(b, y[i - 1]);
    std::string rest;
    EXPECT_FALSE(nums >> rest) << l;
  }
}

TEST(SORTR8, OrderCheckAcceptsOrderedPoints) {
  std::vector<double> buf(2 * 4, 0.0);
  MatView pts{buf.data(), 4};
  // Rows 1 and 2 are identical and must pass. From row 2 to row 3 y falls from 1 to -5, which is
  // allowed because x rises.
  const double x[] = {1.0, 1.0, 2.0, 2.0};
  const double y[] = {1.0, 1.0, -5.0, 3.0};
  for (int i = 1; i <= 4; ++i) pts(i, 1) = x[i - 1], pts(i, 2) = y[i - 1];
  ConsoleFixture c;
  EXPECT_NO_THROW(rb::checkPointOrder(c.con, pts, 4));
  EXPECT_EQ(c.out.str(), "");
}

// Rows keyed on column KEY with NCOPY travelling columns: column 1 carries a row tag,
// the other travelling columns are functions of it, the rest of WORK is a fixed pattern.
void checkRowSort(int KEY, int NCOPY) {
  std::mt19937 g(977 + KEY * 10 + NCOPY);
  std::vector<double> buf(rb::LDWORK * rb::NCWORK);
  MatView w{buf.data(), rb::LDWORK};
  // Every fixed value is negative and depends on its row and column, so a stray move shows up: row
  // 2, column 4 holds -4002. The row tags are positive and cannot be mistaken for these.
  auto fixed = [](int i, int c) { return -1000.0 * c - i; };
  for (Pattern p : kPatterns) {
    for (int n = 1; n <= (rb::LDWORK - 1); ++n) {
      SCOPED_TRACE(std::string(name(p)) + " n=" + std::to_string(n) +
                   " KEY=" + std::to_string(KEY) + " NCOPY=" + std::to_string(NCOPY));
      std::vector<Pt> v = points(p, n, g);
      for (int i = 1; i <= rb::LDWORK; ++i)
        for (int c = 1; c <= rb::NCWORK; ++c) w(i, c) = fixed(i, c);
      std::vector<double> keys(n);
      for (int i = 1; i <= n; ++i) {
        // Each y is at most 1000 in size and so adds less than 0.25, while different x values are
        // at least 1 apart. The single key therefore sorts by x first and then by y.
        keys[i - 1] = v[i - 1].first + v[i - 1].second / 4096.0;
        for (int c = 1; c <= NCOPY; ++c) w(i, c) = 10.0 * i + c;
        // The key is written after the tags because it replaces the one in its own column. With
        // KEY 3 and NCOPY 3, row 2 holds 21, 22 and its key.
        w(i, KEY) = keys[i - 1];
      }
      rb::SORTRK(w, n, KEY, NCOPY);
      std::vector<bool> seen(n + 1, false);
      for (int i = 1; i <= n; ++i) {
        if (i > 1) {
          ASSERT_LE(w(i - 1, KEY), w(i, KEY)) << "row " << i;
        }
        const int tagc = KEY == 1 ? 2 : 1;
        // This recovers the row's original number: a 31 in column 1 gives (31 - 1) / 10 = 3.
        const int tag = static_cast<int>(std::lround((w(i, tagc) - tagc) / 10.0));
        ASSERT_GE(tag, 1);
        ASSERT_LE(tag, n);
        // With n rows, tags limited to 1 to n and no tag seen twice, every original row must be
        // present exactly once.
        ASSERT_FALSE(seen[tag]);
        seen[tag] = true;
        ASSERT_EQ(w(i, KEY), keys[tag - 1]);
        for (int c = 1; c <= NCOPY; ++c)
          if (c != KEY) {
            ASSERT_EQ(w(i, c), 10.0 * tag + c) << "column " << c;
          }
        // Columns past NCOPY are checked by position, not by tag, because they must stay put while
        // the rows beside them move.
        for (int c = NCOPY + 1; c <= rb::NCWORK; ++c) ASSERT_EQ(w(i, c), fixed(i, c));
      }
      for (int i = n + 1; i <= rb::LDWORK; ++i)
        for (int c = 1; c <= rb::NCWORK; ++c) ASSERT_EQ(w(i, c), fixed(i, c));
    }
  }
}

TEST(SORTRK, PolygonUseEveryLengthLeavesColumnsBeyondNcopy) {
  checkRowSort(3, 3);
}
TEST(SORTRK, OtherKeysAndWidths) {
  checkRowSort(2, 2);
  // Here the travelling columns reach past the key, so columns 3 to 5 must follow their row
  // although the sort never compares them.
  checkRowSort(2, 5);
}

TEST(SORTRK, RowOperationsCopyOnlyNcopyValues) {
  std::vector<double> buf(4 * rb::NCWORK);
  MatView w{buf.data(), 4};
  for (int i = 1; i <= 4; ++i)
    for (int c = 1; c <= 5; ++c) w(i, c) = 10 * i + c;
  // Row 3 is copied over row 1 for two columns only, so column 3 keeps its 13.
  rb::ROWCPY(w, 1, 3, 2);
  EXPECT_EQ(w(1, 1), 31);
  EXPECT_EQ(w(1, 2), 32);
  EXPECT_EQ(w(1, 3), 13);
  double b[5] = {0, 0, 0, 0, 0};
  rb::ROWGET(b, w, 4, 3);
  EXPECT_EQ(b[0], 41);
  EXPECT_EQ(b[2], 43);
  EXPECT_EQ(b[3], 0);
  // The fourth value is set as well, so copying one too many would turn the 24 in row 2, column 4
  // into -4.
  b[0] = -1, b[1] = -2, b[2] = -3, b[3] = -4;
  rb::ROWPUT(w, b, 2, 3);
  EXPECT_EQ(w(2, 1), -1);
  EXPECT_EQ(w(2, 3), -3);
  EXPECT_EQ(w(2, 4), 24);
}

// All keys equal: the first split leaves the rows after the middle reversed pairwise. With
// 23 rows the pending segment is rows 13 to 23, 11 rows, finished by insertion, which keeps
// equal rows where they are. With 25 rows it is rows 14 to 25, 12 rows, partitioned again:
// its scan exchanges rows 15..19 with 24..20 and the two halves are then finished by
// insertion.
TEST(SORTRK, InsertionBoundaryBetweenElevenAndTwelveRows) {
  struct Case {
    int n;
    int from;
    std::vector<int> tags;  // column-1 tags of rows from..n after the sort
  };
  // With 23 rows the first split swaps around row 12, so row 13 holds tag 11 and row 22 holds tag
  // 2, and insertion keeps that. With 25 rows, rows 15 to 24 hold 11 down to 2 after the first
  // split, and the second partition turns them back to 2 up to 11.
  const Case cases[] = {
      {23, 12, {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 23}},
      {25, 14, {12, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 25}},
  };
  for (const Case& k : cases) {
    std::vector<double> buf(rb::LDWORK * rb::NCWORK, 0.0);
    MatView w{buf.data(), rb::LDWORK};
    // The keys are all 1.5, so the tags in column 1 are the only trace of which exchanges took
    // place.
    for (int i = 1; i <= k.n; ++i) w(i, 1) = i, w(i, 2) = 1.5;
    rb::SORTRK(w, k.n, 2, 2);
    std::vector<int> got;
    for (int i = k.from; i <= k.n; ++i) got.push_back(static_cast<int>(w(i, 1)));
    EXPECT_EQ(got, k.tags) << "n=" << k.n;
  }
}

// A sequence that checks every position the sort touches; the insertion has no lower bound
// test, so a stray insertion of the leading segment would read record 0.
struct CheckedSeq {
  using Rec = double;
  // The vector belongs to the caller and is sorted in place, so the tests can inspect it
  // afterwards; it must hold at least n values.
  std::vector<double>* v;
  int n;
  // Once set, this is never cleared, so a single stray access anywhere in the sort is still
  // visible at the end.
  bool bad = false;
  // Positions count from 1. A bad one is recorded and answered with a dummy variable, so the sort
  // can carry on without touching memory outside the vector.
  double& at(int i) {
    if (i < 1 || i > n) {
      bad = true;
      static double dummy;
      return dummy;
    }
    return (*v)[i - 1];
  }
  void get(double& t, int i) { t = at(i); }
  void put(int i, double t) { at(i) = t; }
  void copy(int i, int j) { at(i) = at(j); }
  // Both comparisons are strict, so a record equal to t neither precedes nor follows it.
  bool precedes(int i, double t) { return at(i) < t; }
  bool follows(int i, double t) { return t < at(i); }
};

TEST(SingletonSort, StaysInsideTheRecordsForAllSmallPermutations) {
  for (int n = 1; n <= 8; ++n) {
    std::vector<double> p(n);
    // For n = 8 this gives 0, 1, 1, 3, 4, 4, 6, 7, which has 10080 distinct orders.
    for (int i = 0; i < n; ++i) p[i] = i % 3 == 2 ? i - 1 : i;  // some ties
    // next_permutation reaches every arrangement only when it starts from ascending order.
    std::sort(p.begin(), p.end());
    do {
      // The sort works on a copy, because changing p would upset the enumeration.
      std::vector<double> v = p;
      CheckedSeq s{&v, n};
      rb::singletonSort(s, n);
      ASSERT_FALSE(s.bad) << "n=" << n;
      ASSERT_TRUE(std::is_sorted(v.begin(), v.end())) << "n=" << n;
    } while (std::next_permutation(p.begin(), p.end()));
  }
}

TEST(SingletonSort, StaysInsideTheRecordsAroundTheBoundary) {
  std::mt19937 g(55);
  for (int n = 9; n <= 64; ++n) {
    for (int rep = 0; rep < 200; ++rep) {
      std::vector<double> v(n);
      // Odd rounds draw from only five values, which forces ties at these lengths; even rounds
      // draw from 1001 values, so ties are rarer.
      std::uniform_int_distribution<int> d(0, rep % 2 ? 4 : 1000);
      for (double& x : v) x = d(g);
      CheckedSeq s{&v, n};
      rb::singletonSort(s, n);
      ASSERT_FALSE(s.bad) << "n=" << n;
      ASSERT_TRUE(std::is_sorted(v.begin(), v.end())) << "n=" << n;
    }
  }
}

TEST(SortReals, EveryLengthAndArrangement) {
  std::mt19937 g(8080);
  for (Pattern p : kPatterns) {
    for (int n = 1; n <= (rb::LDWORK - 1); ++n) {
      std::vector<Pt> pts = points(p, n, g);
      // The guard is larger than any generated value, so a sort that ran one place too far would
      // tend to leave it where it is; the loop below checks only that its value is unchanged.
      std::vector<double> v(n + 1, 1e300);  // one guard value past the end
      for (int i = 0; i < n; ++i) v[i] = pts[i].first * 4096.0 + pts[i].second;
      std::vector<double> want(v.begin(), v.begin() + n);
      std::sort(want.begin(), want.end());
      rb::sortReals(v.data(), n);
      ASSERT_EQ(std::vector<double>(v.begin(), v.begin() + n), want) << name(p) << " n=" << n;
      ASSERT_EQ(v[n], 1e300);
    }
  }
}

}  // namespace
