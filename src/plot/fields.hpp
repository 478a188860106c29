// Reading the fixed-column fields of the run's files.
#pragma once

#include <string>
#include <string_view>

namespace rb {

enum class FieldState { Number, Stars, Bad };

// A right-aligned number field (In or Fw.d): blanks around it, an optional minus sign,
// digits with at most one decimal point. A field of asterisks is Stars.
FieldState readReal(std::string_view f, double& v);
FieldState readInt(std::string_view f, int& v);

// Columns from..to (1-based, inclusive) of a line; blanks stand for columns past its end.
std::string cols(std::string_view line, int from, int to);

// "<name>, line <n>: <what>"
std::string atLine(std::string_view name, int line, std::string_view what);

}  // namespace rb
