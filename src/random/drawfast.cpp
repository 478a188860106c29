#include "random/drawfast.hpp"

#include <algorithm>

#include "console/console.hpp"
#include "console/term.hpp"

namespace rb {

void drawSample(RecordSink& con, std::int16_t& SEED1, std::int16_t& SEED2, int NPTS, int SAMSIZ,
                std::span<bool> flags, bool include) {
  bool* const f = flags.data();
  const bool mark = include;
  std::fill_n(f, NPTS, !mark);
  const int picks = include ? SAMSIZ : NPTS - SAMSIZ;
  const long long limit = static_cast<long long>(NPTS) * NPTS;
  const double n = static_cast<double>(NPTS);
  std::uint32_t s1 = static_cast<std::uint16_t>(SEED1);
  std::uint32_t s2 = static_cast<std::uint16_t>(SEED2);
  // A location already flipped is drawn again; flipping it once more changes nothing, so
  // every attempt writes its flag and only a fresh one counts as a pick.
  //
  // A run of more than limit rejections takes more than limit attempts in all, so the
  // draw first goes that far without counting the run; only a draw that gets there
  // starts again from its seeds and counts.
  const std::uint32_t s1At = s1, s2At = s2;
  int k = 0;
  for (long long tries = 0; k < picks && tries < limit; ++tries) {
    const int i = static_cast<int>(static_cast<double>(fastgen::urand(s1, s2)) * n);
    k += f[i] != mark ? 1 : 0;
    f[i] = mark;
  }
  if (k < picks) [[unlikely]] {
    std::fill_n(f, NPTS, !mark);
    s1 = s1At;
    s2 = s2At;
    k = 0;
    long long rejected = 0;
    while (k < picks) {
      const int i = static_cast<int>(static_cast<double>(fastgen::urand(s1, s2)) * n);
      const int fresh = f[i] != mark ? 1 : 0;
      f[i] = mark;
      k += fresh;
      rejected = (rejected + 1) & (fresh - 1LL);  // back to 0 at a pick
      if (rejected > limit) [[unlikely]] {
        SEED1 = static_cast<std::int16_t>(s1);
        SEED2 = static_cast<std::int16_t>(s2);
        ABTERM(con, freeFormat({"EXCESS LOOPING WHILE DRAWING SAMPLE"}));
      }
    }
  }
  SEED1 = static_cast<std::int16_t>(s1);
  SEED2 = static_cast<std::int16_t>(s2);
}

}  // namespace rb
