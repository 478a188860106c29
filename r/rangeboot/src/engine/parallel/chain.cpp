#include "parallel/chain.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "parallel/ring.hpp"
#include "random/drawfast.hpp"

namespace rb {

namespace {

// Both seeds run through every 15-bit value in one cycle: after its first step, each is
// the step of a full-period linear congruential generator modulo 2^15 (odd increment,
// multiplier 1 modulo 4). The first seed takes three steps per deviate, which is again
// such a generator; the second takes steps only for deviates whose second byte has its
// top bit set, one per zero byte and one more. So a jump of k deviates is a move along
// the first cycle, and the second seed moves past as many non-zero bytes of its own cycle
// as the first cycle's positions passed over draw on it.
constexpr std::uint32_t kA = 2837u;
constexpr int kCycle = 32768;

struct Tables {
  // First seed: the state at each cycle position, each state's position, and how many of
  // the positions before it draw on the second seed.
  std::vector<std::uint16_t> state1, pos1;
  std::vector<std::int32_t> uses;
  // Second seed: the state at each position, each state's position, how many of the steps
  // before it give a non-zero byte, and the positions of those steps.
  std::vector<std::uint16_t> state2, pos2;
  std::vector<std::int32_t> nonzero;
  std::vector<std::uint16_t> nonzeroAt;
  std::int32_t usesPerCycle = 0, nonzeroPerCycle = 0;
  // What a draw on the second seed that ends at non-zero byte k of its cycle gives, when
  // it starts right after byte k - 1: the deviate's exponent byte (62, less 4 per zero
  // byte between them, less half the leading zero bits of byte k, modulo 256 as the
  // deviate keeps it) and, in bit 8, whether that count of bits is odd.
  std::vector<std::uint16_t> nonzeroDraw;

