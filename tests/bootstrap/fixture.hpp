// A whole session for the bootstrap: console on string streams, a fixed clock, the report
// and the output file in temporary files.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bootstrap/bootst.hpp"
#include "driver/face.hpp"
#include "files/session.hpp"
#include "run/types.hpp"

namespace rbtest {

inline std::vector<std::string> readLines(const std::string& path) {
  std::ifstream f(path);
  std::vector<std::string> v;
  for (std::string l; std::getline(f, l);) v.push_back(l);
  return v;
}

struct BootSession {
  BootSession() {
    static int n = 0;
    const auto dir = std::filesystem::temp_directory_path();
    const std::string tag = std::to_string(::getpid()) + "_" + std::to_string(++n);
    prtPath = (dir / ("rb_boot_prt_" + tag)).string();
    outPath = (dir / ("rb_boot_out_" + tag)).string();
    s.LUPRT.create(prtPath);
    s.LUOUT.create(outPath);
    s.DATTXT = "01-01-00  ";
    s.TIMTXT = "00:00:00  ";
  }
  ~BootSession() {
    s.LUPRT.close();
    s.LUOUT.close();
    std::filesystem::remove(prtPath);
    std::filesystem::remove(outPath);
  }
  // Read without flushing: the bootstrap must have flushed both files itself.
  std::vector<std::string> prt() const { return readLines(prtPath); }
  std::vector<std::string> out() const { return readLines(outPath); }
  std::string console() const { return cout.str(); }

  std::istringstream cin;
  std::ostringstream cout;
  rb::Console con{cin, cout, false};
  rb::Session s{con, [] { return rb::LocalTime{2026, 3, 7, 9, 5, 0, 0}; }};
  std::string prtPath, outPath;
  std::unique_ptr<rb::Workspace> w = std::make_unique<rb::Workspace>();
};

// A set of NPTS locations: north i, east given by f(i).
template <class F>
rb::LOCSET makeSet(int ID, int NPTS, F east, const std::string& PERTXT = " 3/ 5/89 -  4/12/89") {
  rb::LOCSET set;
  set.ID = ID;
  set.resize(NPTS);
  set.PERTXT = PERTXT;
  for (int i = 1; i <= NPTS; ++i) {
    set.XY[static_cast<std::size_t>(2 * (i - 1))] = static_cast<double>(i);
    set.XY[static_cast<std::size_t>(2 * (i - 1) + 1)] = static_cast<double>(east(i));
  }
  return set;
}

// One step's statistics through the engine and into both files through the program's face,
// as the bootstrap hands them over.
inline void STATLN(rb::Session& s, rb::Workspace& w, std::string_view PERTXT, int ID, int K,
                   int NPTS, int SAMSIZ, std::span<double> areas, double sum, double sumsq,
                   double& Xk, double& Yk, double CRIT) {
  auto set = std::make_unique<rb::LOCSET>();
  set->ID = ID;
  set->resize(NPTS);
  set->PERTXT = std::string(PERTXT);
  rb::RUNSET rs;
  rs.CRIT = CRIT;
  rb::ReportFace face(s, w, rs);
  face.sampleSize(*set, rb::STATLN(K, SAMSIZ, areas, sum, sumsq, Xk, Yk, CRIT));
  face.commit();
}

}  // namespace rbtest
