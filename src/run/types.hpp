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

// How the sets of up to URANDPTS locations are drawn: by URAND, as they always were, or by
// the per-sample streams of the larger sets (random/wide.hpp).
enum class DrawKind { Urand, Streams };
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
  DrawKind DRAW = DrawKind::Urand;  // not in the saved defaults: the command line's --draw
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
  // The same set with arrays of its own size: the reader's set keeps the room of the
  // largest set of the run, which a copy held beside it need not.
  LOCSET copy() const {
    LOCSET c;
    c.ID = ID;
    c.PERTXT = PERTXT;
    c.NEXTID = NEXTID;
    c.HAVNXT = HAVNXT;
    c.IDT = IDT;
    c.XYIN = XYIN;
    c.ENDFLG = ENDFLG;
    // Copied straight into arrays of the set's size, not cleared first.
    const auto u = static_cast<std::size_t>(std::max(NPTS, 0));
    c.XY.assign(XY.begin(), XY.begin() + static_cast<std::ptrdiff_t>(std::min(2 * u, XY.size())));
    c.IDATES.assign(IDATES.begin(),
                    IDATES.begin() + static_cast<std::ptrdiff_t>(std::min(3 * u, IDATES.size())));
    c.resize(NPTS);
    return c;
  }
};

}  // namespace rb
