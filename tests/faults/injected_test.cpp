// The files after a write or a close that fails, made to fail by a preloaded library
// (tests/shim): every file holds whole sets of the run and nothing else, the same sets in
// each, and the exit status says the run did not end well. And the data of a file written
// whole reach the disk before it takes its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "cli/command.hpp"

namespace rbtest {
namespace {

const std::string kShim = std::string("LD_PRELOAD='") + RB_FAILSHIM +
                          "' ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 ";
const std::string kRun =
    "--settings defaults.def --output o.txt --report r.txt --csv c.csv --fits f.csv --seeds 11 "
    "22 --quiet locations.dat";
const char* const kFiles[] = {"o.txt", "r.txt", "c.csv", "f.csv"};

class Injected : public ::testing::Test {
 protected:
  Injected() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    s.copyExample("locations.dat");
    s.copyExample("defaults.def");
    Scratch lone(std::string("lone_") +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    lone.copyExample("locations.dat");
    lone.copyExample("defaults.def");
    const CmdResult r = runArgs(lone, kRun);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* f : kFiles) whole[f] = mask(lone.read(f));
  }
  void clean() const {
    for (const char* f : kFiles) fs::remove(s / f);
  }
  Scratch s;
  std::map<std::string, std::string> whole;  // the files of the run undisturbed
};

// The number of whole sets in a file that must be a prefix of the undisturbed run's file
// ending at a set boundary; -1 when it is not.
int setsIn(const std::string& file, const std::string& got, const std::string& all) {
  if (!all.starts_with(got)) return -1;
  const auto rows = lines(got);
  if (file == "o.txt" || file == "c.csv") {
    // rows of sample sizes 3 to 72, 3 to 48, 3 to 36 (the CSV after its header)
    const std::size_t ends[] = {0, 70, 116, 150};
    const std::size_t n = rows.size() - (file == "c.csv" && !rows.empty() ? 1 : 0);
    for (int k = 0; k < 4; ++k)
      if (ends[k] == n) return k;
    return -1;
  }
  return static_cast<int>(rows.size()) - 1;  // f.csv: a header and a row per set
}

TEST_F(Injected, AFailedWriteOfAnyFileLeavesEveryFileAtTheSameWholeSet) {
  for (const char* failing : kFiles) {
    SCOPED_TRACE(failing);
    clean();
    // Room for a little over half of the file: the write that passes it fails.
    const std::string limit = std::to_string(whole[failing].size() / 2 + 100);
    const CmdResult r =
        runArgs(s, kRun, kShim + "RB_SHIM_WRITE='" + std::string(failing) + ":" + limit + "'");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("WRITING TO THE ABOVE FILE FAILED: No space left on device"),
              std::string::npos)
        << r.err;
    const int sets = setsIn("o.txt", s.read("o.txt"), whole["o.txt"]);
    EXPECT_GE(sets, 0) << "the output file is not whole sets of the run";
    EXPECT_LT(sets, 3);
    EXPECT_EQ(setsIn("c.csv", s.read("c.csv"), whole["c.csv"]), sets);
    EXPECT_EQ(setsIn("f.csv", s.read("f.csv"), whole["f.csv"]), sets);
    // The report: the run's own records up to the same set, then why and how it ended.
    const auto rpt = lines(mask(s.read("r.txt")));
    const auto all = lines(whole["r.txt"]);
    std::size_t same = 0;
    while (same < rpt.size() && same < all.size() && rpt[same] == all[same]) ++same;
    int index = 0;
    for (std::size_t i = 0; i < same; ++i) index += all[i].starts_with("0HOME RANGE SIZE INDEX");
    EXPECT_EQ(index, sets);
    if (std::string(failing) != "r.txt") {
      ASSERT_EQ(rpt.size(), same + 3) << s.read("r.txt");
      EXPECT_EQ(rpt[same + 1], "   WRITING TO THE ABOVE FILE FAILED: No space left on device");
      EXPECT_EQ(rpt.back(), "0ABNORMAL TERMINATION.  MM-DD-YY  HH:MM:SS  ");
    }
  }
}

TEST_F(Injected, AFailedCloseOfAnyFileGivesANonZeroStatus) {
  struct Case {
    const char* file;
    const char* line;
  };
  const Case cases[] = {
      {"c.csv",
       "rangeboot: --csv c.csv could not be completed (the report and the output file "
       "are whole)"},
      {"f.csv",
       "rangeboot: --fits f.csv could not be completed (the report and the output file "
       "are whole)"},
      {"o.txt", "THE OUTPUT FILE OR THE PRINTED OUTPUT COULD NOT BE COMPLETED."},
      {"r.txt", "THE OUTPUT FILE OR THE PRINTED OUTPUT COULD NOT BE COMPLETED."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    clean();
    const CmdResult r = runArgs(s, kRun, kShim + "RB_SHIM_CLOSE=" + c.file);
    EXPECT_EQ(r.status, 1) << r.err;
    const auto err = lines(r.err);
    EXPECT_NE(std::find(err.begin(), err.end(), c.line), err.end()) << r.err;
    // What was written is all there: the close is what failed, not the data.
    for (const char* f : kFiles) EXPECT_TRUE(mask(s.read(f)) == whole[f]) << f;
  }
}

TEST_F(Injected, EveryFileWrittenWholeIsOnDiskBeforeItTakesItsName) {
  const fs::path prep = fs::path(RB_BINARY_DIR) / "rangeprep";
  if (!fs::exists(prep)) GTEST_SKIP() << "rangeprep is not built";
  s.write("in.csv",
          "animal,time,e,n\n"
          "Elk A,2023-06-01T08:00Z,600100,4400100\n"
          "Elk A,2023-06-02T08:00Z,600900,4401200\n"
          "Elk A,2023-06-03T08:00Z,601500,4400500\n");
  for (const char* f : {"loc.dat", "def.txt"}) s.write(f, "old\n");
  const std::string cmd = "cd '" + s.dir().string() + "' && " + kShim + "RB_SHIM_LOG=calls.log '" +
                          prep.string() +
                          "' --id animal --time time --east e --north n --force in.csv loc.dat "
                          "def.txt > prep.out 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << s.read("prep.out");
  std::set<std::string> synced;
  std::set<std::string> named;
  for (const auto& l : lines(s.read("calls.log"))) {
    const auto base = [](const std::string& p) { return fs::path(p).filename().string(); };
    if (l.starts_with("fsync ")) synced.insert(base(l.substr(6)));
    if (l.starts_with("rename ") || l.starts_with("link ")) {
      const auto from = l.substr(l.find(' ') + 1, l.rfind(' ') - l.find(' ') - 1);
      EXPECT_TRUE(synced.count(base(from))) << from << " took its name before it was synced";
      named.insert(base(l.substr(l.rfind(' ') + 1)));
    }
  }
  EXPECT_EQ(named, (std::set<std::string>{"loc.dat", "def.txt", "loc-names.csv"}));
}

}  // namespace
}  // namespace rbtest
