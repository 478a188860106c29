#include "polygon/keysort.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace rb {

// The keys are spread over buckets of equal width between the least key and the second
// largest (so that a single outlying largest key, such as the polygon's centroid marker,
// does not squeeze the rest into a few buckets). The bucket index never decreases as the
// key grows, so one insertion pass over the buckets in order sorts the whole, each key
// moving only within its bucket. Keys piled into few buckets would make that pass
// quadratic; past a bound on the moves std::sort finishes instead.
constexpr int kBucketsPerKey = 4;

namespace {

// The bucket sort proper, the buckets spread from lo to hi; keys outside that range go to
// the first or the last bucket, a NaN to either (no comparison with one holds, so the
// insertion pass finds it).
bool bucketSort(const double* key, int n, KeyRow* out, double lo, double hi) {
  // Buckets for m = kBucketsPerKey * n keys' worth of range: mostly one key or none in
  // each, so that the insertion seldom moves anything and its test is foreseeable.
  const int m = kBucketsPerKey * n;
  const double scale = m / (hi - lo);
  if (!std::isfinite(scale)) return false;

  std::array<std::uint16_t, kKeySortCap> bucket;
  // Counts in fill[1..m], then summed in place into the first slot of each bucket. The
  // sums are at most n, so four of them share a 64-bit word without carrying into one
  // another, and a word is summed in two shifts and adds.
  alignas(8) std::array<std::uint16_t, kBucketsPerKey * kKeySortCap + 4> fill;
  const int words = (m + 4) / 4;
  std::fill_n(fill.begin(), 4 * words, std::uint16_t{0});
  const double top = m;
  for (int i = 0; i < n; ++i) {
    const double t = (key[i] - lo) * scale;  // may be +inf for the largest key
    const int b = t > 0.0 ? (t < top ? static_cast<int>(t) : m - 1) : 0;
    bucket[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(b);
    ++fill[static_cast<std::size_t>(b) + 1];
  }
  if constexpr (std::endian::native == std::endian::little) {
    // Only the carry runs from word to word, one addition a word; each word's own sums
    // and the carry's spread over its four counts stay off that chain.
    std::uint64_t carry = 0;
    for (int w = 0; w < words; ++w) {
      std::uint64_t v;
      std::memcpy(&v, fill.data() + 4 * w, sizeof v);
      v += v << 16;
      v += v << 32;
      const std::uint64_t out = v + carry * 0x0001000100010001u;
      std::memcpy(fill.data() + 4 * w, &out, sizeof out);
      carry += v >> 48;
    }
  } else {
    for (int b = 0; b < m; ++b)
      fill[static_cast<std::size_t>(b) + 1] = static_cast<std::uint16_t>(
          fill[static_cast<std::size_t>(b) + 1] + fill[static_cast<std::size_t>(b)]);
  }
  for (int i = 0; i < n; ++i) out[fill[bucket[static_cast<std::size_t>(i)]]++] = {key[i], i};

  // Each key stops behind the first that is not greater; were that one equal, the keys
  // are not all different.
  const long long maxMoves = 8LL * n;
  long long moves = 0;
  // The largest key so far, kept at hand: a key that follows it stays where it is, and
  // the test needs nothing back from memory that was written just before.
  double largest = out[0].key;
  for (int p = 1; p < n; ++p) {
    const KeyRow t = out[p];
    if (!(t.key < largest)) {
      if (!(largest < t.key)) return false;
      largest = t.key;
      continue;
    }
    int q = p;
    for (; q > 0 && t.key < out[q - 1].key; --q) out[q] = out[q - 1];
    out[q] = t;
    if (q > 0 && !(out[q - 1].key < t.key)) return false;
    moves += p - q;
    if (moves > maxMoves) {
      for (int i = 0; i < n; ++i)
        if (std::isnan(key[i])) return false;
      std::sort(out, out + n, [](const KeyRow& a, const KeyRow& b) { return a.key < b.key; });
      for (int i = 1; i < n; ++i)
        if (!(out[i - 1].key < out[i].key)) return false;
      return true;
    }
  }
  return true;
}

}  // namespace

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
  return bucketSort(key, n, out, lo, hi2);
}

bool sortKeysIn(const double* key, int n, KeyRow* out, double lo, double hi) {
  return bucketSort(key, n, out, lo, hi);
}

}  // namespace rb
