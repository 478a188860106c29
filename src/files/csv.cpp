#include "files/csv.hpp"

namespace rb {

CsvReader::CsvReader(std::string_view text) : s_(text) {
  if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

void CsvReader::blanks() {
  while (at(' ') || at('\t')) ++pos_;
}

// A field between double quotes; a doubled quote stands for one. Blanks around the quotes
// are allowed, as some exports write ", " between fields.
bool CsvReader::quoted(std::string& field) {
  const int opened = cur_;
  ++pos_;
  for (;;) {
    if (pos_ >= s_.size()) {
      error_ = "a quoted field opened on line " + std::to_string(opened) + " is never closed";
      return false;
    }
    const char c = s_[pos_++];
    if (c == '"') {
      if (!at('"')) break;
      ++pos_;
    } else if (c == '\n' || (c == '\r' && !at('\n'))) {
      ++cur_;
    }
    field += c;
  }
  blanks();
  if (!atFieldEnd()) {
    error_ = "text after the closing quote of a field on line " + std::to_string(cur_);
    return false;
  }
  return true;
}

bool CsvReader::next(std::vector<std::string>& fields) {
  fields.clear();
  if (!error_.empty() || pos_ >= s_.size()) return false;
  line_ = cur_;
  for (;;) {
    std::string field;
    const std::size_t start = pos_;
    blanks();
    if (at('"')) {
      if (!quoted(field)) return false;
    } else {
      // An unquoted field is taken as it stands, a stray quote included.
      pos_ = start;
      while (!atFieldEnd()) field += s_[pos_++];
    }
    fields.push_back(std::move(field));
    if (pos_ >= s_.size()) {
      ended_ = false;
      return true;
    }
    const char c = s_[pos_++];
    if (c == ',') continue;
    if (c == '\r' && at('\n')) ++pos_;
    ++cur_;
    ended_ = true;
    return true;
  }
}

}  // namespace rb
