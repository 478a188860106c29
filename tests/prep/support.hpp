// Helpers of the rangeprep tests: a scratch folder, the command run in it, and the files
// it wrote read back through the program's own decoding.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "input/fmttxt.hpp"
#include "prep/prep.hpp"

namespace rb::test {

namespace fs = std::filesystem;

using rbtest::slurp;

// The lines of a text file, without their line ends.
inline std::vector<std::string> fileLines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p, std::ios::binary);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class Scratch {
 public:
  explicit Scratch(const std::string& tag) {
    static std::atomic<int> serial{0};
    dir_ = fs::temp_directory_path() /
           ("rb_prep_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~Scratch() {
    std::error_code ec;
    if (std::getenv("RB_KEEP") == nullptr) fs::remove_all(dir_, ec);
  }
  fs::path operator/(const std::string& n) const { return dir_ / n; }
  const fs::path& dir() const { return dir_; }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

 private:
  fs::path dir_;
};

struct PrepRun {
  int status = -1;
  std::string out, err;
};

// rangeprep with the options given, on INPUT in.csv, writing loc.dat and def.txt, all in
// the scratch folder.
inline PrepRun runPrep(const Scratch& s, std::vector<std::string> options,
                       const std::string& in = "in.csv", const std::string& loc = "loc.dat",
                       const std::string& def = "def.txt") {
  options.push_back((s / in).string());
  options.push_back((s / loc).string());
  options.push_back((s / def).string());
  std::ostringstream out, err;
  PrepRun r;
  r.status = prep::prepMain(options, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

struct Located {
  int id = 0;
  std::array<int, 3> date{};
  std::array<float, 2> xy{};  // north, east, in the units the program reads (hectometres)
};

// Decodes the location file with the format text its defaults file holds (record 6 when
// the estimate is not by date), as the program reads it.
inline std::vector<Located> decodeWithDefaults(const fs::path& loc, const fs::path& def) {
  const auto d = fileLines(def);
  std::vector<Located> out;
  if (d.size() < 6) {
    ADD_FAILURE() << "defaults file too short";
    return out;
  }
  Format fmt;
  std::string why;
  if (!parseFormat(d[5], fmt, &why)) {
    ADD_FAILURE() << why;
    return out;
  }
  for (const auto& line : fileLines(loc)) {
    Located x;
    if (!decodeRecord(fmt, line, x.id, x.date, x.xy)) ADD_FAILURE() << "undecodable: " << line;
    out.push_back(x);
  }
  return out;
}

// Metres as the program holds them: whole metres with two implied decimals.
inline float hm(double metres) {
  return static_cast<float>(metres / 100.0);
}

}  // namespace rb::test
