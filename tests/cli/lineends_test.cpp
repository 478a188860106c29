// Location files as exports and interrupted copies leave them: LF, CR-LF and CR line ends,
// lines that stop before the format's last column where the last fields may be blank, and
// a last line without a line end cut exactly one column short of where its fields end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/command.hpp"

namespace rbtest {
namespace {

// Twenty locations of one animal in the example's columns (26 wide).
std::vector<std::string> records() {
  std::vector<std::string> v;
  for (long k = 0; k < 20; ++k) {
    char l[64];
    std::snprintf(l, sizeof l, " 1  1 %2ld 26 %7ld %6ld", k + 1, 4499000 + (k * 211) % 2001,
                  499000 + (k * 101) % 2001);
    v.push_back(l);
  }
  return v;
}

std::string joined(const std::vector<std::string>& rows, const std::string& end) {
  std::string s;
  for (const auto& r : rows) s += r + end;
  return s;
}

// A CSV table of the twenty locations read: the header, sizes 3 to 19 and all locations,
// the step of all locations with 20 fixes.
bool allTwenty(const std::string& csv) {
  const auto rows = lines(csv);
  if (rows.size() != 19) return false;
  std::string f = rows.back();
  for (int k = 0; k < 4; ++k) f = f.substr(f.find(',') + 1);
  return f.starts_with("20,20,");
}

const std::string kRun =
    "--settings defaults.def --output o.txt --report r.txt --csv c.csv --replace --quiet "
    "in.dat";

std::string incomplete(int stop, int end, const std::string& shown) {
  return "INCOMPLETE LAST LINE IN DATA: IT HAS NO LINE END AND STOPS AT COLUMN " +
         std::to_string(stop) + ", BEFORE\n COLUMN " + std::to_string(end) +
         " WHERE ITS FIELDS END\nLINE 20 OF THE INPUT FILE:\n" + shown + "\n";
}

// The example's columns (fields end at 26), whatever the line ends: a last line without a
// line end is whole at column 26 and cut at 25; a CR-LF file cut between its CR and LF is
// whole.
TEST(LineEnds, ALastLineWithoutALineEndIsCutOneColumnShortOfItsFields) {
  Scratch s("lineends_cut");
  s.copyExample("defaults.def");
  const auto rows = records();
  const std::string last = rows.back();
  const std::string most = joined({rows.begin(), rows.end() - 1}, "\n");
  const std::string mostCrLf = joined({rows.begin(), rows.end() - 1}, "\r\n");
  const std::string mostCr = joined({rows.begin(), rows.end() - 1}, "\r");
  struct Case {
    const char* what;
    std::string content;
    int status;
  };
  const Case cases[] = {
      {"LF, whole", most + last, 0},
      {"LF, one column short", most + last.substr(0, 25), 1},
      {"CR-LF, whole", mostCrLf + last, 0},
      {"CR-LF, one column short", mostCrLf + last.substr(0, 25), 1},
      {"CR-LF, cut between CR and LF", mostCrLf + last + "\r", 0},
      {"CR, whole", mostCr + last, 0},
      {"CR, one column short", mostCr + last.substr(0, 25), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.write("in.dat", c.content);
    const CmdResult r = runArgs(s, kRun);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_TRUE(allTwenty(s.read("c.csv"))) << s.read("c.csv");
    } else {
      EXPECT_TRUE(r.err.starts_with(incomplete(25, 26, last.substr(0, 25)))) << r.err;
    }
  }
}

// Saved defaults that put the dates after the coordinates, not by date: lines may stop
// where the coordinates end (column 17) or anywhere in the blank dates, their line end
// then falling inside a date field. Every line end reads the same locations.
TEST(LineEnds, LinesMayStopBeforeTheFormatsLastColumnWhateverTheirLineEnds) {
  Scratch s("lineends_short");
  std::vector<std::string> def =
      lines(rbtest::slurp(fs::path(RB_SOURCE_DIR) / "examples/defaults.def"));
  ASSERT_GE(def.size(), 12u);
  ASSERT_EQ(def[3], "N");
  def[5] = "(T 1,I2,T19,I2,T22,I2,T25,I2,T 4,F7.2,T12,F6.2)";
  const std::vector<std::string> columns = {"  1  2", " 19 20",    " 22 23",
                                            " 25 26", "  4 10  2", " 12 17  2"};
  std::copy(columns.begin(), columns.end(), def.begin() + 6);
  s.write("defaults.def", joined(def, "\n"));
  // ID, north and east of the example's records in the new columns: 17 wide.
  std::vector<std::string> rows;
  for (const auto& r : records())
    rows.push_back(r.substr(0, 2) + ' ' + r.substr(12, 7) + ' ' + r.substr(20, 6));
  std::string want;
  for (const auto& [width, end] : std::vector<std::pair<std::size_t, std::string>>{{17, "\n"},
                                                                                   {17, "\r\n"},
                                                                                   {17, "\r"},
                                                                                   {18, "\r\n"},
                                                                                   {19, "\r"},
                                                                                   {20, "\r\n"},
                                                                                   {21, "\r"}}) {
    SCOPED_TRACE("width " + std::to_string(width) +
                 (end == "\n"   ? " LF"
                  : end == "\r" ? " CR"
                                : " CR-LF"));
    std::string content;
    for (const auto& r : rows) content += r + std::string(width - r.size(), ' ') + end;
    s.write("in.dat", content);
    const CmdResult r = runArgs(s, kRun);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string csv = s.read("c.csv");
    if (want.empty()) want = csv;
    EXPECT_EQ(csv, want);
  }
  EXPECT_TRUE(allTwenty(want)) << want;
  // The last line without a line end is cut when it stops before the dates end.
  s.write("in.dat", joined({rows.begin(), rows.end() - 1}, "\r\n") + rows.back().substr(0, 16));
  const CmdResult cut = runArgs(s, kRun);
  EXPECT_EQ(cut.status, 1);
  EXPECT_TRUE(cut.err.starts_with(incomplete(16, 26, rows.back().substr(0, 16)))) << cut.err;
}

}  // namespace
}  // namespace rbtest
