// Error-free transformations of doubles and the exact sign of an orientation, for the
// monotone-chain hull (chain.cpp).
//
// Each transformation returns the rounded result and the rounding error as a second double,
// the two summing exactly to the true result. They rely on every operation being rounded
// on its own to nearest, as written: no fused multiply-add (the build passes
// -ffp-contract=off), no reassociation, no extended precision (SSE2 doubles). Products are
// split by Veltkamp's method and multiplied out by Dekker's, since a fused multiply-add,
// which would give the error in one step, is not to be used at all: on a machine without
// one, or under another compiler, the bits would change. Exactness holds while nothing
// overflows (|a| below 2^996 for a split) and no partial product falls below the normal
// range (about 2^-969 for a product's error term); outside that the error is at most a few
// units of 2^-1074 per operation.
#pragma once

#include <initializer_list>

namespace rb::exact {

struct Two {
  double hi;  // the rounded result
  double lo;  // its rounding error: hi + lo is the true result
};

// Knuth's two-sum: no condition on the order of magnitudes.
inline Two twoSum(double a, double b) {
  const double s = a + b;
  const double bv = s - a;
  const double av = s - bv;
  return {s, (a - av) + (b - bv)};
}

inline Two twoDiff(double a, double b) {
  const double s = a - b;
  const double bv = a - s;
  const double av = s + bv;
  return {s, (a - av) + (bv - b)};
}

// Veltkamp's split: hi holds the upper 26 bits of a, lo the rest with its sign, so that
// products of halves are exact.
inline Two split(double a) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double c = kSplitter * a;
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// Dekker's product of two values already split (as and bs their halves).
inline Two twoProduct(double a, Two as, double b, Two bs) {
  const double p = a * b;
  const double err = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
  return {p, err};
}

inline Two twoProduct(double a, double b) {
  return twoProduct(a, split(a), b, split(b));
}

// An expansion: nonoverlapping components in rising magnitude, zeros left out, whose sum
// is the value held, exactly (Shewchuk's grow-expansion with zero elimination). For the
// rare sums that must be exact; each addition walks every component. Cap: the most
// components it can need: no more than the doubles added, and never more than 2098 (each
// component takes its own stretch of the exponent range, from 2^-1074 to 2^1023).
template <int Cap>
class Expansion {
 public:
  void add(double b) {
    double q = b;
    int k = 0;
    for (int i = 0; i < n_; ++i) {
      const Two s = twoSum(q, e_[i]);
      q = s.hi;
      if (s.lo != 0.0) e_[k++] = s.lo;
    }
    // Only an infinity or a NaN (whose sums are no expansion) could need more.
    if (q != 0.0) e_[k < Cap ? k++ : Cap - 1] = q;
    n_ = k;
  }

  // The product of two values held as hi + lo each, added (or subtracted): every nonzero
  // partial product, exactly.
  void addProduct(Two a, Two b, bool subtract) {
    for (const double x : {a.hi, a.lo}) {
      if (x == 0.0) continue;
      for (const double y : {b.hi, b.lo}) {
        if (y == 0.0) continue;
        const Two p = twoProduct(x, y);
        add(subtract ? -p.lo : p.lo);
        add(subtract ? -p.hi : p.hi);
      }
    }
  }

  // -1, 0 or 1: the largest component outweighs all the others together.
  int sign() const {
    if (n_ == 0) return 0;
    const double top = e_[n_ - 1];
    return top > 0.0 ? 1 : top < 0.0 ? -1 : 0;
  }

  // The components summed from the smallest up: within one unit in the last place of the
  // value held (all those below a component add up to less than its lowest bit).
  double value() const {
    double s = 0.0;
    for (int i = 0; i < n_; ++i) s += e_[i];
    return s;
  }

 private:
  double e_[Cap];  // components 0..n_-1 only are ever read
  int n_ = 0;
};

// The exact sign (-1, 0, 1) of (bx - ax)(cy - ay) - (by - ay)(cx - ax): positive when a, b, c
// turn counterclockwise. Taken in exact arithmetic on expansions, for the rare calls whose
// rounded value lies within the error bound (see chain.cpp).
int orientationSign(double ax, double ay, double bx, double by, double cx, double cy);

}  // namespace rb::exact
