// Repeated positions through the built command: a location that repeats one before it in
// its set stays where it is (to within the smallest step), unless the earlier versions' move
// of 0.01 is asked for, on the command line and in the dialogue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command.hpp"

namespace rbtest {
namespace {

// A square of 100 m by 100 m (1 ha) in the example's columns (whole metres, two implied
// decimals: hectometres), its corners and the middles of its sides, with the north-east
// corner fixed three more times (a den).
std::string denSquare() {
  const int fixes[][2] = {{4512300, 511900}, {4512300, 512000}, {4512400, 511900},
                          {4512400, 512000}, {4512300, 511950}, {4512350, 512000},
                          {4512400, 511950}, {4512350, 511900}, {4512400, 512000},
                          {4512400, 512000}, {4512400, 512000}};
  std::string out;
  int day = 1;
  for (const auto& f : fixes) {
    char b[64];
    std::snprintf(b, sizeof b, " 4  3 %2d 26 %7d %6d\n", day++, f[0], f[1]);
    out += b;
  }
  return out;
}

double field(const std::string& csv, const std::string& name) {
  const auto l = lines(csv);
  EXPECT_EQ(l.size(), 2u) << csv;
  if (l.size() != 2) return -1;
  std::size_t col = 0;
  for (std::size_t at = 0, next = 0; at <= l[0].size(); at = next + 1, ++col) {
    next = l[0].find(',', at);
    if (next == std::string::npos) next = l[0].size();
    if (l[0].substr(at, next - at) != name) continue;
    std::size_t b = 0;
    for (std::size_t k = 0; k < col; ++k) b = l[1].find(',', b) + 1;
    return std::strtod(l[1].c_str() + b, nullptr);
  }
  ADD_FAILURE() << "no column " << name;
  return -1;
}

class Repeats : public ::testing::Test {
 protected:
  Repeats() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    s.copyExample("defaults.def");
    s.write("den.dat", denSquare());
  }
  Scratch s;
};

// The area of all fixes is the square's own by default, and 1.015 ha with the move of
// 0.01 (the den's three repeats 1, 2 and 3 m east of it); the output file's last entry
// shows the same.
TEST_F(Repeats, TheDensSquareIsOneHectareUnlessTheOldMoveIsAsked) {
  struct Case {
    const char* option;
    double area;
    const char* printed;  // SAM and ESTIMATE of the entry of all fixes
  };
  const Case cases[] = {{"", 1.0, " 11      1.00"},
                        {"--repeat-move smallest", 1.0, " 11      1.00"},
                        {"--repeat-move 0.01", 1.015, " 11      1.02"}};
  for (const auto& c : cases) {
    const CmdResult r =
        runArgs(s, std::string("--settings defaults.def --seeds 11 12 --quiet ") + c.option +
                       " --replace --output den.out --report den.rpt"
                       " --fits den.fits.csv den.dat");
    ASSERT_EQ(r.status, 0) << c.option << ": " << r.err;
    EXPECT_NEAR(field(s.read("den.fits.csv"), "area_all"), c.area, 1e-9) << c.option;
    const auto out = lines(s.read("den.out"));
    ASSERT_FALSE(out.empty()) << c.option;
    EXPECT_EQ(out.back().substr(27, 13), c.printed) << c.option;
  }
}

TEST_F(Repeats, TheMoveIsOneOfTwoWords) {
  for (const char* bad : {"--repeat-move", "--repeat-move 0.02", "--repeat-move Smallest"}) {
    const CmdResult r = runArgs(s, std::string(bad) + " --output o.txt --report r.txt den.dat");
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--repeat-move needs smallest or 0.01"), std::string::npos)
        << bad << ": " << r.err;
  }
}

// The dialogue moves repeats by the smallest step too; started with --repeat-move 0.01
// alone it moves them as earlier versions did, and its files are the command line's.
TEST_F(Repeats, TheDialogueTakesTheMoveFromItsOnlyOption) {
  const std::string answers = "den.dat\nden.out\nN\nden.rpt\nR\ndefaults.def\n\nN\n";
  for (const char* move : {"smallest", "0.01"}) {
    s.write("answers.in", answers);
    const std::string cmd = "cd '" + s.dir().string() +
                            "' && timeout 60 '" RB_EXE "' --repeat-move " + move +
                            " < answers.in > console.out 2>&1; echo $? > rc";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_EQ(std::atoi(s.read("rc").c_str()), 0) << s.read("console.out");
    const std::string dialogue = s.read("den.out");
    const std::vector<std::string> out = lines(dialogue);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().substr(27, 13),
              std::string(move) == "0.01" ? " 11      1.02" : " 11      1.00");
    fs::remove(s / "den.out");
    fs::remove(s / "den.rpt");
    // The dialogue's seeds are the saved defaults' (1234, 5678).
    const CmdResult r = runArgs(s, std::string("--settings defaults.def --quiet --repeat-move ") +
                                       move + " --output den.out --report den.rpt den.dat");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s.read("den.out"), dialogue) << move;
    fs::remove(s / "den.out");
    fs::remove(s / "den.rpt");
  }
}

}  // namespace
}  // namespace rbtest
