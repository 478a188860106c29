#include "polygon/poly.hpp"

#include <cmath>
#include <string_view>

#include "polygon/sorts.hpp"

namespace rb {

namespace {

// Column 3: the angle of the point on the centroid (above every true angle, so it sorts
// last). Column 4: a row that is not a hull vertex (outside the range of a cosine). Both
// are tested by exact equality.
constexpr double MARK = 99.9;

constexpr std::string_view TOOFEW = "POLY - YOU MUST SUPPLY AT LEAST 3 UNIQUE POINTS.";

void setMsg(PolyMsg& msg, std::string_view text) {
  msg.fill(' ');
  for (std::size_t i = 0; i < text.size() && i < msg.size(); ++i) msg[i] = text[i];
}

// One hull arc from the anchor row A to the row LAST, rows 1-based. Upper arcs (1 and 2)
// run above their chord, so a candidate lower than the arc's end is the suspect one; lower
// arcs (3 and 4) mirror that. Fwd arcs take their candidates upward from A and retreat
// downward to A; the others the reverse. The cosine tests face one way on arcs 1 and 4
// and the other way on arcs 2 and 3. Every comparison is exact on purpose: a point on a
// hull edge gives T == S and is kept as a vertex, which leaves the area unchanged.
template <bool Upper, bool Fwd>
void arc(const double* x, const double* y, double* h, int A, int LAST) {
  constexpr bool plus = (Upper == Fwd);
  constexpr int d = Fwd ? 1 : -1;
  const int a = A - 1;
  const int last = LAST - 1;
  auto wrongSide = [](double dy) { return Upper ? dy < 0.0 : dy > 0.0; };
  auto usable = [](double dy) { return Upper ? dy >= 0.0 : dy <= 0.0; };
  int e = a;
  double s = 0.0;
  h[a] = 0.0;
  for (int k = a + d; Fwd ? k <= last : k >= last; k += d) {
    double dx = x[k] - x[e];
    double dy = y[k] - y[e];
    double t = dx / std::sqrt(dy * dy + dx * dx);
    if (wrongSide(dy) && (plus ? t < -s : t > -s)) {
      h[k] = MARK;
      continue;
    }
    if ((plus ? t > s : t < s) || wrongSide(dy)) {
      h[e] = MARK;
      for (int l = e - d; Fwd ? l >= a : l <= a; l -= d) {
        if (h[l] == MARK) continue;
        s = h[l];
        dy = y[k] - y[l];
        if (!usable(dy)) {
          h[l] = MARK;
          continue;
        }
        dx = x[k] - x[l];
        t = dx / std::sqrt(dy * dy + dx * dx);
        if (plus ? t <= s : t >= s) break;
        h[l] = MARK;
      }
    }
    h[k] = t;
    s = t;
    e = k;
  }
}

}  // namespace

void POLY(Console& con, int NPT, MatView PTS, MatView WORK, double& AREA, int& IERR, PolyMsg& MSG) {
  // The size rule is against the declared capacity: the closing row NCAND+1 must fit
  // whatever the caller's NPT.
  if (PTS.ld + 1 > WORK.ld) {
    setMsg(MSG, "WORK ARRAY SIZE TOO SMALL");
    IERR = 2;
    return;
  }
  MSG.fill(' ');
  IERR = 0;

  SORTR8(con, PTS, NPT);

  double* x = WORK.col(1);
  double* y = WORK.col(2);
  double* ang = WORK.col(3);
  double* h = WORK.col(4);

  // Sorted, so repeats are adjacent; exact equality is what "the same location" means.
  int nuniq = 0;
  if (NPT >= 1) {
    const double* px = PTS.col(1);
    const double* py = PTS.col(2);
    x[0] = px[0];
    y[0] = py[0];
    nuniq = 1;
    for (int r = 1; r < NPT; ++r) {
      if (px[r] != x[nuniq - 1] || py[r] != y[nuniq - 1]) {
        x[nuniq] = px[r];
        y[nuniq] = py[r];
        ++nuniq;
      }
    }
  }
  if (nuniq < 3) {
    setMsg(MSG, TOOFEW);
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
  const double twopi = 2.0 * std::acos(-1.0);
  int ncand = nuniq;
  for (int r = 0; r < nuniq; ++r) {
    const double dx = x[r] - xbar;
    const double dy = y[r] - ybar;
    x[r] = dx;
    y[r] = dy;
    if (dx == 0.0 && dy == 0.0) {
      ang[r] = MARK;
      --ncand;
    } else {
      double a = std::acos(dx / std::sqrt(dy * dy + dx * dx));
      if (dy < 0.0) a = twopi - a;
      ang[r] = a;
    }
  }
  if (ncand < 3) {
    setMsg(MSG, TOOFEW);
    IERR = 1;
    return;
  }

  SORTRK(WORK, nuniq, 3, 3);

  // The lowest-numbered row of largest x becomes row 1; row NCAND+1 closes the cycle.
  int irt = 0;
  for (int r = 1; r < ncand; ++r)
    if (x[r] > x[irt]) irt = r;
  if (irt > 0) {
    for (int c = 1; c <= 3; ++c) ROTCOL(WORK, irt + 1, ncand, c);
  } else {
    x[ncand] = x[0];
    y[ncand] = y[0];
    ang[ncand] = ang[0];
  }

  // Strict comparisons: the lowest-numbered row wins a tie; the bottom row stays the
  // closing row unless a candidate lies strictly below row 1.
  int ileft = 1;
  int itop = 1;
  int ibot = ncand + 1;
  double xmin = x[0];
  double ymax = y[0];
  double ymin = y[ncand];
  for (int r = 1; r < ncand; ++r) {
    if (y[r] < ymin) {
      ymin = y[r];
      ibot = r + 1;
    }
    if (x[r] < xmin) {
      xmin = x[r];
      ileft = r + 1;
    }
    if (y[r] > ymax) {
      ymax = y[r];
      itop = r + 1;
    }
  }

  arc<true, true>(x, y, h, 1, itop);
  arc<true, false>(x, y, h, ileft, itop);
  arc<false, true>(x, y, h, ileft, ibot);
  arc<false, false>(x, y, h, ncand + 1, ibot);

  // Shoelace sum over the vertices in order; row 1 always opens the polygon.
  double sum = 0.0;
  double xp = x[0];
  double yp = y[0];
  for (int r = 1; r <= ncand; ++r) {
    if (h[r] == MARK) continue;
    sum += xp * y[r] - yp * x[r];
    xp = x[r];
    yp = y[r];
  }
  AREA = sum / 2.0;
}

}  // namespace rb
