// rangeprep run as a user runs it: the built command, real files, device nodes and FIFOs
// made under the test's own folder. What it must never do is touch a file it was not asked
// to write, or leave one output replaced when another failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "prep/options.hpp"
#include "support.hpp"

namespace {

namespace fs = std::filesystem;
using rb::test::fileLines;
using rb::test::kNobody;
using rb::test::runPrepExe;
using rb::test::Scratch;
using rb::test::slurp;

const std::string kCsv =
    "animal,time,e,n\n"
    "Elk A,2023-06-01T08:00Z,600100,4400100\n"
    "Elk B,2023-06-01T08:00Z,605100,4400300\n"
    "Elk A,2023-06-02T08:00Z,600900,4401200\n"
    "Elk B,2023-06-02T08:00Z,606000,4401000\n"
    "Elk A,2023-06-03T08:00Z,601500,4400500\n";

const std::vector<std::string> kCols = {"--id",   "animal", "--time",  "time",
                                        "--east", "e",      "--north", "n"};

std::vector<std::string> args(std::vector<std::string> extra,
                              const std::vector<std::string>& files) {
  std::vector<std::string> a = kCols;
  a.insert(a.end(), extra.begin(), extra.end());
  a.insert(a.end(), files.begin(), files.end());
  return a;
}

std::set<std::string> names(const fs::path& d) {
  std::set<std::string> s;
  for (const auto& e : fs::directory_iterator(d)) s.insert(e.path().filename().string());
  return s;
}

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode;
}

class PrepCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(rb::test::prepExe()))
      GTEST_SKIP() << "the rangeprep executable is not built at " << rb::test::prepExe().string()
                   << "; build the target rangeprep first";
    s.write("in.csv", kCsv);
  }
  std::string p(const std::string& n) const { return (s / n).string(); }
  Scratch s{"cmd"};
};

