#include "polygon/sorts.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "console/console.hpp"
#include "console/term.hpp"
#include "polygon/keysort.hpp"
#include "polygon/quicksort.hpp"
#include "polygon/sortchk.hpp"

namespace rb {

namespace {

// Rows of PTS as (x, y) records: x column 1, y column 2.
struct PointSeq {
  struct Rec {
    double x;
    double y;
  };
  double* x;
  double* y;
  void get(Rec& t, int i) const { t = {x[i - 1], y[i - 1]}; }
  void put(int i, const Rec& t) const {
    x[i - 1] = t.x;
    y[i - 1] = t.y;
  }
  void copy(int i, int j) const {
    x[i - 1] = x[j - 1];
    y[i - 1] = y[j - 1];
  }
  bool precedes(int i, const Rec& t) const {
    return x[i - 1] < t.x || (x[i - 1] == t.x && y[i - 1] < t.y);
  }
  bool follows(int i, const Rec& t) const {
    return t.x < x[i - 1] || (t.x == x[i - 1] && t.y < y[i - 1]);
  }
};

// Rows of WORK keyed on one column, NC leading columns travelling with each row. NC is a
// template argument so that the row moves unroll; the buffers are a full row of WORK.
template <int NC>
struct RowSeq {
  using Rec = std::array<double, NCWORK>;
  MatView w;
  const double* key;
  int kc;  // key column, 1-based
  void get(Rec& t, int i) const { ROWGET(t.data(), w, i, NC); }
  void put(int i, const Rec& t) const { ROWPUT(w, t.data(), i, NC); }
  void copy(int i, int j) const { ROWCPY(w, i, j, NC); }
  bool precedes(int i, const Rec& t) const { return key[i - 1] < t[kc - 1]; }
  bool follows(int i, const Rec& t) const { return t[kc - 1] < key[i - 1]; }
};

template <int NC>
void sortRows(MatView WORK, int NROW, int KEY) {
  RowSeq<NC> s{WORK, WORK.col(KEY), KEY};
  singletonSort(s, NROW);
}

// Two points are identical when every bit agrees; +0 and -0 compare equal but are not.
bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Every neighbouring pair strictly in order or the very same point: the one arrangement
// any correct sort can leave (it may only exchange identical records).
bool inFinalOrder(const double* x, const double* y, int n) {
  for (int i = 1; i < n; ++i) {
    const bool before = x[i - 1] < x[i] || (x[i - 1] == x[i] && y[i - 1] < y[i]);
    if (!before && !(sameBits(x[i - 1], x[i]) && sameBits(y[i - 1], y[i]))) return false;
  }
  return true;
}

}  // namespace

void ROWCPY(MatView WORK, int I, int J, int NCOPY) {
  for (int c = 1; c <= NCOPY; ++c) WORK(I, c) = WORK(J, c);
}

void ROWGET(double* buf, MatView WORK, int I, int NCOPY) {
  for (int c = 1; c <= NCOPY; ++c) buf[c - 1] = WORK(I, c);
}

void ROWPUT(MatView WORK, const double* buf, int I, int NCOPY) {
  for (int c = 1; c <= NCOPY; ++c) WORK(I, c) = buf[c - 1];
}

void sortRowsExact(MatView WORK, int NROW, int KEY, int NCOPY) {
  switch (NCOPY) {
    case 1:
      sortRows<1>(WORK, NROW, KEY);
      break;
    case 2:
      sortRows<2>(WORK, NROW, KEY);
      break;
    case 3:
      sortRows<3>(WORK, NROW, KEY);
      break;
    case 4:
      sortRows<4>(WORK, NROW, KEY);
      break;
    default:
      sortRows<5>(WORK, NROW, KEY);
      break;
  }
}

void SORTRK(MatView WORK, int NROW, int KEY, int NCOPY) {
  if (NROW < kKeySortMin || NROW > kKeySortCap || KEY < 1 || KEY > NCOPY || NCOPY > NCWORK) {
    sortRowsExact(WORK, NROW, KEY, NCOPY);
    return;
  }
  std::array<KeyRow, kKeySortCap> order;
  if (!sortKeys(WORK.col(KEY), NROW, order.data())) {
    sortRowsExact(WORK, NROW, KEY, NCOPY);
    return;
  }
  std::array<double, kKeySortCap> moved;
  for (int c = 1; c <= NCOPY; ++c) {
    double* col = WORK.col(c);
    if (c == KEY) {
      for (int i = 0; i < NROW; ++i) col[i] = order[static_cast<std::size_t>(i)].key;
      continue;
    }
    for (int i = 0; i < NROW; ++i)
      moved[static_cast<std::size_t>(i)] = col[order[static_cast<std::size_t>(i)].row];
    std::copy_n(moved.begin(), NROW, col);
  }
}

void sortPointsExact(MatView PTS, int NPT) {
  PointSeq s{PTS.col(1), PTS.col(2)};
  singletonSort(s, NPT);
}

void SORTR8(RecordSink& con, MatView PTS, int NPT) {
  // Rows in their final order pass the self-test by that very fact.
  if (inFinalOrder(PTS.col(1), PTS.col(2), NPT)) return;
  sortPointsExact(PTS, NPT);
  checkPointOrder(con, PTS, NPT);
}

void checkPointOrder(RecordSink& con, MatView PTS, int NPT) {
  const double* x = PTS.col(1);
  const double* y = PTS.col(2);
  for (int j = 1; j < NPT; ++j) {
    const bool bad = x[j] < x[j - 1] || (x[j] == x[j - 1] && y[j] < y[j - 1]);
    if (!bad) continue;
    con.free({"ERROR:  SORTR8 DIDN'T PROPERLY ORDER LINES ", j, " AND ", j + 1});
    for (int i = 1; i <= NPT; ++i) con.free({i, ".  ", PTS(i, 1), PTS(i, 2)});
    STOP();
  }
}

}  // namespace rb
