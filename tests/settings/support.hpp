// Shared pieces of the set-up dialogue tests: a scripted console, the expected screen built
// record by record, and a temporary directory for the files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/dattim.hpp"
#include "console/term.hpp"

namespace rb::test {

// What the console shows: a record with "0" or "1" has a blank line before it, its
// position 1 is not shown, and it ends its line; a prompt stays open and the echoed answer
// ends the line.
class Screen {
 public:
  Screen& rec(std::string_view r) {
    cc(r);
    if (!r.empty()) text_ += r.substr(1);
    text_ += '\n';
    return *this;
  }
  Screen& recs(const std::vector<std::string>& rs) {
    for (const auto& r : rs) rec(r);
    return *this;
  }
  Screen& ask(std::string_view p, std::string_view typed) {
    cc(p);
    text_ += p.substr(1);
    return line(typed);
  }
  // A further typed line read without a new prompt.
  Screen& line(std::string_view typed) {
    text_ += typed;
    text_ += '\n';
    return *this;
  }
  // The closing records of ABTERM.
  Screen& abnormal() { return rec(" ").rec(" ").rec(" ").rec(" ABNORMAL TERMINATION."); }
  const std::string& str() const { return text_; }

 private:
  void cc(std::string_view r) {
    if (!r.empty() && (r[0] == '0' || r[0] == '1')) text_ += '\n';
  }
  std::string text_;
};

// A console reading the given lines (echoed, as for scripted input).
struct Script {
  explicit Script(std::initializer_list<std::string_view> lines) {
    std::string s;
    for (auto l : lines) {
      s += l;
      s += '\n';
    }
    in.str(s);
  }
  std::istringstream in;
  std::ostringstream out;
  Console con{in, out, true};
};

// 5 past 9 in the morning on the 7th of March 2026: seeds 3*9*5 = 135 and 7*5*61 = 2135.
inline LocalTime fixedTime() {
  return LocalTime{2026, 3, 7, 9, 5, 0, 0};
}

inline std::string pad80(std::string_view s) {
  std::string r(s);
  r.resize(80, ' ');
  return r;
}

inline std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline void writeFile(const std::string& path, std::string_view text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

inline std::string joinLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// The settings list with the defaults in effect, as the menu shows it.
inline std::vector<std::string> defaultList(std::string_view seeds) {
  return {"0",
          "0",
          "0",
          "0",
          "0  1) MINIMUM SAMPLE SIZE (NUMBER OF LOCATIONS) FOR INCLUSION: 10",
          "   2) INITIAL SAMPLE SIZE TO DRAW:  3",
          "      INCREMENT OF SAMPLE SIZE BETWEEN DRAWS:   1",
          "   3) NUMBER OF BOOTSTRAP SAMPLES TO BE DRAWN: 1000",
          "   4) ESTIMATE COMPUTED BY DATE: NO",
          "   5) RANDOM NUMBER GENERATOR SEEDS:" + std::string(seeds),
          "   6) INPUT FORMAT: ",
          "      ANIMAL ID NUMBER      COL  11- 12",
          "      MONTH                      15- 16",
          "      DAY                        18- 19",
          "      YEAR                       21- 22",
          "      UTM NORTH COORDINATE       28- 33 (DIGITS AFTER IMPLIED DECIMAL:   1)",
          "      UTM EAST COORDINATE        40- 44 (DIGITS AFTER IMPLIED DECIMAL:   1)",
          "   7) \"CRITICAL VALUE\" FOR COMPUTING CONFIDENCE INTERVAL:    2.0",
          "   8) MAXIMUM NUMBER OF REGRESSION ITERATIONS FOR CONVERGENCE:   100",
          "   9) START REGRESSION WITH USER SPECIFIED VALUES? N"};
}

// The four records after the list, the last a prompt, answered with `typed`.
inline Screen& menuFooter(Screen& s, std::string_view typed) {
  return s.rec("0")
      .rec("0TO CHANGE ANY OF THE ABOVE, TYPE THE LINE NUMBER AND PRESS ENTER. ")
      .rec(" TO READ DEFAULTS SAVED FROM AN EARLIER RUN, TYPE R AND PRESS ENTER. ")
      .ask(" IF ALL ARE ACCEPTABLE, MERELY PRESS ENTER        >  ", typed);
}

// A fresh directory with a short name, so that file names stay within 80 characters.
class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = (std::filesystem::temp_directory_path() / "rbs.XXXXXX").string();
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    dir = t;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string path(std::string_view n) const { return (dir / n).string(); }
  std::filesystem::path dir;
};

// Runs `f`, which must end the run; returns how it ended.
template <class F>
Termination::Kind endsWith(F&& f, int* status = nullptr) {
  try {
    f();
  } catch (const Termination& t) {
    if (status) *status = t.status;
    return t.kind;
  }
  ADD_FAILURE() << "the run did not end";
  return Termination::Kind::Normal;
}

}  // namespace rb::test
