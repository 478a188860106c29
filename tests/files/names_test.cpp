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
#include <set>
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
    // A process number can come round again, so what an earlier run left under this name is
    // cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Binary mode keeps CR, LF and byte order marks as given. The stream is a temporary that closes
  // at the end of its statement, so the text is in the file before the path is returned.
  std::string put(const std::string& text, const std::string& n = "map.csv") const {
    std::ofstream(dir / n, std::ios::binary) << text;
    return (dir / n).string();
  }
  fs::path dir;
};

TEST_F(NamesTest, TheWrittenMapQuotesWhatNeedsItAndReadsBackTheSame) {
  // One case for each way of writing a name: plain, quoted for a comma, quoted with its inner
  // quotes doubled, quoted over a line end, and UTF-8 bytes left alone.
  const std::vector<NamedSet> sets = {{1, "Elk 22", 14, "ha"},
                                      {2, "Elk, 17", 12, "ha"},
                                      {3, "Elk \"Ola\"", 11, "ha"},
                                      {4, "two\nlines", 3, "ha"},
                                      {5, "Sk\xc3\xb8gul\xc3\xb8ve", 250, "ha"}};
  const std::string text = namesText(sets);
  EXPECT_EQ(text,
            "number,name,fixes,unit\n"
            "1,Elk 22,14,ha\n"
            "2,\"Elk, 17\",12,ha\n"
            "3,\"Elk \"\"Ola\"\"\",11,ha\n"
            "4,\"two\nlines\",3,ha\n"
            "5,Sk\xc3\xb8gul\xc3\xb8ve,250,ha\n");
  std::map<int, std::string> names;
  // The old value shows that the call sets the unit, rather than leaving what was there.
  std::string why, unit = "old";
  ASSERT_TRUE(readNames(put(text), names, why, &unit)) << why;
  std::map<int, std::string> want;
  for (const auto& s : sets) want[s.number] = s.name;
  EXPECT_EQ(names, want);
  EXPECT_EQ(unit, "ha");
}

// A name that a spreadsheet would run as a formula is written with an apostrophe before
// it, and read back as it was; a name with such characters further in, or beginning with
// an apostrophe before anything else, is left as it is.
TEST_F(NamesTest, FormulaLikeNamesAreWrittenAsTextAndReadBackAsTheyWere) {
  struct Case {
    std::string name, field;
  };
  // The apostrophe goes inside the quotes when a field needs both: =HYPERLINK("x") gains its
  // apostrophe, and its own quotes are doubled within a quoted field. A tab alone calls for no
  // quotes, but a CR does. Two leading apostrophes gain a third, so that taking one off restores
  // the name.
  const std::vector<Case> cases = {
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+41 collar", "'+41 collar"},
      {"-5", "'-5"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tTab", "'\tTab"},
      {"\rCR", "\"'\rCR\""},
      {"'=x", "''=x"},  // an apostrophe already there: one more, so that reading removes one
      {"''x", "'''x"},
      {"'Neil", "'Neil"},  // an apostrophe before a letter stays as it is
      {"a=b", "a=b"},
      {"Elk-1", "Elk-1"},
      {"", ""},
  };
  std::vector<NamedSet> sets;
  std::string want = "number,name,fixes,unit\n";
  for (std::size_t k = 0; k < cases.size(); ++k) {
    // Each field is checked alone, then the whole map as written, then the names read back, so a
    // failure shows which side is wrong.
    EXPECT_EQ(csvField(cases[k].name), cases[k].field) << cases[k].name;
    sets.push_back({static_cast<int>(k) + 1, cases[k].name, 10, "km2"});
    want += std::to_string(k + 1) + "," + cases[k].field + ",10,km2\n";
  }
  EXPECT_EQ(namesText(sets), want);
  std::map<int, std::string> names;
  std::string why, unit;
  ASSERT_TRUE(readNames(put(want), names, why, &unit)) << why;
  for (std::size_t k = 0; k < cases.size(); ++k)
    EXPECT_EQ(names[static_cast<int>(k) + 1], cases[k].name) << cases[k].field;
  EXPECT_EQ(unit, "km2");
}

// Maps written before the unit column, or by hand, read as before; the unit is empty when
// no row gives it, and two units in one map are refused.
TEST_F(NamesTest, TheUnitColumnIsOptional) {
  struct Case {
    std::string text;
    bool ok;
    std::string unit;  // or the reason, after "<path>: "
  };
  const std::vector<Case> cases = {
      {"number,name,fixes\n1,A,3\n", true, ""},
      {"number,name\n1,A\n", true, ""},
      {"unit,name,number\nkm2,A,1\n,B,2\n", true, "km2"},
      {"number,name,unit\n1,A\n2,B,ha\n", true, "ha"},
      {"number,name,unit\n1,A,ha\n2,B,km2\n", false,
       "line 3: the unit 'km2' is not the unit 'ha' of line 2"},
      {"number,name,unit,Unit\n1,A,ha,ha\n", false, "line 1: two columns are named 'unit'"},
  };
  for (const auto& c : cases) {
    const std::string p = put(c.text);
    std::map<int, std::string> names;
    std::string why, unit = "old";
    EXPECT_EQ(readNames(p, names, why, &unit), c.ok) << c.text << why;
    if (c.ok)
      EXPECT_EQ(unit, c.unit) << c.text;
    else
      EXPECT_EQ(why, p + ": " + c.unit);
  }
}

TEST(NamesUnmatched, NumbersWithoutAnAnimalAreListed) {
  std::map<int, std::string> names;
  std::set<int> all;
  for (int k = 1; k <= 20; ++k) {
    names[k] = "a" + std::to_string(k);
    all.insert(k);
  }
  std::set<int> but4and7 = all, but20 = all;
  but4and7.erase(4);
  but4and7.erase(7);
  but20.erase(20);
  struct Case {
    std::set<int> seen;
    std::string want;
  };
  // Missing numbers are listed up to ten. With 1, 2, 3 and 99 seen, 4 to 20 are unmatched, 17 in
  // all, so 4 to 13 are named and 7 more counted. The 99, an animal without a name, is not
  // reported, and a single number takes the singular wording.
  const std::vector<Case> cases = {
      {all, ""},
      {but4and7, "m.csv: numbers 4 and 7 match no animal of the input"},
      {but20, "m.csv: number 20 matches no animal of the input"},
      {{1, 2, 3, 99},
       "m.csv: numbers 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 and 7 more match no animal of the "
       "input"},
  };
  for (const auto& c : cases) EXPECT_EQ(unmatchedNames("m.csv", names, c.seen), c.want);
}

TEST_F(NamesTest, HeadersAndLineEndsAsOtherProgramsWriteThem) {
  struct Case {
    const char* what;
    std::string text;
  };
  const std::map<int, std::string> want = {{1, "Bear A"}, {7, "Bear B"}};
  // Each text describes the same two animals, so one expected map serves all of them. Columns are
  // found by heading, not by place, and the last line may lack its line end.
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
      {"number,name,fixes\n1,Elk, 17,12\n",
       "line 2: the row has 4 fields, but the header names 3; a name holding a comma must be "
       "quoted"},
  };
  for (const auto& c : cases) {
    const std::string p = put(c.text);
    // The entry for 9 must survive each failure, including those where a valid row comes before
    // the bad one: rows cannot go straight into the caller's map.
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
  // Making a device takes privileges, so this case is added only when running as root and mknod
  // succeeds. On Linux, major 1 and minor 5 are the zero device.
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
