// Small run files written in the layouts of the output file and the report, and checkers
// for the picture: XML well-formedness and PNG pixels.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace plottest {

using Lines = std::vector<std::string>;

inline std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// Fw.d as the run writes it: right-aligned, no zero before the point, asterisks when the
// value does not fit.
inline std::string F(int w, int d, double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", d, v);
  std::string s = b;
  if (s.rfind("0.", 0) == 0)
    s.erase(0, 1);
  else if (s.rfind("-0.", 0) == 0)
    s.erase(1, 1);
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return blanks(w - static_cast<int>(s.size())) + s;
}

inline std::string I(int w, int v) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return blanks(w - static_cast<int>(s.size())) + s;
}

struct Step {
  int n;
  double est, se, nlo, nhi, plo, phi;
};

inline std::string outRow(int id, const std::string& per, int npts, const Step& s) {
  return I(2, id) + " " + per + " " + I(3, npts) + " " + I(3, s.n) + F(10, 2, s.est) +
         F(10, 2, s.se) + F(10, 2, s.nlo) + F(10, 2, s.nhi) + F(10, 2, s.plo) + F(10, 2, s.phi);
}

// The report's page of one set: title block, animal line, optionally the table header,
// the entries.
inline void reportSet(Lines& r, int id, const std::string& per, int npts,
                      const std::vector<Step>& steps, bool header) {
  r.push_back("1ESTIMATION OF HOME RANGE AREA WITH BOOTSTRAPPING 03-07-26  09:05:00  ");
  r.push_back("0  INPUT FILE:  LOCS.DAT" + blanks(72));
  r.push_back("   OUTPUT FILE: RESULTS.OUT" + blanks(69));
  r.push_back("   ANIMAL ID: " + I(2, id));
  if (steps.empty()) return;
  if (header) {
    r.push_back("0" + blanks(52) + "         95% CONF. INT.");
    r.push_back("                       NO. POINTS    HOME RANGE AREA    X=NORMAL, Y=PERCENTILE");
    r.push_back(" ID     FROM - TO       TOT  SAM    ESTIMATE  STD ERR        (SEE NOTE BELOW)");
    r.push_back("");
  }
  for (const Step& s : steps) {
    r.push_back(" " + I(2, id) + " " + per + " " + I(3, npts) + " " + I(3, s.n) + F(10, 2, s.est) +
                F(10, 2, s.se) + F(10, 2, s.nlo) + " <= X <= " + F(10, 2, s.nhi));
    r.push_back(blanks(51) + F(10, 2, s.plo) + " <= Y <= " + F(10, 2, s.phi));
    r.push_back("");
  }
}

inline void reportFit(Lines& r, double A, double HW1, double CRIT, double B) {
  r.push_back("0HOME RANGE SIZE INDEX" + blanks(9) + F(10, 2, A) + F(10, 2, HW1 / CRIT) +
              F(10, 2, A - HW1) + " <= X <= " + F(10, 2, A + HW1));
  r.push_back("0REGRESSION COEFFICIENTS:");
  r.push_back("   A = " + F(10, 4, A));
  r.push_back("   B = " + F(10, 4, B));
  r.push_back("0      AT 95% OF INDEX, SAMPLE SIZE     = " + F(8, 1, std::log(20.0) / B));
  r.push_back("                        HOME RANGE AREA = " + F(8, 2, 0.95 * A));
}

inline void reportNotes(Lines& r) {
  r.push_back("0NOTE:  CONFIDENCE INTERVALS BASED ON ");
  r.push_back("          X)  NORMAL DISTRIBUTION USING \"CRITICAL VALUE\"");
  r.push_back("          Y)  PERCENTILE METHOD WHICH EXCLUDES THE LOWER");
  r.push_back("              2.5% AND UPPER 2.5% OF THE ESTIMATED AREAS");
  r.push_back("              COMPUTED ABOVE");
}

inline void warnBox(Lines& r, int maxit) {
  std::string stars;
  for (int i = 0; i < 38; ++i) stars += "* ";
  r.push_back("0" + stars);
  r.push_back(" *" + blanks(73) + "*");
  r.push_back(" * FAILURE TO CONVERGE AFTER " + I(5, maxit) +
              " ITERATIONS.  RESULTS ABOVE ARE SUSPECT. *");
  r.push_back(" *" + blanks(73) + "*");
  r.push_back(" " + stars);
}

// Field k (0 estimate, 1 standard error, 2 and 3 interval X, 4 and 5 interval Y) of row
// `row` written as asterisks, as a value too wide for it is, in both files alike: in the
// output file's row and in the row-th results-table entry of the report.
inline void starField(Lines& out, Lines& rpt, std::size_t row, int k) {
  const std::string stars(10, '*');
  out[row].replace(static_cast<std::size_t>(30 + 10 * k), 10, stars);
  std::size_t seen = 0;
  for (std::size_t i = 0; i < rpt.size(); ++i) {
    if (rpt[i].size() < 70 || rpt[i][0] != ' ' || rpt[i].compare(61, 9, " <= X <= ") != 0) continue;
    if (seen++ != row) continue;
    static const std::size_t at[] = {31, 41, 51, 70, 51, 70};
    rpt[k < 4 ? i : i + 1].replace(at[k], 10, stars);
    return;
  }
}

// Steps on the curve A (1 - exp(-B n)) for n = first..npts-1 and the all-locations step.
inline std::vector<Step> curveSteps(double A, double B, int first, int npts) {
  std::vector<Step> v;
  for (int n = first; n < npts; ++n) {
    const double y = A * (1.0 - std::exp(-B * n));
    v.push_back({n, y, 0.2 * y, 0.6 * y, 1.4 * y, 0.7 * y, 1.2 * y});
  }
  const double y = A * (1.0 - std::exp(-B * npts));
  v.push_back({npts, y, 0.0, y, y, y, y});
  return v;
}

// A file on a fresh temporary path, removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& tag) {
    std::string t = "/tmp/rb_plot_" + tag + "_XXXXXX";
    std::vector<char> name(t.begin(), t.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) ::close(fd);
    path_ = name.data();
  }
  ~TempFile() { std::remove(path_.c_str()); }
  void write(const Lines& lines) const {
    std::ofstream o(path_, std::ios::binary);
    for (const std::string& l : lines) o << l << "\n";
  }
  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace plottest
