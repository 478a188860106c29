// The file name dialogues. The reading family (input file, saved defaults to load) insists
// on an existing file and lets the user stop the program with ABORT; the writing family
// (output file, defaults to save, printed output in a file) asks before replacing a file
// and never writes over a file the run itself has open.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace rb {

class Console;
class LineFile;
class RecordFile;

// A file the run already has open, and the role it is open for ("THE INPUT FILE").
struct OpenFile {
  std::string_view path;
  std::string_view role;
};

// True for ABORT, abort, "ABORT" and "abort" (trailing blanks already dropped).
bool isAbortName(std::string_view name);

// The next file name typed, as typed whatever its length, trailing blanks dropped. A line
// that names no file is passed over and the next line is read (no new prompt).
std::string readFileName(Console& con);

// The first file of `inUse` that is the same file as `path` (whatever name it is reached
// by), or nullptr.
const OpenFile* fileInUse(const std::string& path, std::span<const OpenFile> inUse);

// Yes/no answer: Y or y is yes, N or n is no; anything else is asked again with
// "PLEASE ANSWER YES (Y) OR NO (N): ".
bool yesNo(Console& con);

// Reading dialogues; the name field (80 characters) holds what fits of the name of the file
// opened (the file object keeps the whole name). Every dialogue opens the name exactly as
// typed.
void OPNIN(Console& con, std::string& INFILE, LineFile& LUIN);
void OPNDEF(Console& con, std::string& DEFFILE, LineFile& LUDEF);

// Writing dialogues. A file that cannot be created ends the run abnormally.
void OPNOUT(Console& con, std::string& OUTFILE, RecordFile& LUOUT, std::span<const OpenFile> inUse);
void OPNSAV(Console& con, std::string& DEFFILE, RecordFile& LUDEF, std::span<const OpenFile> inUse);
// The printed output: the system print queue (the first of `printCommands` that can be
// started) or a file, whose name is left in PRTFILE (blank for the printer). When
// the printer is chosen and no print command can be started, the dialogue says so and
// asks for a file as for N.
void OPNPRT(Console& con, std::string& PRTFILE, RecordFile& LUPRT,
            std::span<const char* const> printCommands, std::span<const OpenFile> inUse);

}  // namespace rb
