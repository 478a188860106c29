// Comma-separated files as collar software and tracking databases write them: quoted
// fields, doubled quotes, commas and line ends inside quotes, LF or CR-LF line ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rb {

class CsvReader {
 public:
  // The text must outlive the reader. A leading UTF-8 byte order mark (spreadsheet
  // exports often carry one) is passed over so that it does not stick to the first name.
  explicit CsvReader(std::string_view text);

  // The next row's fields. False at the end of the text, or on malformed quoting, when
  // `error()` tells why. An empty line is a row of one empty field.
  bool next(std::vector<std::string>& fields);
  // The line on which the row last returned (or the fault) begins; a row whose quoted
  // fields hold line ends spans several lines.
  int line() const { return line_; }
  // False when the row last returned is the end of the text without a line end after it:
  // an export cut short while it was written or copied stops so.
  bool ended() const { return ended_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  bool quoted(std::string& field);
  bool at(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  bool atFieldEnd() const { return pos_ >= s_.size() || at(',') || at('\r') || at('\n'); }
  void blanks();
  std::string_view s_;
  std::size_t pos_ = 0;
  int cur_ = 1;   // line of the next character
  int line_ = 0;  // first line of the current row
  bool ended_ = true;
  std::string error_;
};

}  // namespace rb
