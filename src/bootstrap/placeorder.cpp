// A radix sort of the norths' bits, then the few runs of equal norths by east: a set of
// 100 000 fixes is ordered in a few passes over it, where a comparison sort spends most of
// its time on comparisons it cannot foresee.
#include "bootstrap/placeorder.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace rb {

namespace {

// A double's bits made an unsigned number in the double's order: negative values' bits
// turned over, positive values' sign bit set. Adding +0 first makes -0 the image of +0.
std::uint64_t image(double v) {
  const auto u = std::bit_cast<std::uint64_t>(v + 0.0);
  return (u >> 63) != 0 ? ~u : u | (std::uint64_t{1} << 63);
}

struct Rec {
  std::uint64_t key;
  int i;
};

constexpr int kDigitBits = 11;
constexpr int kDigits = (64 + kDigitBits - 1) / kDigitBits;
constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;

std::size_t digit(std::uint64_t key, int d) {
  return static_cast<std::size_t>(key >> (kDigitBits * d)) & (kBuckets - 1);
}

}  // namespace

void orderByPlace(const double* XY, int n, int* order) {
  if (n <= 0) return;
  const auto m = static_cast<std::size_t>(n);
  auto a = std::make_unique_for_overwrite<Rec[]>(m);
  auto b = std::make_unique_for_overwrite<Rec[]>(m);
  std::vector<std::array<std::size_t, kBuckets>> count(kDigits);
  for (std::size_t i = 0; i < m; ++i) {
    a[i] = Rec{image(XY[2 * i]), static_cast<int>(i)};
    for (int d = 0; d < kDigits; ++d) ++count[static_cast<std::size_t>(d)][digit(a[i].key, d)];
  }
  // Least significant digit first, each pass stable: records of equal norths stay in the
  // order of their numbers. A digit all the norths share moves nothing and is skipped.
  Rec* from = a.get();
  Rec* to = b.get();
  for (int d = 0; d < kDigits; ++d) {
    auto& c = count[static_cast<std::size_t>(d)];
    if (c[digit(from[0].key, d)] == m) continue;
    std::size_t at = 0;
    for (std::size_t& k : c) at += std::exchange(k, at);
    for (std::size_t i = 0; i < m; ++i) to[c[digit(from[i].key, d)]++] = from[i];
    std::swap(from, to);
  }
  // Equal norths by east, equal places by number.
  const auto east = [XY](const Rec& r) { return image(XY[2 * static_cast<std::size_t>(r.i) + 1]); };
  for (std::size_t s = 0; s < m;) {
    std::size_t e = s + 1;
    while (e < m && from[e].key == from[s].key) ++e;
    if (e - s > 1) {
      std::sort(from + s, from + e, [&east](const Rec& p, const Rec& q) {
        const std::uint64_t ep = east(p), eq = east(q);
        return ep < eq || (ep == eq && p.i < q.i);
      });
    }
    s = e;
  }
  for (std::size_t r = 0; r < m; ++r) order[r] = from[r].i;
}

}  // namespace rb
