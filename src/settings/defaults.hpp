// The saved-defaults file: every run setting, one fixed-width record each, written after
// the menu is accepted and loaded from the menu. Records carry no carriage control.
#pragma once

#include <string>
#include <string_view>

namespace rb {

class Console;
class LineFile;
class RecordSink;
struct RUNSET;

// Writes the 15 records (27 by date, one more with user start values), then the record
// "UNIT ha" (km2, m2) when RUNSET::UNIT is known; a file without a unit is byte for byte as
// before units were kept.
void WRTDEF(RecordSink& def, const RUNSET& rs);

// Why a file was refused: the record (1-based line number), what it holds, and how it
// failed. Misfit: a value's text does not fit its field as the layout gives it (`detail`
// says how, naming the field and its columns). Extra: a record after the last one.
struct LoadFault {
  enum class Kind { Missing, Unconvertible, Unusable, Disagrees, Misfit, Extra };
  Kind kind = Kind::Missing;
  int record = 0;
  std::string_view what;
  std::string detail;  // lower case, without a final stop
};

// Loads the records into `rs`. The file is read strictly, as the program writes it: every
// value within its field's columns, integers without blanks between their digits, reals
// with their decimal point, nothing after the last record but the unit record. A file that
// ends early, holds a field that cannot be converted, a value the run cannot use or a text
// that does not fit its field is refused: false, with the fault; `rs` may then be partly
// overwritten, so the caller loads into a copy.
bool LODDEF(LineFile& def, RUNSET& rs, LoadFault& fault);

// The console message for a refused file (the settings stay as they were).
void reportLoadFault(Console& con, const LoadFault& fault);

// Field conversion of a fixed-width numeric field: blanks are ignored, an all-blank field
// is zero; a real without a decimal point has its last `digits` digits as the fraction.
bool convertInt(std::string_view field, int& v);
bool convertReal(std::string_view field, int digits, double& v);

}  // namespace rb
