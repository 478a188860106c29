// Reading CSV rows: RFC 4180 quoting and the line ends exports use.
#include "files/csv.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The name appears in failure messages, since the texts hold line ends and quotes that are hard to
// read there.
struct Case {
  const char* name;
  std::string text;
  Rows rows;
  std::vector<int> lines;  // first line of each row
};

// Reading stops at the end of the text and at a fault alike, so callers must ask failed() which it
// was. The line is taken right after next(), while it still belongs to the row just read.
std::pair<Rows, std::vector<int>> readAll(rb::CsvReader& r) {
  Rows rows;
  std::vector<int> lines;
  std::vector<std::string> f;
  while (r.next(f)) {
    rows.push_back(f);
    lines.push_back(r.line());
  }
  return {rows, lines};
}

TEST(Csv, ReadsRowsAsExportsWriteThem) {
  const std::vector<Case> cases = {
      {"plain LF", "a,b,c\n1,2,3\n", {{"a", "b", "c"}, {"1", "2", "3"}}, {1, 2}},
      {"CR-LF", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"no final line end", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"empty fields", ",x,\n", {{"", "x", ""}}, {1}},
      {"quoted comma", "\"a,b\",c\n", {{"a,b", "c"}}, {1}},
      {"doubled quote", "\"say \"\"hi\"\"\",2\n", {{"say \"hi\"", "2"}}, {1}},
      {"empty quoted", "\"\",1\n", {{"", "1"}}, {1}},
      {"line ends inside quotes",
       "\"two\nlines\",1\r\n\"cr\r\nlf\",2\nlast,3\n",
       {{"two\nlines", "1"}, {"cr\r\nlf", "2"}, {"last", "3"}},
       {1, 3, 5}},
      {"blank line is a row of one empty field", "a\n\nb\n", {{"a"}, {""}, {"b"}}, {1, 2, 3}},
      {"byte order mark", "\xEF\xBB\xBFid,t\n", {{"id", "t"}}, {1}},
      {"blanks around quotes", "a, \"b,c\" ,d\n", {{"a", "b,c", "d"}}, {1}},
      {"stray quote in unquoted field", "5\"3,x\n", {{"5\"3", "x"}}, {1}},
  };
  for (const auto& c : cases) {
    rb::CsvReader r(c.text);
    const auto [rows, lines] = readAll(r);
    EXPECT_FALSE(r.failed()) << c.name << ": " << r.error();
    EXPECT_EQ(rows, c.rows) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(Csv, MalformedQuotingStopsWithTheLine) {
  struct Bad {
    std::string text;
    int rowsBefore;
    std::string error;
  };
  const std::vector<Bad> cases = {
      {"a\nb\n\"open,1\n2\n", 2, "a quoted field opened on line 3 is never closed"},
      {"a\n\"x\"y,1\n", 1, "text after the closing quote of a field on line 2"},
      {"\"multi\nline\"z\n", 0, "text after the closing quote of a field on line 2"},
  };
  for (const auto& c : cases) {
    rb::CsvReader r(c.text);
    const auto [rows, lines] = readAll(r);
    EXPECT_TRUE(r.failed()) << c.text;
    EXPECT_EQ(static_cast<int>(rows.size()), c.rowsBefore) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

}  // namespace
