// `cmake --install` puts the three commands and their man pages under a prefix, a user's own
// (~/.local) as well as /usr/local; the installed commands run from there, the man pages
// render without a warning and name every option of their command's --help, and the
// commands of the README and docs/cluster.md run as written against the installed tree.
#include "install/install.hpp"

#include <regex>
#include <set>

namespace rbtest {
namespace {

const std::vector<std::string> kCommands{"rangeboot", "rangeplot", "rangeprep"};

class Install : public ::testing::Test {
 protected:
  Install() : s(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    fs::create_directories(s / "home");
    prefix = s / "home/.local";
    installed = installInto(prefix, s / "install.log");
  }
  Scratch s;
  fs::path prefix;
  bool installed = false;
};

TEST_F(Install, PutsTheCommandsAndTheirManPagesUnderAUsersPrefix) {
  ASSERT_TRUE(installed) << s.read("install.log");
  for (const auto& c : kCommands) {
    const fs::path exe = prefix / "bin" / c;
    ASSERT_TRUE(fs::is_regular_file(exe)) << exe;
    EXPECT_EQ(access(exe.c_str(), X_OK), 0) << exe;
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/man/man1" / (c + ".1"))) << c;
    // Found on PATH alone, it tells its version as the built one does.
    const std::string env = "PATH=" + quote((prefix / "bin").string()) + ":/usr/bin:/bin ";
    ASSERT_EQ(bash(env + c + " --version > " + quote((s / (c + ".v")).string())), 0) << c;
    ASSERT_EQ(bash(quote(std::string(RB_BINARY_DIR) + "/" + c) + " --version > " +
                   quote((s / (c + ".b")).string())),
              0);
    EXPECT_EQ(s.read(c + ".v"), s.read(c + ".b"));
    EXPECT_TRUE(s.read(c + ".v").starts_with(c + " ")) << s.read(c + ".v");
  }
  // Nothing but the commands and their pages is put there.
  std::set<std::string> got;
  for (const auto& e : fs::recursive_directory_iterator(prefix))
    if (e.is_regular_file()) got.insert(fs::relative(e.path(), prefix).string());
  EXPECT_EQ(got, (std::set<std::string>{"bin/rangeboot", "bin/rangeplot", "bin/rangeprep",
                                        "share/man/man1/rangeboot.1", "share/man/man1/rangeplot.1",
                                        "share/man/man1/rangeprep.1"}));
  // A user other than root runs the installed commands from there. (The install itself
  // needs no more than a prefix the user may write: this test installs as whoever runs it.)
  if (geteuid() == 0 && haveProgram("setpriv")) {
    fs::permissions(s.dir(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(s / "nobody");
    ASSERT_EQ(chown((s / "nobody").c_str(), 65534, 65534), 0);
    const std::string as = "cd " + quote((s / "nobody").string()) +
                           " && setpriv --reuid=65534 --regid=65534 --clear-groups ";
    EXPECT_EQ(bash(as + quote((prefix / "bin/rangeboot").string()) + " --help > out.txt"), 0);
    EXPECT_NE(s.read("nobody/out.txt").find("Usage: rangeboot"), std::string::npos);
  }
}

TEST_F(Install, ManPagesRenderWithoutWarnings) {
  ASSERT_TRUE(installed) << s.read("install.log");
  if (!haveProgram("groff")) GTEST_SKIP() << "groff is not installed (Debian: groff-base)";
  for (const auto& c : kCommands) {
    const std::string page = quote((prefix / "share/man/man1" / (c + ".1")).string());
    // -ww: every warning; -z: no output, only the warnings.
    EXPECT_EQ(
        bash("groff -man -Tutf8 -ww -z " + page + " > " + quote((s / "w").string()) + " 2>&1"), 0);
    EXPECT_EQ(s.read("w"), "") << c;
    if (haveProgram("man")) {
      EXPECT_EQ(bash("MANWIDTH=80 man -l " + page + " > " + quote((s / "m").string()) + " 2>&1"),
                0);
      const std::string m = s.read("m");
      EXPECT_NE(m.find("NAME"), std::string::npos) << m;
      EXPECT_NE(m.find("SYNOPSIS"), std::string::npos) << m;
      EXPECT_NE(m.find(c + " - "), std::string::npos) << m;
    }
  }
}

TEST_F(Install, ManPagesNameEveryOptionOfTheHelp) {
  ASSERT_TRUE(installed) << s.read("install.log");
  static const std::regex option(R"((^|\s)(--[a-z][a-z0-9-]*))");
  for (const auto& c : kCommands) {
    ASSERT_EQ(
        bash(quote((prefix / "bin" / c).string()) + " --help > " + quote((s / "help").string())),
        0);
    const std::string page = s.read("home/.local/share/man/man1/" + c + ".1");
    std::set<std::string> options;
    for (const auto& l : lines(s.read("help")))
      for (std::sregex_iterator it(l.begin(), l.end(), option), end; it != end; ++it)
        options.insert((*it)[2]);
    EXPECT_GT(options.size(), 2u) << c;
    for (const auto& o : options) {
      // roff writes each hyphen of an option as \-.
      const std::string roff = std::regex_replace(o, std::regex("-"), "\\-");
      EXPECT_NE(page.find(roff), std::string::npos) << c << ".1 does not name " << o;
    }
  }
}

TEST_F(Install, ReadmeCommandsRunAsWrittenOnTheInstalledTree) {
  ASSERT_TRUE(installed) << s.read("install.log");
  // The users' pages' blocks run from the top of a copy of the repository's examples, in a
  // study folder, with a small GPS export for rangeprep: two animals of 12 fixes, a day
  // apart, in longitude and latitude.
  makeStudy(s);
  fs::create_directories(s / "examples");
  for (const char* f : {"locations.dat", "defaults.def", "answers.txt"})
    fs::copy_file(fs::path(RB_SOURCE_DIR) / "examples" / f, s / "examples" / f);
  std::string csv = "animal,timestamp,lon,lat\n";
  for (int a = 0; a < 2; ++a)
    for (int i = 0; i < 12; ++i) {
      char row[96];
      std::snprintf(row, sizeof row, "%s,2026-03-%02dT06:00:00,%.5f,%.5f\n", a == 0 ? "Ann" : "Bo",
                    i + 1, 10.0 + 0.01 * ((i * 7) % 5) + 0.2 * a, 50.0 + 0.01 * ((i * 3) % 7));
      csv += row;
    }
  s.write("fixes.csv", csv);
  int run = 0;
  for (const auto& block : readmeBlocks()) {
    // The build and install, the recipes for other machines (tests/install's hosts and
    // Slurm tests run those) and the scripts of the checkout are not for this folder.
    if (block.find("cmake") != std::string::npos || block.find("--sshlogin") != std::string::npos ||
        block.find("#SBATCH") != std::string::npos || block.find("scripts/") != std::string::npos)
      continue;
    s.write("block.sh", block);
    const int st = bash(recipeEnv(s, prefix) + "bash -euo pipefail block.sh < /dev/null > " +
                        "block.out 2>&1");
    EXPECT_EQ(st, 0) << block << s.read("block.out");
    ++run;
  }
  EXPECT_GE(run, 4);  // the GPS export, the command line, the seeds file, GNU parallel
  for (const char* f : {"locs.dat", "locs.out", "locs.rpt", "output.txt", "fits.csv", "curves.svg",
                        "seeds.txt", "data/animal1.out", "data/animal3.fits.csv"})
    EXPECT_TRUE(fs::is_regular_file(s / f)) << f;
  // The local GNU parallel recipe gives each file the results of its lone run.
  expectLoneRunsMatch(s, prefix);
}

}  // namespace
}  // namespace rbtest