  Tables()
      : state1(kCycle),
        pos1(kCycle),
        uses(kCycle + 1),
        state2(kCycle),
        pos2(kCycle),
        nonzero(kCycle + 1) {
    std::uint32_t s = 0, u = 0;
    for (int q = 0; q < kCycle; ++q) {
      state1[static_cast<std::size_t>(q)] = static_cast<std::uint16_t>(s);
      pos1[s] = static_cast<std::uint16_t>(q);
      const std::uint32_t t1 = (kA * s + 1u) & 0x7FFFu;
      const std::uint32_t b2 = ((kA * t1 + 1u) & 0xFFFFu) >> 8;
      uses[static_cast<std::size_t>(q) + 1] = uses[static_cast<std::size_t>(q)] + (b2 >> 7);
      std::uint32_t t = s;
      for (int k = 0; k < 3; ++k) fastgen::rbyte(t);
      s = t;

      state2[static_cast<std::size_t>(q)] = static_cast<std::uint16_t>(u);
      pos2[u] = static_cast<std::uint16_t>(q);
      const bool nz = fastgen::rbyte(u) != 0;
      nonzero[static_cast<std::size_t>(q) + 1] = nonzero[static_cast<std::size_t>(q)] + nz;
      if (nz) nonzeroAt.push_back(static_cast<std::uint16_t>(q));
    }
    usesPerCycle = uses[kCycle];
    nonzeroPerCycle = nonzero[kCycle];
    nonzeroDraw.resize(nonzeroAt.size());
    for (std::size_t k = 0; k < nonzeroAt.size(); ++k) {
      const int before = k > 0 ? nonzeroAt[k - 1] : nonzeroAt.back() - kCycle;
      const std::uint32_t zeros = static_cast<std::uint32_t>(nonzeroAt[k] - before - 1);
      std::uint32_t t = state2[nonzeroAt[k]];
      const auto w = static_cast<std::uint32_t>(
          std::countl_zero(static_cast<std::uint8_t>(fastgen::rbyte(t))));
      const std::uint32_t e = 62u - 4u * zeros - w / 2;
      nonzeroDraw[k] = static_cast<std::uint16_t>((e & 0xFFu) | (w & 1u) << 8);
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

void advanceSeeds(std::int16_t& SEED1, std::int16_t& SEED2, long long k) {
  if (k <= 0) return;
  // The deviates up to the first step of each seed are taken one by one: a seed typed by
  // the user may have its top bit set, which only its first step sees. The second seed's
  // first step comes within a few deviates (about every other one draws on it).
  std::uint32_t s1 = static_cast<std::uint16_t>(SEED1), s2 = static_cast<std::uint16_t>(SEED2);
  static_cast<void>(fastgen::urand(s1, s2));
  for (--k; k > 0 && s2 > 0x7FFFu; --k) static_cast<void>(fastgen::urand(s1, s2));
  if (k == 0) {
    SEED1 = static_cast<std::int16_t>(s1);
    SEED2 = static_cast<std::int16_t>(s2);
    return;
  }
  const Tables& t = tables();
  const long long q1 = t.pos1[s1];
  const long long end = q1 + k % kCycle;
  long long used = k / kCycle * t.usesPerCycle;
  if (end <= kCycle) {
    used += t.uses[static_cast<std::size_t>(end)] - t.uses[static_cast<std::size_t>(q1)];
  } else {
    used += t.usesPerCycle - t.uses[static_cast<std::size_t>(q1)] +
            t.uses[static_cast<std::size_t>(end - kCycle)];
  }
  SEED1 = static_cast<std::int16_t>(t.state1[static_cast<std::size_t>(end % kCycle)]);
  if (used > 0) {
    // The used-th non-zero byte from the second seed's position on ends its last draw.
    const long long q2 = t.pos2[s2];
    const long long idx = (t.nonzero[static_cast<std::size_t>(q2)] + used - 1) % t.nonzeroPerCycle;
    const long long after = (t.nonzeroAt[static_cast<std::size_t>(idx)] + 1) % kCycle;
    s2 = t.state2[static_cast<std::size_t>(after)];
  }
  SEED2 = static_cast<std::int16_t>(s2);
}

IndexChain::IndexChain() {
  static_cast<void>(tables());  // built here rather than inside a timed draw
}

void IndexChain::open(std::int16_t SEED1, std::int16_t SEED2, int n, const int* rank) {
  seed1_ = SEED1;
  seed2_ = SEED2;
  n_ = n;
  if (rank_.size() < static_cast<std::size_t>(n)) rank_.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    rank_[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(rank ? rank[i] : i);
}

void IndexChain::fill(long long pos, int count, std::uint16_t* out) const {
  std::int16_t a1 = seed1_, a2 = seed2_;
  advanceSeeds(a1, a2, pos);
  std::uint32_t s1 = static_cast<std::uint16_t>(a1), s2 = static_cast<std::uint16_t>(a2);
  // The deviate times n needs at most 24 + 14 significant bits: exact in double, so the
  // truncation is the draw routines' own.
  const double n = static_cast<double>(n_);
  const Tables& t = tables();
  // The second seed stands right after a non-zero byte of its cycle (as every draw on it
  // leaves it), and both seeds hold 15 bits: only then do the tables follow them.
  auto onCycle = [&t](std::uint32_t u1, std::uint32_t u2) {
    if (u1 > 0x7FFFu || u2 > 0x7FFFu) return false;
    const int q = t.pos2[u2];
    const int last = q > 0 ? q - 1 : kCycle - 1;
    std::uint32_t v = t.state2[static_cast<std::size_t>(last)];
    return fastgen::rbyte(v) != 0;
  };
  int k = 0;
  // Deviate by deviate until then: at the start of the run's stream, from seeds as given.
  for (; k < count && !onCycle(s1, s2); ++k) {
    const int i = static_cast<int>(static_cast<double>(fastgen::urand(s1, s2)) * n);
    out[k] = rank_[static_cast<std::size_t>(i)];
  }
  if (k == count) return;
  // From the tables: the first seed's states one cycle position per deviate, and the
  // second seed's draws one non-zero byte each, taken only where the deviate draws on
  // it. No step waits for the one before, as URAND's do.
  constexpr std::uint32_t A = 2837u;
  constexpr std::uint32_t A2 = (A * A) & 0xFFFFu;
  const auto nnz = static_cast<std::uint32_t>(t.nonzeroPerCycle);
  std::uint32_t q1 = t.pos1[s1];
  std::uint32_t z = static_cast<std::uint32_t>(t.nonzero[t.pos2[s2]]) % nnz;
  const std::uint16_t* state1 = t.state1.data();
  const std::uint16_t* draw2 = t.nonzeroDraw.data();
  const std::uint16_t* rank = rank_.data();
  for (; k < count; ++k) {
    const std::uint32_t s = state1[q1];
    q1 = (q1 + 1) & 0x7FFFu;
    const std::uint32_t t1 = (A * s + 1u) & 0xFFFFu;
    const std::uint32_t t2 = (A * (t1 & 0x7FFFu) + 1u) & 0xFFFFu;
    const std::uint32_t t3 = (A * ((A2 * s + A + 1u) & 0x7FFFu) + 1u) & 0xFFFFu;
    const std::uint32_t b1 = t1 >> 8, b2 = t2 >> 8, b0 = t3 >> 8;
    const std::uint32_t drawn = b2 >> 7;
    const std::uint32_t use = 0u - drawn;  // all ones when the second seed is drawn on
    const std::uint32_t d = draw2[z];
    z += drawn;
    z = z == nnz ? 0u : z;
    const std::uint32_t b3 = (d & 0xFFu & use) | (63u & ~use);
    const std::uint32_t b2f = b2 & ~(use & (0u - (d >> 8)) & 0x80u);
    const float u = std::bit_cast<float>(b3 << 24 | b2f << 16 | b1 << 8 | b0);
    const int i = static_cast<int>(static_cast<double>(u) * n);
    out[k] = rank[static_cast<std::size_t>(i)];
  }
}

void IndexChain::seedsAfter(long long pos, std::int16_t& SEED1, std::int16_t& SEED2) const {
  SEED1 = seed1_;
  SEED2 = seed2_;
  advanceSeeds(SEED1, SEED2, pos);
}

void ChainCursor::refill() {
  if (ring != nullptr) {
    const long long b = pos / BlockRing::kBlock;
    at = ring->block(b) + (pos - b * BlockRing::kBlock);
    end = at + (BlockRing::kBlock - (pos - b * BlockRing::kBlock));
    return;
  }
  chain->fill(pos, IndexChain::kBlock, buf.data());
  at = buf.data();
  end = at + IndexChain::kBlock;
}

double expectedDeviates(int n, int picks) {
  // The i-th pick takes n / (n - i) attempts on average, i of the n locations being taken.
  double e = 0.0;
  for (int i = 0; i < picks && i < n; ++i) e += static_cast<double>(n) / (n - i);
  return e;
}

namespace {

// The picks marked in words w[0..W-1] held by the caller: at middle sizes a candidate is
// a duplicate about as often as not, so the loop has no branch on it. The candidates are
// taken a block's stretch at a time, the cursor brought up to date after each stretch.
template <class Words>
bool pick(ChainCursor& c, long long limit, int picks, Words& w) {
  long long rejected = 0;
  int k = 0;
  while (k < picks) {
    if (c.at == c.end) c.refill();
    const std::uint16_t* p = c.at;
    const std::uint16_t* const stop = c.end;
    bool runaway = false;
    for (; p != stop && k < picks; ++p) {
      const unsigned r = *p;
      const std::uint64_t bit = std::uint64_t{1} << (r % 64);
      const std::uint64_t had = w[r / 64] & bit;
      w[r / 64] |= bit;
      const long long fresh = had == 0 ? 1 : 0;
      k += static_cast<int>(fresh);
      rejected = (rejected + 1) & (fresh - 1);  // back to 0 at a pick
      if (rejected > limit) [[unlikely]] {
        runaway = true;
        ++p;  // the cursor stands after the deviate that went over the limit
        break;
      }
    }
    c.pos += p - c.at;
    c.at = p;
    if (runaway) return false;
  }
  return true;
}

// One word in a register: up to 64 locations every candidate lands in it, and a word in
// memory would chain each candidate to the store of the one before.
struct OneWord {
  std::uint64_t v = 0;
  std::uint64_t& operator[](unsigned) { return v; }
};

// The flags of DRAWEX are those not picked, among the n locations: word k of them.
std::uint64_t notPicked(std::uint64_t w, int k, int n) {
  const int first = 64 * k;
  const std::uint64_t valid = n >= first + 64 ? ~std::uint64_t{0}
                              : n > first     ? (std::uint64_t{1} << (n - first)) - 1
                                              : 0;
  return ~w & valid;
}

// The picks in words of the caller's own, and then into bits.
template <class Words>
bool pickInto(ChainCursor& c, long long limit, int n, int picks, bool include, Words& w,
              std::uint64_t* bits) {
  const bool ok = pick(c, limit, picks, w);
  const int nw = flagWords(n);
  for (int k = 0; k < nw; ++k) {
    const std::uint64_t v = w[static_cast<unsigned>(k)];
    bits[k] = ok && !include ? notPicked(v, k, n) : v;
  }
  return ok;
}

}  // namespace

bool splitSample(ChainCursor& c, int n, int picks, bool include, std::uint64_t* bits) {
  // Marked in words of this thread's own and only then stored into bits, which is most
  // likely in another core's cache: its ownership is fetched while the picks go on, and
  // nothing is read back from it.
  const long long limit = static_cast<long long>(n) * n;
  if (n <= 64) {
    OneWord one;
    const bool ok = pick(c, limit, picks, one);
    bits[0] = ok && !include ? notPicked(one.v, 0, n) : one.v;
    return ok;
  }
  if (n <= 64 * FLAGWORDS) {
    std::array<std::uint64_t, FLAGWORDS> w{};
    return pickInto(c, limit, n, picks, include, w, bits);
  }
  // Larger sets: words of this thread's own that keep their room.
  thread_local std::vector<std::uint64_t> big;
  big.assign(static_cast<std::size_t>(flagWords(n)), 0);
  return pickInto(c, limit, n, picks, include, big, bits);
}

int splitRun(ChainCursor& c, int n, int picks, bool include, int count, std::uint64_t* bits,
             std::ptrdiff_t stride, long long* ends) {
  for (int i = 0; i < count; ++i) {
    if (!splitSample(c, n, picks, include, bits + i * stride)) {
      ends[i] = c.pos;
      return i;
    }
    ends[i] = c.pos;
  }
  return count;
}

}  // namespace rb
