// From a CSV export to a finished analysis: rangeprep, then rangeboot loading the saved
// defaults and accepting them, with no column dialogue.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

using rb::test::fileLines;
namespace fs = std::filesystem;
using rb::test::runPrep;
using rb::test::Scratch;

int countLines(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const auto& l : lines) n += l == text;
  return n;
}

int countPrefixed(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
  return n;
}

TEST(EndToEnd, PreparedFilesRunWithTheSavedDefaultsAlone) {
  const fs::path exe = fs::path(RB_BINARY_DIR) / "rangeboot";
  if (!fs::exists(exe))
    GTEST_SKIP() << "the rangeboot executable is not built at " << exe.string()
                 << "; build the target rangeboot first";

  Scratch s("e2e");
  // Three animals, rows interleaved as a tracking database exports them; 14, 12 and 11 fixes
  // scattered over a few kilometres.
  const std::vector<std::string> names = {"\"Elk, 17\"", "Elk 22", "\"Elk \"\"Ola\"\"\""};
  const std::vector<int> fixes = {14, 12, 11};
  std::string csv = "animal,timestamp,utm_e,utm_n\r\n";
  unsigned long r = 12345;
  auto next = [&r] {
    r = (r * 1103515245UL + 12345UL) % 2147483648UL;
    return static_cast<int>(r % 3000);
  };
  for (int day = 1; day <= 14; ++day)
    for (std::size_t a = 0; a < names.size(); ++a) {
      if (day > fixes[a]) continue;
      csv += names[a] + ",2023-06-" + (day < 10 ? "0" : "") + std::to_string(day) + "T08:00:00Z," +
             std::to_string(600000 + 5000 * static_cast<int>(a) + next()) + "," +
             std::to_string(4400000 + next()) + ".5\r\n";
    }
  s.write("fixes.csv", csv);
  const auto prep =
      runPrep(s, {"--id", "animal", "--time", "timestamp", "--east", "utm_e", "--north", "utm_n"},
              "fixes.csv", "elk.dat", "elk.def");
  ASSERT_EQ(prep.status, 0) << prep.err;

  // The dialogue: input, output, no printer, printed-output file, R and the defaults file,
  // ENTER to accept, N to the save question.
  s.write("answers.in", "elk.dat\nout.dat\nN\nreport.txt\nR\nelk.def\n\nN\n");
  const std::string cmd =
      "cd '" + s.dir().string() + "' && '" + exe.string() + "' < answers.in > console.out 2>&1";
  const int st = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
  const std::string console = rb::test::slurp(s / "console.out");
  EXPECT_NE(console.find("\nNORMAL TERMINATION.\nStop - Program terminated.\n"), std::string::npos)
      << console;
  EXPECT_EQ(console.find("ABNORMAL"), std::string::npos) << console;
  EXPECT_EQ(console.find("INPUT FORMAT:  ENTER THE BEGINNING AND ENDING COLUMN NUMBERS"),
            std::string::npos)
      << "column dialogue was run";

  const auto report = fileLines(s / "report.txt");
  const std::vector<std::string> pertxt = {" 6/ 1/23 -  6/14/23", " 6/ 1/23 -  6/12/23",
                                           " 6/ 1/23 -  6/11/23"};
  for (int id = 1; id <= 3; ++id) {
    EXPECT_EQ(countLines(report, "   ANIMAL ID:  " + std::to_string(id)), 1) << id;
    // The last entry of each table uses all of the animal's locations.
    const std::string n = std::to_string(fixes[id - 1]);
    EXPECT_EQ(countPrefixed(report,
                            "  " + std::to_string(id) + " " + pertxt[id - 1] + "  " + n + "  " + n),
              1)
        << id;
  }
  EXPECT_EQ(countLines(report,
                       "                       NO. POINTS    HOME RANGE AREA    "
                       "X=NORMAL, Y=PERCENTILE"),
            3);
  EXPECT_EQ(countPrefixed(report, "0HOME RANGE SIZE INDEX"), 3);
  EXPECT_EQ(countPrefixed(report, "0NORMAL TERMINATION.  "), 1);
}

}  // namespace
