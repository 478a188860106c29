#include "polygon/poly.hpp"

#include <algorithm>
#include <string_view>

#include "polygon/hullsteps.hpp"
#include "polygon/polymsg.hpp"
#include "polygon/sortchk.hpp"
#include "polygon/sorts.hpp"

namespace rb {

namespace {

using polymsg::kTooFew;

void setMsg(PolyMsg& msg, std::string_view text) {
  polymsg::set(msg, text);
}

// Exact: the plain quicksorts. Sorting: the sort shortcuts. Presorted: the sort shortcuts,
// the points taken as already in the point sort's order. Distinct: as Presorted, and no
// point repeats.
enum class Road { Exact, Sorting, Presorted, Distinct };

template <Road road>
void polyBody(RecordSink& con, int NPT, MatView PTS, MatView WORK, double& AREA, int& IERR,
              PolyMsg& MSG) {
  // The size rule is against the declared capacity: the closing row NCAND+1 must fit
  // whatever the caller's NPT.
  if (PTS.ld + 1 > WORK.ld) {
    setMsg(MSG, polymsg::kWorkTooSmall);
    IERR = 2;
    return;
  }
  MSG.fill(' ');
  IERR = 0;

  if constexpr (road == Road::Exact) {
    sortPointsExact(PTS, NPT);
    checkPointOrder(con, PTS, NPT);
  } else if constexpr (road == Road::Sorting) {
    SORTR8(con, PTS, NPT);
  }

  double* x = WORK.col(1);
  double* y = WORK.col(2);
  double* h = WORK.col(4);

  // Sorted, so repeats are adjacent; exact equality is what "the same location" means.
  int nuniq = 0;
  if constexpr (road == Road::Distinct) {
    std::copy_n(PTS.col(1), NPT, x);
    std::copy_n(PTS.col(2), NPT, y);
    nuniq = NPT > 0 ? NPT : 0;
  } else if (NPT >= 1) {
    const double* px = PTS.col(1);
    const double* py = PTS.col(2);
    x[0] = px[0];
    y[0] = py[0];
    nuniq = 1;
    // Every row is written and only a new location advances. A repeat equals the row
    // before it exactly when it equals the last one kept, that row's own repeats being
    // equal to it (a NaN is never a repeat either way).
    for (int r = 1; r < NPT; ++r) {
      x[nuniq] = px[r];
      y[nuniq] = py[r];
      nuniq += static_cast<int>((px[r] != px[r - 1]) | (py[r] != py[r - 1]));
    }
  }
  if (nuniq < 3) {
    setMsg(MSG, kTooFew);
    IERR = 3;
    return;
  }

  // Everything from here on is relative to the centroid of the distinct points: at UTM
  // size (millions of metres) the shoelace terms would otherwise cancel away the area.
  double sx = 0.0;
  double sy = 0.0;
  for (int r = 0; r < nuniq; ++r) {
    sx += x[r];
    sy += y[r];
  }
  const double xbar = sx / nuniq;
  const double ybar = sy / nuniq;
  int ncand = nuniq;
  for (int r = 0; r < nuniq; ++r) {
    const double dx = x[r] - xbar;
    const double dy = y[r] - ybar;
    x[r] = dx;
    y[r] = dy;
    if (dx == 0.0 && dy == 0.0) --ncand;
  }
  if (ncand < 3) {
    setMsg(MSG, kTooFew);
    IERR = 1;
    return;
  }

  if constexpr (road == Road::Exact) {
    hull::angles(WORK, nuniq);
    sortRowsExact(WORK, nuniq, 3, 3);
    hull::rotate(WORK, ncand);
  } else {
    if (!hull::angularOrder(WORK, nuniq, ncand)) {
      hull::angles(WORK, nuniq);
      SORTRK(WORK, nuniq, 3, 3);
      hull::rotate(WORK, ncand);
    }
  }

  hull::hullArcs(x, y, h, ncand, hull::extremes(x, y, ncand));
  AREA = hull::shoelace(x, y, h, ncand);
}

}  // namespace

void POLY(RecordSink& con, int NPT, MatView PTS, MatView WORK, double& AREA, int& IERR,
          PolyMsg& MSG) {
  polyBody<Road::Sorting>(con, NPT, PTS, WORK, AREA, IERR, MSG);
}

void polyPresorted(RecordSink& con, int NPT, MatView PTS, MatView WORK, double& AREA, int& IERR,
                   PolyMsg& MSG) {
  polyBody<Road::Presorted>(con, NPT, PTS, WORK, AREA, IERR, MSG);
}

void polyDistinct(RecordSink& con, int NPT, MatView PTS, MatView WORK, double& AREA, int& IERR,
                  PolyMsg& MSG) {
  polyBody<Road::Distinct>(con, NPT, PTS, WORK, AREA, IERR, MSG);
}

void polyExact(RecordSink& con, int NPT, MatView PTS, MatView WORK, double& AREA, int& IERR,
               PolyMsg& MSG) {
  polyBody<Road::Exact>(con, NPT, PTS, WORK, AREA, IERR, MSG);
}

}  // namespace rb
