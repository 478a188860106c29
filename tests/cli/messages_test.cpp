// Messages about arguments and settings files: what is wrong, in words, with the
// arguments' control characters escaped.
#include <gtest/gtest.h>

#include <string>

#include "cli/command.hpp"

namespace rbtest {
namespace {

TEST(Messages, ArgumentsAndSettingsFilesAreNamedAsTheyAre) {
  Scratch s("messages");
  s.copyExample("locations.dat");
  s.copyExample("defaults.def");
  s.write("bom.def", "\xEF\xBB\xBF" + s.read("defaults.def"));
  struct Case {
    std::string args, err;
  } cases[] = {
      // A seed read from a CR-LF list keeps its CR.
      {"--seeds 12 \"$(printf '34\\r')\" --output o.txt --report r.txt locations.dat",
       "rangeboot: --seeds: 34\\r is not a seed from 1 to 32767\n"},
      {"--seeds \"$(printf '\\033]0;x\\007')\" 5 --output o.txt --report r.txt locations.dat",
       "rangeboot: --seeds: \\x1B]0;x\\x07 is not a seed from 1 to 32767\n"},
      {"--settings bom.def --output o.txt --report r.txt locations.dat",
       "rangeboot: bom.def: record 1 (MINIMUM SAMPLE SIZE): the file begins with a byte-order "
       "mark: save it as plain text without one\n"},
  };
  for (const Case& c : cases) {
    const CmdResult r = runArgs(s, c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
}

}  // namespace
}  // namespace rbtest
