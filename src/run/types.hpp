// Records and capacities shared by the subsystems.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rb {

// Locations per set, and so sample sizes per set. The arrays that hold a set are sized to
// the largest set a run meets, not to this.
inline constexpr int MAXPTS = 100000;
// Sets of up to URANDPTS locations are drawn with the run's own generator, URAND, as they
// always were: every stored result of such a set depends on its draws. Larger sets are
// drawn with a generator of 64-bit resolution (random/wide.hpp): a draw picks location
// floor(u n) of n by a deviate u of URAND, which takes only about 220 750 distinct values
// over its cycle (its mantissa comes from a 15-bit seed), so that above 8898 locations
// some are never drawn (at 100 000 half of them), and below that the shares of the draws
// differ from location to location: within 5% of the mean at 500, from 0.79 to 1.22 of it
// at 2000 and from 0.27 to 1.63 at 8898.
inline constexpr int URANDPTS = 500;
inline constexpr int MAXBOOT = 2000;  // bootstrap areas held per sample size
// The most the minimum number of locations may be: what its three columns in the menu, the
// settings page and the saved defaults hold, and the bound the dialogue has always shown.
inline constexpr int MAXMIN = 500;
inline constexpr int NCWORK = 5;  // columns of WORK
// Rows of WORK for a set of up to 500 locations (POLY needs one row more than PTS has).
inline constexpr int LDWORK = 501;

// A column-major matrix with its leading dimension; rows and columns count from 1.
template <class T>
struct ColView {
  T* data = nullptr;
  int ld = 0;
  T& operator()(int i, int j) const {
    return data[static_cast<std::ptrdiff_t>(j - 1) * ld + (i - 1)];
  }
  T* col(int j) const { return data + static_cast<std::ptrdiff_t>(j - 1) * ld; }
};
using MatView = ColView<double>;

inline const char* const DEFAULT_FMTTXT = "(T11,I2, T15,3(I2,1X), T28,F6.1, T40,F5.1)";

// Which sample sizes a set of N locations draws (see bootstrap/sizes.hpp for the list).
struct SizeSchedule {
  enum class Kind {
    Step,  // INITSZ, INITSZ + INCR, ... up to N - 1: the saved defaults' terms
    Log,   // `count` sizes spaced evenly on a log scale from INITSZ to N - 1
    List,  // the sizes of `list` that lie from 3 to N - 1
  };
  Kind kind = Kind::Step;
  int count = 0;          // Log: how many sizes, at least 2
  std::vector<int> list;  // List: as given (sorted and made distinct when used)
};

// How a location that repeats one before it in its set is moved until it differs from every
// location of the set. The polygon routines take only distinct locations.
enum class RepeatMove {
  // To the next double up in the east coordinate, as often as needed: the polygon of the
  // set, and of every sample, is that of the positions to within rounding.
  Smallest,
  // East by 0.01 coordinate units (1 m in hectometres, 10 m in kilometres), as every
  // earlier version did: for reproducing results stored from such a run.
  Hundredth,
};

// The words every face takes for the move: "smallest" and "0.01". False for another.
inline bool repeatMoveNamed(std::string_view word, RepeatMove& move) {
  if (word == "smallest") {
    move = RepeatMove::Smallest;
  } else if (word == "0.01") {
    move = RepeatMove::Hundredth;
  } else {
    return false;
  }
  return true;
}

// The run settings, filled by the set-up dialogue and read-only afterwards.
struct RUNSET {
  int MINPTS = 10;
  int INITSZ = 3;  // first sample size (Step and Log)
  int INCR = 1;    // step between sample sizes (Step)
  SizeSchedule SIZES;
  int NBOOT = 1000;
  bool BYDATE = false;
  std::array<int, 12> PERIOD{};  // period of each month, January first
  std::int16_t SEED1 = 0;
  std::int16_t SEED2 = 0;
  // begin, end of ID, month, day, year; begin, end, digits of north; of east
  std::array<int, 14> LAYOUT{11, 12, 15, 16, 18, 19, 21, 22, 28, 33, 1, 40, 44, 1};
  std::string FMTTXT = std::string(DEFAULT_FMTTXT) + std::string(18, ' ');  // 60 characters
  double CRIT = 2.0;
  int MAXIT = 100;
  bool USERST = false;
  std::array<double, 2> START{};
  // The unit of the areas the coordinates give ("ha", "km2", "m2"), when a file says
  // it (rangeprep's saved defaults do); empty when it is not known.
  std::string UNIT;
  // Not a saved setting: the command line's --repeat-move, or the packages' argument.
  RepeatMove REPEATS = RepeatMove::Smallest;
};

// One location set and the reader state that carries over between sets. The coordinates
// are doubles, each the double nearest the decimal value its field writes: at UTM size a
// 32-bit real would move them by up to half a metre.
struct LOCSET {
  int ID = 0;
  int NPTS = 0;
  std::vector<double> XY;   // XY(1,k) north, XY(2,k) east: XY[2(k-1)], XY[2(k-1)+1]
  std::vector<int> IDATES;  // month, day, year of location k: IDATES[3(k-1) ...]
  std::string PERTXT = std::string(19, ' ');
  // reader state
  int NEXTID = -999;
  bool HAVNXT = false;  // a record is held read ahead (any ID, -999 included)
  std::array<int, 3> IDT{};
  std::array<double, 2> XYIN{};
  bool ENDFLG = false;

  // NPTS = n, with room for n locations (their entries zero when new). The arrays never
  // shrink, so a run keeps the room of its largest set.
  void resize(int n) {
    NPTS = n;
    const auto u = static_cast<std::size_t>(std::max(n, 1));
    if (XY.size() < 2 * u) XY.resize(2 * u, 0.0);
    if (IDATES.size() < 3 * u) IDATES.resize(3 * u, 0);
  }
};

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

class BootPool;  // parallel/pool.hpp

// Every array the bootstrap and the regression use, made by the driver and grown by the
// bootstrap to the largest set the run meets (fit()); they never shrink.
struct Workspace {
  FlagArray flags;  // one per location
  std::array<double, MAXBOOT> areas{};
  std::vector<double> PTS;  // rows x 2, column-major: rows = PTS.size() / 2
  std::vector<double> X;    // one per sample size, the all-locations step included
  std::vector<double> Y;
  std::array<double, 2> P{};
  std::array<double, 2> HW{};
  std::vector<double> DER;   // X.size() x 2
  std::vector<double> YHAT;  // X.size()
  std::vector<double> WORK;  // rows x NCWORK: rows = WORK.size() / NCWORK
  int lastHeaderId = -999;   // animal ID whose results-table header was written last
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
    grow(PTS, 2 * n);
    grow(X, k);
    grow(Y, k);
    grow(DER, 2 * k);
    grow(YHAT, k);
    const std::size_t rows = std::max(WORK.size() / NCWORK, std::max(n, k) + 1);
    if (rows * NCWORK > WORK.size()) WORK.assign(rows * NCWORK, 0.0);
  }

 private:
  static void grow(std::vector<double>& v, std::size_t n) {
    if (v.size() < n) v.resize(n, 0.0);
  }
};

}  // namespace rb
