#include "files/files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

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
  // The records may sit in a buffer, so the failure may come from a put or from the flush; either
  // must throw. FAIL is reached only when neither did.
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
  // The 1 becomes a form feed, the 0 an empty line before the text, and the blank is dropped.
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
  // Starts true so that the loop shows next clearing it for a good line.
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

// The reader takes the file a block at a time: lines, line ends and faults that straddle
// its blocks read as any other.
TEST_F(FileTest, LinesAcrossTheReadersBlocksReadWhole) {
  constexpr std::size_t B = LineFile::kBlock;
  std::string text;
  std::vector<std::string> want;
  // A line of filler that makes the file `size` bytes long, then its line end.
  const auto lineUpTo = [&](std::size_t size, const std::string& end) {
    want.push_back(std::string(size - text.size(), 'x'));
    text += want.back() + end;
  };
  lineUpTo(B - 1, "\r\n");    // CR the block's last byte, its LF the next block's first
  lineUpTo(2 * B - 1, "\r");  // a CR alone as a block's last byte
  want.push_back("y");        // ... before a line that is not empty
  text += "y\n";
  lineUpTo(3 * B, "\n");      // an LF as a block's first byte
  lineUpTo(4 * B - 1, "\r");  // a CR alone as a block's last byte, before an empty line
  want.push_back("");
  text += "\r";
  std::mt19937 g(20270102);
  const char* const ends[] = {"\n", "\r\n", "\r"};
  while (text.size() < 6 * B) {
    std::string line(g() % 300, ' ');
    for (char& c : line) c = static_cast<char>('!' + g() % 90);
    want.push_back(line);
    text += line + ends[g() % 3];
  }
  want.push_back("the last line, without a line end");
  text += want.back();
  {
    std::ofstream o(path("blocks"), std::ios::binary);
    o << text;
  }
  LineFile f;
  ASSERT_TRUE(f.open(path("blocks")));
  std::string line;
  LineFile::Fault fault = LineFile::Fault::None;
  for (std::size_t k = 0; k < want.size(); ++k) {
    ASSERT_TRUE(f.next(line, fault)) << k;
    EXPECT_EQ(fault, LineFile::Fault::None) << k;
    // A line is kept up to kKeep characters.
    EXPECT_TRUE(line == want[k].substr(0, LineFile::kKeep)) << k;
    EXPECT_EQ(f.lineNo(), static_cast<long long>(k + 1));
    EXPECT_EQ(f.ended(), k + 1 < want.size()) << k;
  }
  EXPECT_TRUE(f.atEnd());
  EXPECT_FALSE(f.next(line, fault));
}

TEST_F(FileTest, AFaultOfALineIsFoundWhereverTheLineLies) {
  constexpr std::size_t B = LineFile::kBlock, M = LineFile::kMaxLine, K = LineFile::kKeep;
  struct Case {
    const char* what;
    std::string text;
    LineFile::Fault fault;  // of the second line
    std::string kept;       // of the second line
  };
  const std::string pad(B - 10, 'p');
  const std::string nulAcross = std::string(9, 'a') + '\0' + "bc";  // NUL a block's first
  const std::string longest(M, 'm');
  const std::string tooLong = std::string(M, 'm') + "m";
  const std::string nulTooLong = std::string(100, 'n') + '\0' + tooLong;
  const Case cases[] = {
      {"a NUL as a block's first byte", pad + "\n" + nulAcross + "\nnext\n", LineFile::Fault::Nul,
       nulAcross},
      {"a line of the greatest length", pad + "\n" + longest + "\r\nnext\n", LineFile::Fault::None,
       longest.substr(0, K)},
      {"a line past the greatest length", pad + "\n" + tooLong + "\n", LineFile::Fault::TooLong,
       tooLong.substr(0, K)},
      {"a NUL in a line past the greatest length", pad + "\n" + nulTooLong + "\n",
       LineFile::Fault::Nul, nulTooLong.substr(0, K)},
  };
  for (const Case& c : cases) {
    {
      std::ofstream o(path("faults"), std::ios::binary);
      o << c.text;
    }
    LineFile f;
    ASSERT_TRUE(f.open(path("faults"))) << c.what;
    std::string line;
    LineFile::Fault fault = LineFile::Fault::None;
    ASSERT_TRUE(f.next(line, fault)) << c.what;
    EXPECT_TRUE(line == pad.substr(0, K)) << c.what;
    ASSERT_TRUE(f.next(line, fault)) << c.what;
    EXPECT_EQ(fault, c.fault) << c.what;
    EXPECT_TRUE(line == c.kept) << c.what << ": " << line.size();
    EXPECT_EQ(f.lineNo(), 2) << c.what;
    if (c.text.ends_with("next\n")) {
      // The line after it reads as written.
      ASSERT_TRUE(f.next(line, fault)) << c.what;
      EXPECT_EQ(fault, LineFile::Fault::None) << c.what;
      EXPECT_EQ(line, "next") << c.what;
    }
  }
}

// A stream that hands its bytes over a few at a time and then fails as a disk would: the
// lines before the failure read whole, the line it cuts is the one that reports it.
TEST_F(FileTest, AReadErrorIsReportedOnTheLineItCuts) {
  struct Src {
    std::string data;
    std::size_t at = 0;
  };
  static Src src;
  cookie_io_functions_t io{};
  io.read = [](void* c, char* buf, std::size_t n) -> ssize_t {
    Src& s = *static_cast<Src*>(c);
    if (s.at >= s.data.size()) {
      errno = EIO;
      return -1;
    }
    const std::size_t k = std::min({n, s.data.size() - s.at, std::size_t{7}});
    std::memcpy(buf, s.data.data() + s.at, k);
    s.at += k;
    return static_cast<ssize_t>(k);
  };
  for (const std::string tail : {"", "cut off", "\r"}) {
    src = Src{"first line\r\nsecond line\n" + tail};
    LineFile f;
    f.adopt(fopencookie(&src, "r", io), "failing");
    std::string line;
    LineFile::Fault fault = LineFile::Fault::None;
    ASSERT_TRUE(f.next(line, fault));
    EXPECT_EQ(line, "first line");
    ASSERT_TRUE(f.next(line, fault));
    EXPECT_EQ(line, "second line");
    EXPECT_EQ(fault, LineFile::Fault::None);
    if (tail == "\r") {
      // The line its CR ends is whole; the error comes with the next.
      ASSERT_TRUE(f.next(line, fault));
      EXPECT_EQ(fault, LineFile::Fault::None);
      EXPECT_EQ(line, "");
    }
    EXPECT_FALSE(f.atEnd()) << tail;
    ASSERT_TRUE(f.next(line, fault)) << tail;
    EXPECT_EQ(fault, LineFile::Fault::ReadError) << tail;
    EXPECT_EQ(f.error(), EIO) << tail;
    EXPECT_EQ(f.lineNo(), tail == "\r" ? 4 : 3) << tail;
  }
}

TEST_F(FileTest, ExistenceAndSameFile) {
  { std::ofstream o(path("c")); }
  EXPECT_TRUE(fileExists(path("c")));
  EXPECT_FALSE(fileExists(path("d")));
  EXPECT_TRUE(sameFile(path("c"), (dir / "." / "c").string()));
  // A hard link has another path but the same file beneath, so comparing path texts would not be
  // enough.
  std::filesystem::create_hard_link(path("c"), path("e"));
  EXPECT_TRUE(sameFile(path("c"), path("e")));
  EXPECT_FALSE(sameFile(path("c"), path("d")));
}

}  // namespace
}  // namespace rb
