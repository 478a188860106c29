// Singleton's non-recursive quicksort (CACM Algorithm 347), written once for every record
// kind the program sorts: points, rows of the polygon work array, and plain reals.
//
// The sort sees the records A(1) .. A(n) only through a sequence adaptor `Seq`:
//
//   struct Seq {
//     using Rec = ...;                        // a record buffer (pivot and exchange)
//     void get(Rec& t, int i);                // t = A(i)
//     void put(int i, const Rec& t);          // A(i) = t
//     void copy(int i, int j);                // A(i) = A(j)
//     bool precedes(int i, const Rec& t);     // A(i) comes strictly before t
//     bool follows(int i, const Rec& t);      // t comes strictly before A(i)
//   };
//
// Positions count from 1. For a plain array of doubles use `RealSeq` below, or simply
// `sortReals(a, n)`:
//
//   double v[] = {3.0, 1.0, 2.0};
//   rb::RealSeq s{v};
//   rb::singletonSort(s, 3);   // v is now 1, 2, 3
//
// The pivot is the median of the first, middle and last record; the larger part of each
// split is deferred on a stack of 16 entries (enough for 131071 records, and the stack is
// deliberately not checked); segments of 11 records or fewer are finished by straight
// insertion, except the segment that begins at record 1, which is partitioned down to
// single records. That leading segment is what lets the insertion run without a lower
// bound test: every other segment has a record before it that no record of the segment
// precedes, so the shift always stops there. The sort is not stable.
#pragma once

namespace rb {

template <class Seq>
void singletonSort(Seq& a, int n) {
  using Rec = typename Seq::Rec;
  int il[16];
  int iu[16];
  Rec t{};
  Rec tt{};
  int m = 1;  // stack entries plus one
  int i = 1;
  int j = n;
  for (;;) {
    if (j - i >= 11 || (i == 1 && i < j)) {
      // Median of three: afterwards A(I) <= T <= A(J), so both scans stop inside.
      int k = i;
      const int ij = (i + j) / 2;
      a.get(t, ij);
      if (a.follows(i, t)) {
        a.copy(ij, i);
        a.put(i, t);
        a.get(t, ij);
      }
      int l = j;
      if (a.precedes(j, t)) {
        a.copy(ij, j);
        a.put(j, t);
        a.get(t, ij);
        if (a.follows(i, t)) {
          a.copy(ij, i);
          a.put(i, t);
          a.get(t, ij);
        }
      }
      for (;;) {
        do --l;
        while (a.follows(l, t));
        a.get(tt, l);
        do ++k;
        while (a.precedes(k, t));
        if (k > l) break;
        a.copy(l, k);
        a.put(k, tt);
      }
      if (l - i <= j - k) {
        il[m - 1] = k;
        iu[m - 1] = j;
        j = l;
      } else {
        il[m - 1] = i;
        iu[m - 1] = l;
        i = k;
      }
      ++m;
      continue;
    }
    if (i != 1) {
      for (int p = i; p < j; ++p) {
        a.get(t, p + 1);
        if (a.follows(p, t)) {
          int q = p;
          do {
            a.copy(q + 1, q);
            --q;
          } while (a.follows(q, t));
          a.put(q + 1, t);
        }
      }
    }
    --m;
    if (m == 0) return;
    i = il[m - 1];
    j = iu[m - 1];
  }
}

// Ascending doubles in a plain array; a[0] is record 1.
struct RealSeq {
  using Rec = double;
  double* a;
  void get(double& t, int i) const { t = a[i - 1]; }
  void put(int i, double t) const { a[i - 1] = t; }
  void copy(int i, int j) const { a[i - 1] = a[j - 1]; }
  bool precedes(int i, double t) const { return a[i - 1] < t; }
  bool follows(int i, double t) const { return t < a[i - 1]; }
};

// a[0] .. a[n-1] in ascending order, by the sort above.
void sortReals(double* a, int n);

}  // namespace rb
