// The names map: written as rangeprep writes it, read as the commands that show names read
// it.
#include "files/names.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace rb {
namespace {

namespace fs = std::filesystem;

class NamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("rb_names_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string put(const std::string& text, const std::string& n = "map.csv") const {
    std::ofstream(dir / n, std::ios::binary) << text;
    return (dir / n).string();
  }
  fs::path dir;
};

TEST_F(NamesTest, TheWrittenMapQuotesWhatNeedsItAndReadsBackTheSame) {
  const std::vector<NamedSet> sets = {{1, "Elk 22", 14},
                                      {2, "Elk, 17", 12},
                                      {3, "Elk \"Ola\"", 11},
                                      {4, "two\nlines", 3},
                                      {5, "Sk\xc3\xb8gul\xc3\xb8ve", 250}};
  const std::string text = namesText(sets);
  EXPECT_EQ(text,
            "number,name,fixes\n"
            "1,Elk 22,14\n"
            "2,\"Elk, 17\",12\n"
            "3,\"Elk \"\"Ola\"\"\",11\n"
            "4,\"two\nlines\",3\n"
            "5,Sk\xc3\xb8gul\xc3\xb8ve,250\n");
  std::map<int, std::string> names;
  std::string why;
  ASSERT_TRUE(readNames(put(text), names, why)) << why;
  std::map<int, std::string> want;
  for (const auto& s : sets) want[s.number] = s.name;
  EXPECT_EQ(names, want);
}

TEST_F(NamesTest, HeadersAndLineEndsAsOtherProgramsWriteThem) {
  struct Case {
    const char* what;
    std::string text;
  };
  const std::map<int, std::string> want = {{1, "Bear A"}, {7, "Bear B"}};
  const std::vector<Case> cases = {
      {"columns in another order, extra ones", "name,fixes,number\nBear A,3,1\nBear B,9,7\n"},
      {"CR-LF and a byte order mark", "\xEF\xBB\xBFnumber,name\r\n1,Bear A\r\n7,Bear B\r\n"},
      {"capitals and blanks in the header", "Number , NAME\n1,Bear A\n7,Bear B"},
      {"blank lines and quoted numbers", "number,name\n\n\"1\",\"Bear A\"\n\n7,Bear B\n\n"},
  };
  for (const auto& c : cases) {
    std::map<int, std::string> names;
    std::string why;
    EXPECT_TRUE(readNames(put(c.text), names, why)) << c.what << ": " << why;
    EXPECT_EQ(names, want) << c.what;
  }
}

TEST_F(NamesTest, FaultsNameTheFileAndLineAndLeaveTheMapAlone) {
  struct Case {
    std::string text;
    std::string why;  // after "<path>: "
  };
  const std::vector<Case> cases = {
      {"", "is empty; a names map begins with the header number,name"},
      {"id,name\n1,A\n", "line 1: no column is named 'number'"},
      {"number,label\n1,A\n", "line 1: no column is named 'name'"},
      {"number,name,Name\n1,A,B\n", "line 1: two columns are named 'name'"},
      {"number,name\n1,A\nx,B\n", "line 3: the number 'x' is not a whole number from 1 up"},
      {"number,name\n0,A\n", "line 2: the number '0' is not a whole number from 1 up"},
      {"number,name\n1.5,A\n", "line 2: the number '1.5' is not a whole number from 1 up"},
      {"number,name\n99999999999,A\n",
       "line 2: the number '99999999999' is not a whole number from 1 up"},
      {"number,name\n1,A\n\n1,B\n", "line 4: number 1 is given a second time"},
      {"name,fixes,number\nA,3\n",
       "line 2: the row has 2 fields, too few for the number and the name"},
      {"number,name\n1,\"A\n", "a quoted field opened on line 2 is never closed"},
  };
  for (const auto& c : cases) {
    const std::string p = put(c.text);
    std::map<int, std::string> names = {{9, "kept"}};
    std::string why;
    EXPECT_FALSE(readNames(p, names, why)) << c.text;
    EXPECT_EQ(why, p + ": " + c.why);
    EXPECT_EQ(names, (std::map<int, std::string>{{9, "kept"}}));
  }
}

// Files that are not a map at all are refused at once, without waiting or reading on.
TEST_F(NamesTest, WhatIsNotARegularFileIsRefused) {
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);  // no writer: opening must not wait for one
  struct Case {
    std::string path, why;
  };
  std::vector<Case> cases = {
      {fifo, fifo + ": is not a regular file"},
      {dir.string(), dir.string() + ": is not a regular file"},
      {(dir / "none.csv").string(),
       (dir / "none.csv").string() + ": cannot be read: No such file or directory"},
  };
  // A zero device, made here: reading it would never end.
  const std::string zero = (dir / "zero").string();
  if (::geteuid() == 0 && ::mknod(zero.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0)
    cases.push_back({zero, zero + ": is not a regular file"});
  for (const auto& c : cases) {
    std::map<int, std::string> names;
    std::string why;
    EXPECT_FALSE(readNames(c.path, names, why));
    EXPECT_EQ(why, c.why);
  }
}

}  // namespace
}  // namespace rb
