// The arrays one set's bootstrap and curve fit work in, lent by the driver for the whole
// run and grown to the largest set it meets.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "run/types.hpp"

namespace rb {

// An array of flags that keeps its room when asked for less (a std::vector<bool> has no
// bool* to hand to the draws).
class FlagArray {
 public:
  bool* data() { return p_.get(); }
  const bool* data() const { return p_.get(); }
  std::size_t size() const { return n_; }
  bool* begin() { return p_.get(); }
  bool* end() { return p_.get() + n_; }
  bool& operator[](std::size_t i) { return p_[i]; }
  bool operator[](std::size_t i) const { return p_[i]; }
  void reserve(std::size_t n) {
    if (n <= n_) return;
    auto q = std::make_unique<bool[]>(n);
    std::copy_n(p_.get(), n_, q.get());
    p_ = std::move(q);
    n_ = n;
  }

 private:
  std::unique_ptr<bool[]> p_;
  std::size_t n_ = 0;
};

// An allocator whose elements start unwritten when made without a value: the room a
// large set's polygons work in is then touched by the polygons, page by page as they
// reach it, not cleared up front on the thread that reads the sets. Every user writes an
// element before it reads it.
template <class T>
struct Unwritten : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = Unwritten<U>;
  };
  Unwritten() = default;
  template <class U>
  explicit Unwritten(const Unwritten<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

class BootPool;  // parallel/pool.hpp

// Every array the bootstrap and the regression use, made by the driver and grown by the
// bootstrap to the largest set the run meets (fit()); they never shrink.
struct Workspace {
  FlagArray flags;  // one per location
  std::array<double, MAXBOOT> areas{};
  std::vector<double, Unwritten<double>> PTS;  // rows x 2, column-major: rows = size / 2
  std::vector<double> X;  // one per sample size, the all-locations step included
  std::vector<double> Y;
  std::array<double, 2> P{};
  std::array<double, 2> HW{};
  std::vector<double> DER;                      // X.size() x 2
  std::vector<double> YHAT;                     // X.size()
  std::vector<double, Unwritten<double>> WORK;  // rows x NCWORK: rows = size / NCWORK
  int lastHeaderId = -999;  // animal ID whose results-table header was written last
  bool lastHeaderSet = false;
  // Threads that take the polygons of a sample size: 0 means one per core of the machine,
  // 1 the calling thread alone. The program leaves it at 0; tests compare thread counts.
  int threads = 0;
  // The threads and their buffers, made at the first set that needs them and kept for the
  // run.
  std::shared_ptr<BootPool> pool;
  // How the later sample sizes of a stretch are split ahead on other threads, in samples:
  // the drawing thread splits a size from its true start until it meets the split made
  // ahead from a guessed start, then takes the rest from it. The program keeps these; tests
  // shrink them so that every way a split ahead can miss is met.
  struct SplitRoom {
    int side = 448;   // split by the drawing thread at most before the split ahead is met
    int front = 512;  // slots before the split ahead, at least `side`
    int back = 512;   // slots after its NBOOT samples: how far the two may be out of step
    int extra = 32;   // samples beyond NBOOT split ahead from a guess, at most `back`
  } split;

  // Room from the start for a set of 500 locations at every sample size (a few tens of
  // kilobytes): larger sets grow it.
  Workspace() { fit(500, 499); }

  // Room for a set of npts locations drawn at `sizes` sample sizes (the all-locations step
  // not counted). WORK serves the polygon, which needs a row more than PTS has, and the
  // regression, which needs a row per step.
  void fit(int npts, int sizes) {
    const auto n = static_cast<std::size_t>(std::max(npts, 1));
    const auto k = static_cast<std::size_t>(std::max(sizes, 0)) + 1;
    flags.reserve(n);
    if (PTS.size() < 2 * n) PTS.resize(2 * n);
    grow(X, k);
    grow(Y, k);
    grow(DER, 2 * k);
    grow(YHAT, k);
    const std::size_t rows = std::max(WORK.size() / NCWORK, std::max(n, k) + 1);
    if (rows * NCWORK > WORK.size()) WORK.resize(rows * NCWORK);
  }

 private:
  static void grow(std::vector<double>& v, std::size_t n) {
    if (v.size() < n) v.resize(n, 0.0);
  }
};

}  // namespace rb
