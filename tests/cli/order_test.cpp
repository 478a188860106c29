// Location files whose animals are not each in one piece: an animal's locations that come
// back after another animal's make a further set of it, and the run says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command.hpp"

namespace rbtest {
namespace {

TEST(AnimalOrder, AnAnimalThatComesBackIsNamedWithItsLine) {
  Scratch s("order");
  s.copyExample("defaults.def");
  // The example's animal 1 (lines 1-72), with its last 12 locations moved behind animal 3.
  std::vector<std::string> lines;
  {
    const std::string all = slurp(fs::path(RB_SOURCE_DIR) / "examples" / "locations.dat");
    std::size_t a = 0;
    for (std::size_t b; (b = all.find('\n', a)) != std::string::npos; a = b + 1)
      lines.push_back(all.substr(a, b - a));
  }
  ASSERT_EQ(lines.size(), 156u);
  std::vector<std::string> moved(lines.begin(), lines.begin() + 60);
  moved.insert(moved.end(), lines.begin() + 72, lines.end());
  moved.insert(moved.end(), lines.begin() + 60, lines.begin() + 72);
  s.write("locations.dat", moved);
  const CmdResult r =
      runArgs(s, "--settings defaults.def --output out.txt --report rpt.txt locations.dat");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string want =
      "WARNING: ANIMAL ID 1 COMES BACK AT LINE 145, AFTER ID 3:\n"
      "ITS LOCATIONS ARE NOT CONSECUTIVE IN THE FILE, SO THIS IS ANOTHER SET OF IT;\n"
      "SORT THE FILE BY ANIMAL TO ANALYSE ALL ITS LOCATIONS TOGETHER.\n";
  EXPECT_NE(r.err.find(want), std::string::npos) << r.err;
  EXPECT_NE(s.read("rpt.txt").find("0WARNING: ANIMAL ID 1 COMES BACK AT LINE 145, AFTER ID 3:"),
            std::string::npos);
  // Said once, for the set that comes back only.
  EXPECT_EQ(r.err.find("COMES BACK"), r.err.rfind("COMES BACK"));
}

}  // namespace
}  // namespace rbtest
