// rangeprep's messages about its options: the fault in words, arguments shown escaped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"

namespace {

namespace fs = std::filesystem;
using rb::test::runPrepExe;
using rb::test::Scratch;

// Each case adds its options to a command line that is otherwise complete, with a one-row input,
// so the exit status of 2 comes from those options. The first number is 2^64, one more than an
// unsigned 64-bit integer holds. The second fits in 64 bits even as seconds (99999999999 * 3600 is
// about 3.6e14), yet is refused as too long as well.
TEST(PrepMessages, OptionValuesAreJudgedAndShownAsTheyAre) {
  NEED_PREP_EXE();
  struct Case {
    std::vector<std::string> args;
    std::string first;  // the first line on standard error
  } cases[] = {
      {{"--every", "18446744073709551616s"},
       "rangeprep: --every: '18446744073709551616s' is longer than any tracking period"},
      {{"--every", "99999999999h"},
       "rangeprep: --every: '99999999999h' is longer than any tracking period"},
      {{"--thin", "2", "--thin", "5"},
       "rangeprep: --thin is given twice (each option may be given once)"},
      {{"--unit", "ha\r"}, "rangeprep: --unit wants m2, ha or km2, not 'ha\\r'"},
      {{"--unit", "\x1B]0;x\x07"}, "rangeprep: --unit wants m2, ha or km2, not '\\x1B]0;x\\x07'"},
  };
  for (const Case& c : cases) {
    Scratch s("prepmsg");
    s.write("in.csv", "a,t,e,n\nB,2023-06-01T08:00:00Z,600100,4400200\n");
    std::vector<std::string> args = {"--id", "a", "--time", "t", "--east", "e", "--north", "n"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    for (const char* f : {"in.csv", "loc.dat", "def.txt"}) args.push_back(f);
    const auto r = runPrepExe(s.dir(), args);
    EXPECT_EQ(r.status, 2) << c.first;
    // Only the text up to the first newline is compared, so further lines on standard error do not
    // matter.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first);
  }
}

}  // namespace