TEST_F(PrepCommand, HelpAndVersionAnswerAndExitZero) {
  auto r = runPrepExe(s.dir(), {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> help = rbtest::lines(r.out);
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.front(), "usage: rangeprep [options] INPUT.csv LOCATIONS-FILE DEFAULTS-FILE");
  for (const std::string want :
       {"  INPUT.csv          the export, comma-separated, UTF-8, LF or CR-LF line ends",
        "  LOCATIONS-FILE     the location file to write: one record per fix, the animals",
        "  DEFAULTS-FILE      the saved-defaults file to write: the run settings and the",
        "without the extension followed by -names.csv (elk.dat: elk-names.csv): one row per",
        "COL is a column's name in the header row (letter case aside) or its number,",
        "  --version          the version of rangeprep",
        "See README.md for running rangeboot on these files and reading its results."}) {
    EXPECT_NE(std::find(help.begin(), help.end(), want), help.end()) << want;
  }
  r = runPrepExe(s.dir(), {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(std::regex_match(r.out, std::regex("rangeprep [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << r.out;
  EXPECT_EQ(names(s.dir()), (std::set<std::string>{"in.csv"}));
}

TEST_F(PrepCommand, WritesTheThreeFilesAndSaysTheUnit) {
  const auto r = runPrepExe(s.dir(), args({}, {"in.csv", "elk.dat", "elk.def"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(names(s.dir()),
            (std::set<std::string>{"in.csv", "elk.dat", "elk.def", "elk-names.csv"}));
  EXPECT_EQ(slurp(s / "elk-names.csv"), "number,name,fixes,unit\n1,Elk A,3,ha\n2,Elk B,2,ha\n");
  const auto out = rbtest::lines(r.out);
  for (const std::string want : {"wrote 5 fixes of 2 animals to elk.dat",
                                 "wrote the animal numbers and names to elk-names.csv",
                                 "areas are in hectares (coordinates in centimetres with 4 "
                                 "implied decimals)"}) {
    EXPECT_NE(std::find(out.begin(), out.end(), want), out.end()) << want << "\n" << r.out;
  }
}

// Columns named by their number, counting from 1, give the same files as by name.
TEST_F(PrepCommand, ColumnsByNumberOrByName) {
  ASSERT_EQ(runPrepExe(s.dir(), args({}, {"in.csv", "a.dat", "a.def"})).status, 0);
  const auto r = runPrepExe(s.dir(), {"--id", "1", "--time", "2", "--east", "3", "--north", "4",
                                      "in.csv", "b.dat", "b.def"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(s / "b.dat"), slurp(s / "a.dat"));
  EXPECT_EQ(slurp(s / "b.def"), slurp(s / "a.def"));
  const auto bad = runPrepExe(s.dir(), {"--id", "33", "--time", "2", "--east", "3", "--north", "4",
                                        "in.csv", "c.dat", "c.def"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "rangeprep: in.csv: line 1: there is no column 33 (--id); the header has 4 columns\n");
  EXPECT_FALSE(fs::exists(s / "c.dat"));
}

// Outputs that exist are refused without --force, whichever of the three it is, and
// nothing is written.
TEST_F(PrepCommand, ExistingOutputsAreRefusedWithoutForce) {
  for (const std::string existing : {"loc.dat", "def.txt", "loc-names.csv"}) {
    Scratch t("exists");
    t.write("in.csv", kCsv);
    t.write(existing, "old\n");
    const auto r = runPrepExe(t.dir(), args({}, {"in.csv", "loc.dat", "def.txt"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "rangeprep: " + existing + " exists; give --force to replace it\n");
    EXPECT_EQ(slurp(t / existing), "old\n");
    EXPECT_EQ(names(t.dir()), (std::set<std::string>{"in.csv", existing}));
  }
}

// With --force the old files are replaced, only once all new ones are complete, and keep
// their permissions.
TEST_F(PrepCommand, ForceReplacesAllThreeAndKeepsTheirModes) {
  for (const std::string f : {"loc.dat", "def.txt", "loc-names.csv"}) {
    s.write(f, "old\n");
    fs::permissions(s / f, fs::perms(0640));
  }
  const auto r = runPrepExe(s.dir(), args({"--force"}, {"in.csv", "loc.dat", "def.txt"}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fileLines(s / "loc.dat").size(), 5u);
  EXPECT_EQ(slurp(s / "loc-names.csv"), "number,name,fixes,unit\n1,Elk A,3,ha\n2,Elk B,2,ha\n");
  EXPECT_NE(slurp(s / "def.txt"), "old\n");
  for (const std::string f : {"loc.dat", "def.txt", "loc-names.csv"})
    EXPECT_EQ(modeOf(s / f) & 07777, 0640u) << f;
  EXPECT_EQ(names(s.dir()),
            (std::set<std::string>{"in.csv", "loc.dat", "def.txt", "loc-names.csv"}));
}

// The input given again as an output, under another name: refused, the input untouched.
TEST_F(PrepCommand, TheInputIsNeverAnOutput) {
  fs::create_hard_link(s / "in.csv", s / "same.csv");
  fs::create_symlink("in.csv", s / "link.csv");
  for (const std::string target : {"same.csv", "link.csv"}) {
    const auto r = runPrepExe(s.dir(), args({"--force"}, {"in.csv", target, "def.txt"}));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "rangeprep: the input, the location file and the defaults file must be three "
              "different files\n");
  }
  EXPECT_EQ(slurp(s / "in.csv"), kCsv);
  EXPECT_EQ(names(s.dir()), (std::set<std::string>{"in.csv", "same.csv", "link.csv"}));
}

// A full device as the location file, and as the defaults file beside an old location
// file: the write fails with the reason, the device node stays, and no old file is replaced
// nor any new one left.
TEST_F(PrepCommand, AFullDeviceStaysAndNoOtherFileIsTouched) {
  if (::geteuid() != 0) GTEST_SKIP() << "making device nodes needs root";
  ASSERT_EQ(::mknod(p("myfull").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  auto r = runPrepExe(s.dir(), args({"--force"}, {"in.csv", "myfull", "a.def"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "rangeprep: writing myfull failed: No space left on device\n");
  EXPECT_TRUE(S_ISCHR(modeOf(s / "myfull")));
  EXPECT_EQ(names(s.dir()), (std::set<std::string>{"in.csv", "myfull"}));

  s.write("loc.dat", "old locations\n");
  s.write("loc-names.csv", "old map\n");
  r = runPrepExe(s.dir(), args({"--force"}, {"in.csv", "loc.dat", "myfull"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "rangeprep: writing myfull failed: No space left on device\n");
  EXPECT_EQ(slurp(s / "loc.dat"), "old locations\n");
  EXPECT_EQ(slurp(s / "loc-names.csv"), "old map\n");
  EXPECT_TRUE(S_ISCHR(modeOf(s / "myfull")));
  EXPECT_EQ(names(s.dir()),
            (std::set<std::string>{"in.csv", "myfull", "loc.dat", "loc-names.csv"}));
}

// A symlink to a FIFO: without a reader it is refused at once; with one, the records go
// through it. The link and the FIFO stay; no names map goes beside a FIFO.
TEST_F(PrepCommand, ASymlinkToAFifoIsWrittenThroughNeverReplaced) {
  ASSERT_EQ(::mkfifo(p("pipe").c_str(), 0666), 0);
  fs::create_symlink("pipe", s / "link");
  auto r = runPrepExe(s.dir(), args({"--force"}, {"in.csv", "link", "a.def"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "rangeprep: link is a FIFO that no process reads\n");
  EXPECT_EQ(names(s.dir()), (std::set<std::string>{"in.csv", "pipe", "link"}));

  // The test reads the FIFO: its read end is open before the command starts, and a write end
  // of its own keeps the reads from ending before the command has written (the few lines fit
  // the pipe's buffer).
  const int rfd = ::open(p("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(rfd, 0);
  const int wfd = ::open(p("pipe").c_str(), O_WRONLY);
  ASSERT_GE(wfd, 0);
  r = runPrepExe(s.dir(), args({"--force"}, {"in.csv", "link", "a.def"}));
  ::close(wfd);
  ASSERT_EQ(::fcntl(rfd, F_SETFL, 0), 0);
  std::string got;
  char buf[4096];
  for (ssize_t k; (k = ::read(rfd, buf, sizeof buf)) > 0;)
    got.append(buf, static_cast<std::size_t>(k));
  ::close(rfd);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(rbtest::lines(got).size(), 5u);
  const auto out = rbtest::lines(r.out);
  EXPECT_NE(std::find(out.begin(), out.end(), "wrote no names map: link is not a regular file"),
            out.end())
      << r.out;
  EXPECT_TRUE(S_ISLNK(modeOf(s / "link")));
  EXPECT_TRUE(S_ISFIFO(modeOf(s / "pipe")));
  EXPECT_EQ(names(s.dir()), (std::set<std::string>{"in.csv", "pipe", "link", "a.def"}));
}

// The defaults file in a folder the user cannot write to, the location file existing in a
// folder the user can: with --force the old location file stays as it was. Run as an
// ordinary user, since root may write anywhere.
TEST_F(PrepCommand, AReadOnlyFolderWithForceKeepsTheExistingLocationFile) {
  fs::create_directory(s / "w");
  fs::create_directory(s / "ro");
  s.write("w/loc.dat", "old locations\n");
  fs::permissions(s / "w", fs::perms(0777));
  fs::permissions(s / "w/loc.dat", fs::perms(0666));
  fs::permissions(s / "ro", fs::perms(0555));
  const int uid = ::geteuid() == 0 ? kNobody : -1;
  // The user must be able to run the command: a checkout in a folder closed to others
  // (a clone under /root) is not, so a copy in the scratch folder is run.
  fs::path exe = rb::test::prepExe();
  if (uid >= 0) {
    fs::create_directory(s / "bin");
    fs::copy_file(exe, s / "bin/rangeprep");
    fs::permissions(s / "bin", fs::perms(0755));
    fs::permissions(s / "bin/rangeprep", fs::perms(0755));
    exe = s / "bin/rangeprep";
  }
  const auto r =
      rb::test::runExe(exe, s.dir(), args({"--force"}, {"in.csv", "w/loc.dat", "ro/a.def"}), uid);
  fs::permissions(s / "ro", fs::perms(0755));
  if (r.status == 123)
    GTEST_SKIP() << "user " << uid << " cannot run " << exe.string()
                 << ": a folder above the temporary folder is closed to it";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "rangeprep: cannot create ro/a.def: Permission denied\n");
  EXPECT_EQ(slurp(s / "w/loc.dat"), "old locations\n");
  EXPECT_EQ(names(s / "w"), (std::set<std::string>{"loc.dat"}));
  EXPECT_TRUE(names(s / "ro").empty());
}

// Thinning: fixes outside the zone are counted among those written. 20 fixes in zone 18N,
// projected into 17N, every 2nd kept: 10 lie outside.
TEST_F(PrepCommand, FixesOutsideTheZoneAreCountedAsWritten) {
  if (!rb::prep::haveProj()) GTEST_SKIP() << "built without PROJ: --lon/--lat not available";
  std::string csv = "id,t,lon,lat\n";
  for (int k = 0; k < 20; ++k)
    csv += "Fisher,2023-01-" + std::string(k < 9 ? "0" : "") + std::to_string(k + 1) + "," +
           std::to_string(-77.5 + 0.001 * k) + ",45.0\n";
  s.write("gps.csv", csv);
  const auto r =
      runPrepExe(s.dir(), {"--id", "id", "--time", "t", "--lon", "lon", "--lat", "lat", "--thin",
                           "2", "--utm-zone", "17N", "gps.csv", "f.dat", "f.def"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(fileLines(s / "f.dat").size(), 10u);
  EXPECT_EQ(r.err,
            "rangeprep: warning: animal 1 (Fisher): 10 fixes lie outside UTM zone 17N; projected "
            "into that zone all the same, which enlarges areas away from it; --equal-area gives "
            "true areas\n");
}

// Southern Norway: a fix at exactly 3 E between 56 N and 64 N lies in zone 32.
TEST_F(PrepCommand, LongitudeThreeInSouthernNorwayIsZone32) {
  if (!rb::prep::haveProj()) GTEST_SKIP() << "built without PROJ: --lon/--lat not available";
  s.write("no.csv",
          "id,t,lon,lat\nA,2023-01-01,3.0,60.0\nA,2023-01-02,3.1,60.1\n"
          "A,2023-01-03,3.2,60.0\n");
  const auto r = runPrepExe(s.dir(), {"--id", "id", "--time", "t", "--lon", "lon", "--lat", "lat",
                                      "no.csv", "n.dat", "n.def"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto out = rbtest::lines(r.out);
  EXPECT_NE(std::find(out.begin(), out.end(), "                 UTM zone 32N (EPSG:32632)"),
            out.end())
      << r.out;
}

}  // namespace
