// A comma-separated table read whole, its columns found by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plot/plot.hpp"

namespace rb {

struct Table {
  std::string path;
  std::vector<std::string> header;  // lower case, blanks trimmed
  std::vector<std::vector<std::string>> rows;
  std::vector<int> lines;  // the line each row begins on

  // The column's index, or -1 when the table has none of that name.
  int col(std::string_view name) const;
  // As col, but a table without it is refused, naming the column.
  int need(std::string_view name) const;
  // A field (empty for R's NA, or for a column the table lacks: k < 0).
  std::string text(std::size_t r, int k) const;
  // A number, none where the field is empty, NA or NaN; anything else is refused, naming
  // the file, the line and the column.
  Field number(std::size_t r, int k) const;
  std::optional<int> whole(std::size_t r, int k) const;
  // true/false as the command line writes them, TRUE/FALSE (R), True/False (pandas), 1/0.
  std::optional<bool> flag(std::size_t r, int k) const;
  // The one unit the unit column gives, or empty; rows of another unit are refused.
  std::string unitOf() const;
};

Table readTable(const std::string& path, std::string_view what);

// The models of one curve in row r: the columns named prefix ("fixes_", "days_") and then
// the model columns; all empty where the table has none.
CurveModels curveModels(const Table& t, std::size_t r, std::string_view prefix);

// A report's note (all capitals) as a sentence: the first letter capital, the rest small.
std::string sentence(std::string_view s);

}  // namespace rb
