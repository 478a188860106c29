// The tables' face fed a fit of known numbers, one set of each kind: every column of each
// row is the number or text it stands for (the index interval from A's half-width, B's from
// its own, the verdicts, the status, the unit).
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "cli/command.hpp"
#include "driver/tables.hpp"

namespace rbtest {
namespace {

// A store of dates that grows (a vector) is made large enough; a fixed one is.
template <class T>
void grow(T& v, std::size_t n) {
  if constexpr (requires { v.resize(n); }) {
    if (v.size() < n) v.resize(n);
  }
}

// A set of n fixes from 3/ 1/2026 to 3/n/2026 (the dates' store grows where it can).
rb::LOCSET setOf(int id, int n) {
  rb::LOCSET set;
  grow(set.IDATES, 3 * static_cast<std::size_t>(n));
  set.ID = id;
  set.NPTS = n;
  for (int k = 0; k < n; ++k) {
    set.IDATES[3 * k] = 3;
    set.IDATES[3 * k + 1] = k + 1;
    set.IDATES[3 * k + 2] = 2026;
  }
  return set;
}

rb::StepResult all(int n, double area) {
  rb::StepResult r;
  r.SAMSIZ = n;
  r.K = 1;
  r.est = r.nlo = r.nhi = r.plo = r.phi = area;
  return r;
}

TEST(TablesFace, EveryColumnOfEveryKindOfRowIsWhatItStandsFor) {
  Scratch s("tables_face");
  rb::RecordFile csv, fits;
  ASSERT_TRUE(csv.create((s / "e.csv").string()));
  ASSERT_TRUE(fits.create((s / "f.csv").string()));
  const std::map<int, std::string> names{{1, "Ann"}, {2, "Bo"}};
  rb::RUNSET rs;
  rs.UNIT = "ha";
  // The file column holds the input file's name as given, quoted where it needs it.
  rb::TablesFace face(csv, fits, names, rs, "runs/elk, west.dat");
  // Half-widths of A and B far apart, so that one taken for the other shows.
  rb::FitResult f;
  f.A = 100;
  f.B = 0.25;
  f.HW1 = 4;
  f.HW2 = 0.0625;
  f.iterations = 7;
  f.n95 = 11.982929094215963;  // ln 20 / B
  f.area95 = 95;
  const auto one = [&](const rb::LOCSET& set, const std::function<void()>& body) {
    face.beginSet(set);
    body();
    face.stage();
  };
  // Converged, the area of all fixes above the index's interval (105 > 104), n95 below 20.
  const rb::LOCSET s1 = setOf(1, 20);
  one(s1, [&] {
    rb::StepResult r;
    r.SAMSIZ = 3;
    r.K = 1000;
    r.est = 10, r.se = 2, r.nlo = 6, r.nhi = 14, r.plo = 7, r.phi = 13;
    face.sampleSize(s1, r);
    face.sampleSize(s1, all(20, 105));
    face.fit(s1, f);
  });
  // At the iteration limit, n95 above its 10 fixes, the area within the interval.
  const rb::LOCSET s2 = setOf(2, 10);
  one(s2, [&] {
    face.sampleSize(s2, all(10, 99.5));
    rb::FitResult g = f;
    g.IER = 1;
    g.iterations = 100;
    face.fit(s2, g);
  });
  // No asymptote: no n95, no verdicts.
  const rb::LOCSET s3 = setOf(3, 12);
  one(s3, [&] {
    face.sampleSize(s3, all(12, 50));
    rb::FitResult g = f;
    g.B = -0.125;
    g.n95.reset();
    g.area95.reset();
    face.fit(s3, g);
  });
  const rb::LOCSET s4 = setOf(4, 12);
  one(s4, [&] {
    face.sampleSize(s4, all(12, 50));
    face.fitSkipped(s4, rb::NOTE_FEW_SIZES);
  });
  const rb::LOCSET s5 = setOf(5, 4);
  one(s5, [&] { face.skipped(s5); });
  const rb::LOCSET s6 = setOf(6, 12);
  one(s6, [&] {
    face.sampleSize(s6, all(12, 50));
    face.setFailed(s6, {});
  });
  ASSERT_TRUE(csv.close());
  ASSERT_TRUE(fits.close());
  EXPECT_EQ(
      lines(s.read("e.csv")),
      (std::vector<std::string>{
          std::string(rb::CSV_HEADER),
          "1,Ann,2026-03-01,2026-03-20,20,3,10,2,6,14,7,13,ha,\"runs/elk, west.dat\"",
          "1,Ann,2026-03-01,2026-03-20,20,20,105,0,105,105,105,105,ha,\"runs/elk, west.dat\"",
          "2,Bo,2026-03-01,2026-03-10,10,10,99.5,0,99.5,99.5,99.5,99.5,ha,\"runs/elk, west.dat\"",
          "3,,2026-03-01,2026-03-12,12,12,50,0,50,50,50,50,ha,\"runs/elk, west.dat\"",
          "4,,2026-03-01,2026-03-12,12,12,50,0,50,50,50,50,ha,\"runs/elk, west.dat\""}));
  const auto got = lines(s.read("f.csv"));
  // Without a face of tracking time beside it, the columns of the curve models stay empty.
  const std::string noTime(36, ',');
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[0], rb::FITS_HEADER);
  EXPECT_EQ(got[1],
            "1,Ann,2026-03-01,2026-03-20,20,105,100,96,104,0.25,0.1875,0.3125,11.982929094215963,"
            "95,7,converged,false,true,ha,\"runs/elk, west.dat\"" +
                noTime);
  EXPECT_TRUE(got[2].starts_with("2,")) << got[2];
  EXPECT_TRUE(
      got[2].ends_with(",10,99.5,100,96,104,0.25,0.1875,0.3125,11.982929094215963,95,"
                       "100,limit,true,false,ha,\"runs/elk, west.dat\"" +
                       noTime))
      << got[2];
  EXPECT_EQ(got[3],
            "3,,2026-03-01,2026-03-12,12,50,100,96,104,-0.125,-0.1875,-0.0625,,,7,converged,,,ha,"
            "\"runs/elk, west.dat\"" +
                noTime);
  EXPECT_EQ(got[4],
            "4,,2026-03-01,2026-03-12,12,50,,,,,,,,,,skipped: TOO FEW SAMPLE SIZES TO FIT "
            "THE CURVE,,,ha,\"runs/elk, west.dat\"" +
                noTime);
  EXPECT_EQ(got[5],
            "5,,2026-03-01,2026-03-04,4,,,,,,,,,,,\"skipped: ONLY 4 LOCATIONS, FEWER THAN THE "
            "MINIMUM OF 10\",,,ha,\"runs/elk, west.dat\"" +
                noTime);
  EXPECT_EQ(got[6],
            "6,,2026-03-01,2026-03-12,12,,,,,,,,,,,\"skipped: POLY LOOPING ON ERROR 1: THE "
            "POLYGONS OF THIS SET FAIL, IT IS NOT ESTIMATED\",,,ha,\"runs/elk, west.dat\"" +
                noTime);
}

}  // namespace
}  // namespace rbtest
