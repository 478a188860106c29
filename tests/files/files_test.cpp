#include "files/files.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/console.hpp"
#include "console/dattim.hpp"
#include "console/term.hpp"

namespace rb {
namespace {

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("rb_run_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string path(const char* n) { return (dir / n).string(); }
  std::filesystem::path dir;
};

TEST_F(FileTest, RecordsAreStoredWithTheirCarriageControl) {
  RecordFile f;
  ASSERT_TRUE(f.create(path("r.txt")));
  f.put("0TEXT");
  f.put("1PAGE");
  ASSERT_TRUE(f.close());
  std::ifstream in(path("r.txt"));
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "0TEXT\n1PAGE\n");
}

TEST_F(FileTest, AFullDeviceIsAFatalReportedError) {
  std::istringstream in;
  std::ostringstream out;
  Console con(in, out, true);
  RecordFile f;
  f.attach(con);
  ASSERT_TRUE(f.create("/dev/full"));
  try {
    for (int i = 0; i < 10000; ++i) f.put(" SOME RECORD OF THE REPORT");
    f.flush();
    FAIL() << "write error not reported";
  } catch (const Termination& t) {
    EXPECT_EQ(t.kind, Termination::Kind::Abnormal);
  }
  EXPECT_NE(out.str().find("/dev/full\n  WRITING TO THE ABOVE FILE FAILED"), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("ABNORMAL TERMINATION."), std::string::npos);
}

TEST_F(FileTest, PrinterPipeConvertsCarriageControl) {
  const std::string outp = path("printed");
  const std::string cmd = "cat > '" + outp + "'";
  const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
  RecordFile f;
  ASSERT_TRUE(f.pipeTo(argv));
  f.put("1TITLE");
  f.put("0AFTER BLANK");
  f.put(" PLAIN");
  ASSERT_TRUE(f.close());
  std::ifstream in(outp);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "\fTITLE\n\nAFTER BLANK\nPLAIN\n");
  const char* none[] = {"no-such-print-command-here", nullptr};
  EXPECT_FALSE(f.pipeTo(none));
}

TEST_F(FileTest, LinesOfLfAndCrLfFilesReadAlike) {
  {
    std::ofstream o(path("a"), std::ios::binary);
    o << "one\r\ntwo\r\n\r\nlast";
  }
  LineFile f;
  ASSERT_TRUE(f.open(path("a")));
  std::string line;
  bool bad = true;
  std::vector<std::string> got;
  while (f.next(line, bad)) {
    EXPECT_FALSE(bad);
    got.push_back(line);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "", "last"}));
  EXPECT_TRUE(f.atEnd());
}

TEST_F(FileTest, NulByteMarksTheLineBadAndDirectoriesDoNotOpen) {
  {
    std::ofstream o(path("b"), std::ios::binary);
    o << "ok\nbin" << '\0' << "ary\n";
  }
  LineFile f;
  ASSERT_TRUE(f.open(path("b")));
  std::string line;
  bool bad = false;
  ASSERT_TRUE(f.next(line, bad));
  EXPECT_FALSE(bad);
  EXPECT_FALSE(f.atEnd());
  ASSERT_TRUE(f.next(line, bad));
  EXPECT_TRUE(bad);
  EXPECT_FALSE(f.next(line, bad));
  EXPECT_FALSE(f.open(dir.string()));
  EXPECT_FALSE(f.open(path("missing")));
}

TEST_F(FileTest, ExistenceAndSameFile) {
  { std::ofstream o(path("c")); }
  EXPECT_TRUE(fileExists(path("c")));
  EXPECT_FALSE(fileExists(path("d")));
  EXPECT_TRUE(sameFile(path("c"), (dir / "." / "c").string()));
  std::filesystem::create_hard_link(path("c"), path("e"));
  EXPECT_TRUE(sameFile(path("c"), path("e")));
  EXPECT_FALSE(sameFile(path("c"), path("d")));
}

}  // namespace
}  // namespace rb
