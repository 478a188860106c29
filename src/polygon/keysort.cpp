#include "polygon/keysort.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace rb {

// The keys are spread over buckets of equal width between the least key and the second
// largest (so that a single outlying largest key, such as the polygon's centroid marker,
// does not squeeze the rest into a few buckets). The bucket index never decreases as the
// key grows, so one insertion pass over the buckets in order sorts the whole, each key
// moving only within its bucket. Keys piled into few buckets would make that pass
// quadratic; past a bound on the moves std::sort finishes instead.
// Four buckets per key: mostly one key or none in each, so that the insertion seldom
// moves anything and its test is foreseeable.
constexpr int kBucketsPerKey = 4;

bool sortKeys(const double* key, int n, KeyRow* out) {
  double lo = key[0], hi = key[0], hi2 = -std::numeric_limits<double>::infinity();
  for (int i = 0; i < n; ++i) {
    const double k = key[i];
    if (k != k) return false;
    if (k < lo) lo = k;
    if (i == 0) continue;
    if (k > hi) {
      hi2 = hi;
      hi = k;
    } else if (k > hi2) {
      hi2 = k;
    }
  }
  if (!(hi2 > lo)) return false;  // all keys but the largest are equal
  const double scale = n / (hi2 - lo);
  if (!std::isfinite(scale)) return false;

  std::array<std::uint16_t, kKeySortCap> bucket;
  std::array<int, kKeySortCap + 1> fill{};
  const double top = n;
  for (int i = 0; i < n; ++i) {
    const double t = (key[i] - lo) * scale;  // >= 0; may be +inf for the largest key
    const int b = t < top ? static_cast<int>(t) : n - 1;
    bucket[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(b);
    ++fill[static_cast<std::size_t>(b) + 1];
  }
  for (int b = 0; b < n; ++b)
    fill[static_cast<std::size_t>(b) + 1] += fill[static_cast<std::size_t>(b)];
  for (int i = 0; i < n; ++i) out[fill[bucket[static_cast<std::size_t>(i)]]++] = {key[i], i};

  const long long maxMoves = 8LL * n;
  long long moves = 0;
  for (int p = 1; p < n; ++p) {
    const KeyRow t = out[p];
    int q = p;
    for (; q > 0 && t.key < out[q - 1].key; --q) out[q] = out[q - 1];
    out[q] = t;
    moves += p - q;
    if (moves > maxMoves) {
      std::sort(out, out + n, [](const KeyRow& a, const KeyRow& b) { return a.key < b.key; });
      break;
    }
  }
  for (int i = 1; i < n; ++i)
    if (!(out[i - 1].key < out[i].key)) return false;
  return true;
}

}  // namespace rb
