// A quick sort of distinct keys with their row numbers, for the row sort and the polygon's
// angular order. It only ever answers for keys that are all different: with equal keys the
// order of the rows depends on how a sort treats ties, which only the quicksort itself
// can say.
#pragma once

namespace rb {

// Bounds: below kKeySortMin keys the quicksort is as quick; the buffers of the callers
// hold kKeySortCap keys (the polygon never sorts more than MAXPTS rows).
inline constexpr int kKeySortMin = 12;
inline constexpr int kKeySortCap = 512;

struct KeyRow {
  double key;
  int row;  // 0-based position the key came from
};

// key[0..n-1] with their positions into out[0..n-1], in strictly ascending order of key;
// false (out then undefined) when two keys are equal or a key is NaN. 2 <= n <= kKeySortCap.
bool sortKeys(const double* key, int n, KeyRow* out);
// The same for keys known to lie mostly from lo to hi (lo < hi): the buckets are spread
// over that range without a look at the keys first.
bool sortKeysIn(const double* key, int n, KeyRow* out, double lo, double hi);

}  // namespace rb
