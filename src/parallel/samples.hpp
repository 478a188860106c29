// Where the samples of a stretch lie: the set's locations in gather order, the packed
// flags of a sample by rank, and the banks of slots a stretch's sample sizes take in the
// pool. What it guarantees: a sample's flags, packed or not, gather its points in rank
// order, the order the polygon routine's point sort would give them; nothing is written
// past a sample's words or a set's rows.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "parallel/chain.hpp"

namespace rb {

// A plan's arrays as the pool's threads read them, taken once while no thread reads them:
// the pool keeps the view in its own memory, since a plan held on the drawing thread's
// stack would share its cache lines with that thread's writes.
struct GatherView {
  int n = 0;
  const int* order = nullptr;
  const double* x = nullptr;
  const double* y = nullptr;

  int words() const { return flagWords(n); }
  // The flagged locations into px, py in rank order, from flags packed 64 to a word by rank, rank r
  // in bit r % 64 of word r / 64 (none at or above n): only the flagged ranks are visited, lowest
  // first.
  int gather(const std::uint64_t* bits, double* px, double* py) const {
    int m = 0;
    const int nw = words();
    for (int w = 0; w < nw; ++w) {
      for (std::uint64_t word = bits[w]; word != 0; word &= word - 1) {
        const auto r = static_cast<std::size_t>(64 * w + std::countr_zero(word));
        px[m] = x[r];
        py[m] = y[r];
        ++m;
      }
    }
    return m;
  }
};

// The set's locations in the order in which a subsample is gathered: rank r holds location
// order[r] (0-based), its north in x[r] and east in y[r]; location i has rank rank[i]. The
// arrays keep the room of the largest set they have held.
struct GatherPlan {
  int n = 0;
  std::vector<int> order;
  std::vector<int> rank;
  std::vector<double> x;
  std::vector<double> y;

  void resize(int count) {
    n = count;
    const auto u = static_cast<std::size_t>(count);
    if (order.size() < u) {
      order.resize(u);
      rank.resize(u);
      x.resize(u);
      y.resize(u);
    }
  }
  // Words of packed flags a sample of the plan's locations takes.
  int words() const { return flagWords(n); }

  // The flagged locations into px, py in rank order; returns how many there were. Every
  // rank writes its point and only a flagged one advances: no branch to mispredict, and
  // nothing is written past row n.
  int gather(const bool* flags, double* px, double* py) const {
    int m = 0;
    for (int r = 0; r < n; ++r) {
      px[m] = x[r];
      py[m] = y[r];
      m += flags[order[r]] ? 1 : 0;
    }
    return m;
  }
  // The arrays as the pool's threads read them.
  GatherView view() const { return GatherView{n, order.data(), x.data(), y.data()}; }
};

// The samples of a stretch made by whichever thread evaluates them, from nothing but their
// place: sample j (from 0) of stretch step s.
class SampleMaker {
 public:
  // Its flags packed by rank (GatherPlan::words() words) into bits.
  virtual void make(int s, int j, std::uint64_t* bits) const = 0;

 protected:
  ~SampleMaker() = default;
};

// Sample sizes held at a time by the pool, at most: a bank each.
inline constexpr int BANKS = 16;

// How the samples of a stretch lie in each bank: slots 0..slots-1, samples drawn one at a
// time from slot 0 on, split ahead (see postSplit) from slot front on with room for back
// more than nboot after them. A split ahead from a guessed start makes `extra` samples
// more than nboot (at most back), one from the true start nboot. Sizes drawn ahead are
// held in `banks` banks.
struct BankLayout {
  int banks = 4;
  int front = 0;
  int back = 0;
  int extra = 0;
  bool packed = false;  // the sizes are split ahead: their flags packed, not a line each
};

}  // namespace rb
