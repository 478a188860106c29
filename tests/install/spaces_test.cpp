// The README's recipes for many files on a study whose file names hold blanks, and a Slurm
// task past the end of the seeds file, which must say why it stops.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "install/install.hpp"

namespace rbtest {
namespace {

// Each test gets its own scratch study, in which animal 2's files are given a blank in their names
// before any recipe runs. The constructor only records whether the install worked, so a test must
// assert on installed before it uses prefix.
class Spaces : public ::testing::Test {
 protected:
  Spaces() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    makeStudy(s);
    fs::rename(s / "data/animal2.dat", s / "data/animal 2.dat");
    fs::rename(s / "data/animal2-names.csv", s / "data/animal 2-names.csv");
    prefix = s / "prefix";
    installed = installInto(prefix, s / "install.log");
  }
  // Must run before a recipe that reads seeds.txt, and before expectLoneRuns.
  void makeSeeds() {
    s.write("seeds.sh", readmeBlock("cksum"));
    ASSERT_EQ(bash(recipeEnv(s, prefix) + "bash -euo pipefail seeds.sh"), 0);
  }
  // Every file of seeds.txt (path, seeds, tab-separated) run alone gives the study's output
  // file.
  void expectLoneRuns() {
    const auto seeds = lines(s.read("seeds.txt"));
    ASSERT_EQ(seeds.size(), 3u);
    for (const auto& line : seeds) {
      // With no tab at all, t1 is npos and t1 + 1 wraps to 0, so the second search fails too and
      // the one check on t2 covers both tabs.
      const auto t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
      ASSERT_NE(t2, std::string::npos) << line;
      const std::string file = line.substr(0, t1);
      // For "data/animal 2.dat", tab, "7", tab, "9", t1 is 17 and t2 is 19, which gives s1 "7" and
      // s2 "9".
      const std::string s1 = line.substr(t1 + 1, t2 - t1 - 1), s2 = line.substr(t2 + 1);
      const std::string stem = file.substr(0, file.size() - 4);
      // A fresh folder holding just the settings and this one data file, so nothing the study run
      // wrote can reach the lone run.
      Scratch alone("lone");
      fs::create_directories(alone / "data");
      fs::copy_file(s / "study.def", alone / "study.def");
      fs::copy_file(s / file, alone / file);
      ASSERT_EQ(bash("cd " + quote(alone.dir().string()) + " && " +
                     quote((prefix / "bin/rangeboot").string()) + " --settings study.def --seeds " +
                     s1 + " " + s2 + " --quiet --output " + quote(stem + ".out") + " --report " +
                     quote(stem + ".rpt") + " " + quote(file)),
                0)
          << line;
      // Two empty outputs would compare equal, so the lone one must hold something first.
      EXPECT_FALSE(alone.read(stem + ".out").empty()) << stem;
      EXPECT_EQ(s.read(stem + ".out"), alone.read(stem + ".out")) << stem;
    }
  }
  Scratch s;
  fs::path prefix;
  bool installed = false;
};

TEST_F(Spaces, GnuParallelOnOneMachineTakesNamesWithBlanks) {
  if (!haveProgram("parallel")) GTEST_SKIP() << "GNU parallel is not installed (Debian: parallel)";
  ASSERT_TRUE(installed) << s.read("install.log");
  makeSeeds();
  s.write("one.sh", readmeBlock("parallel --colsep"));
  ASSERT_EQ(bash(recipeEnv(s, prefix) + "bash -euo pipefail one.sh < /dev/null > one.out 2>&1"), 0)
      << s.read("one.out");
  expectLoneRuns();
}

TEST_F(Spaces, SlurmTasksTakeNamesWithBlanksAndATaskPastTheEndSaysSo) {
  ASSERT_TRUE(installed) << s.read("install.log");
  makeSeeds();
  s.write("study.sbatch", readmeBlock("#SBATCH"));
  // One task for each of the three lines of seeds.txt; expectLoneRuns needs the output of all
  // three.
  for (int task = 1; task <= 3; ++task)
    ASSERT_EQ(bash(recipeEnv(s, prefix) + "SLURM_ARRAY_TASK_ID=" + std::to_string(task) +
                   " SLURM_CPUS_PER_TASK=2 bash study.sbatch < /dev/null > task.out 2>&1"),
              0)
        << s.read("task.out");
  expectLoneRuns();
  // Both streams go to task.out and the whole text is compared, so a further line from the shell
  // or the script would fail the test.
  EXPECT_EQ(bash(recipeEnv(s, prefix) +
                 "SLURM_ARRAY_TASK_ID=4 bash study.sbatch < /dev/null > task.out 2>&1"),
            1);
  EXPECT_EQ(s.read("task.out"), "task 4: seeds.txt has no line 4\n");
}

}  // namespace
}  // namespace rbtest
