// Records and capacities shared by the subsystems.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace rb {

inline constexpr int MAXPTS = 500;    // locations per set, and sample sizes per set
inline constexpr int MAXBOOT = 2000;  // bootstrap areas held per sample size
inline constexpr int LDWORK = 501;    // leading dimension of WORK (MAXPTS + 1)
inline constexpr int NCWORK = 5;      // columns of WORK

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

// The run settings, filled by the set-up dialogue and read-only afterwards.
struct RUNSET {
  int MINPTS = 10;
  int INITSZ = 3;
  int INCR = 1;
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
};

// One location set and the reader state that carries over between sets.
struct LOCSET {
  int ID = 0;
  int NPTS = 0;
  std::array<float, 2 * MAXPTS> XY{};    // XY(1,k) north, XY(2,k) east: XY[2(k-1)], XY[2(k-1)+1]
  std::array<int, 3 * MAXPTS> IDATES{};  // month, day, year of location k: IDATES[3(k-1) ...]
  std::string PERTXT = std::string(19, ' ');
  // reader state
  int NEXTID = -999;
  bool HAVNXT = false;  // a record is held read ahead (any ID, -999 included)
  std::array<int, 3> IDT{};
  std::array<float, 2> XYIN{};
  bool ENDFLG = false;
};

class BootPool;  // parallel/pool.hpp

// Every array the bootstrap and the regression use, allocated once by the driver.
struct Workspace {
  std::array<bool, MAXPTS> flags{};
  std::array<double, MAXBOOT> areas{};
  std::array<double, MAXPTS * 2> PTS{};  // MAXPTS x 2, column-major
  std::array<double, MAXPTS> X{};
  std::array<double, MAXPTS> Y{};
  std::array<double, 2> P{};
  std::array<double, 2> HW{};
  std::array<double, MAXPTS * 2> DER{};
  std::array<double, MAXPTS> YHAT{};
  std::array<double, LDWORK * NCWORK> WORK{};
  int lastHeaderId = -999;  // animal ID whose results-table header was written last
  bool lastHeaderSet = false;
  // Threads that take the polygons of a sample size: 0 means one per core of the machine,
  // 1 the calling thread alone. The program leaves it at 0; tests compare thread counts.
  int threads = 0;
  // The threads and their buffers, made at the first set that needs them and kept for the
  // run.
  std::shared_ptr<BootPool> pool;
};

}  // namespace rb
