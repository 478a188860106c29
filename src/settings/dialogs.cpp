#include "settings/dialogs.hpp"

#include "console/console.hpp"
#include "console/records.hpp"
#include "console/term.hpp"
#include "files/files.hpp"

namespace rb {

namespace {

constexpr std::size_t kNameLen = 80;

struct WriteTexts {
  std::string_view prompt;
  std::string_view newPrompt;
  std::string_view cannot;
};

constexpr WriteTexts kOut{"0OUTPUT FILE NAME? ", "0NEW OUTPUT FILE NAME? ",
                          "  THE ABOVE FILE CANNOT BE OPENED FOR OUTPUT."};
constexpr WriteTexts kSav{"0SAVED DEFAULTS FILE NAME? ", "0NEW SAVED DEFAULTS FILE NAME? ",
                          "  THE ABOVE FILE CANNOT BE OPENED FOR SAVING DEFAULTS."};
constexpr WriteTexts kPrt{"0NAME OF FILE TO RECEIVE \"PRINTED\" OUTPUT? ",
                          "0NEW \"PRINTED\" OUTPUT FILE NAME? ",
                          "  THE ABOVE FILE CANNOT BE OPENED FOR OUTPUT."};

constexpr std::string_view kNulName = "0  A FILE NAME CANNOT HOLD A NUL CHARACTER.";

// A name in its 80-character field, or whole when it is longer: a message never shows a
// name other than the one typed.
std::string shownName(std::string_view path) {
  return charCount(path) > kNameLen ? std::string(path) : fixed(path, kNameLen);
}

void readDialogue(Console& con, std::string_view prompt, std::string& field, LineFile& f) {
  con.prompt(prompt);
  for (;;) {
    const std::string path = readFileName(con);
    if (path.find('\0') != std::string::npos) {
      // The system would open the name cut at the NUL: another file than the one shown.
      con.put(kNulName);
      con.put("   PLEASE ENTER ANOTHER INPUT FILE NAME (OR \"ABORT\" TO STOP)");
      continue;
    }
    field = fixed(path, kNameLen);
    if (isAbortName(path)) USRABT();
    if (f.open(path)) return;
    con.put(Record("0").A(shownName(path)).str());
    con.put("   THE ABOVE FILE DOES NOT EXIST OR IS NOT A SEQUENTIAL ASCII FILE.");
    con.put("   PLEASE ENTER ANOTHER INPUT FILE NAME (OR \"ABORT\" TO STOP)");
  }
}

// From the file name prompt up to the opened file; `t.prompt` has been written already.
// `field` gets what fits of the name in its 80 characters; the file is opened by the name
// as typed.
void writeDialogue(Console& con, const WriteTexts& t, std::string& field, RecordFile& f,
                   std::span<const OpenFile> inUse) {
  for (;;) {
    const std::string path = readFileName(con);
    if (path.find('\0') != std::string::npos) {
      con.put(kNulName);
      con.prompt(t.newPrompt);
      continue;
    }
    field = fixed(path, kNameLen);
    // Replacing a file the run reads or writes would destroy the run's own data, so such a
    // name is treated like an existing file the user declined to overwrite.
    if (const OpenFile* u = fileInUse(path, inUse)) {
      con.put(Record("0  THAT FILE IS ALREADY IN USE AS ")
                  .A(u->role)
                  .A(" OF THIS RUN; IT CANNOT BE OVERWRITTEN.")
                  .str());
      con.prompt(t.newPrompt);
      continue;
    }
    if (fileExists(path)) {
      con.put(Record("0").A(shownName(path)).str());
      con.prompt("  THE ABOVE FILE ALREADY EXISTS.  DO YOU WANT TO OVERWRITE IT? (Y/N) ");
      if (!yesNo(con)) {
        con.prompt(t.newPrompt);
        continue;
      }
    }
    if (f.create(path)) return;
    con.put("");
    ABTERM(con, {Record(" ").A(shownName(path)).str(), Record(" ").A(t.cannot).str()});
  }
}

}  // namespace

bool isAbortName(std::string_view name) {
  return name == "ABORT" || name == "abort" || name == "\"ABORT\"" || name == "\"abort\"";
}

std::string readFileName(Console& con) {
  for (;;) {
    const std::string s = con.line();
    // The name is taken as typed, whatever its length (no shell, no expansion); only
    // trailing blanks are not part of it.
    std::string name(trimRight(s));
    if (!name.empty()) return name;
  }
}

const OpenFile* fileInUse(const std::string& path, std::span<const OpenFile> inUse) {
  for (const OpenFile& u : inUse) {
    if (!u.path.empty() && sameFile(path, std::string(u.path))) return &u;
  }
  return nullptr;
}

bool yesNo(Console& con) {
  for (;;) {
    const char c = con.answer();
    if (c == 'Y' || c == 'y') return true;
    if (c == 'N' || c == 'n') return false;
    con.prompt("0PLEASE ANSWER YES (Y) OR NO (N): ");
  }
}

void OPNIN(Console& con, std::string& INFILE, LineFile& LUIN) {
  readDialogue(con, "0INPUT FILE NAME? ", INFILE, LUIN);
}

void OPNDEF(Console& con, std::string& DEFFILE, LineFile& LUDEF) {
  readDialogue(con, "0PREVIOUSLY SAVED DEFAULTS FILE NAME? ", DEFFILE, LUDEF);
}

void OPNOUT(Console& con, std::string& OUTFILE, RecordFile& LUOUT,
            std::span<const OpenFile> inUse) {
  con.prompt(kOut.prompt);
  writeDialogue(con, kOut, OUTFILE, LUOUT, inUse);
}

void OPNSAV(Console& con, std::string& DEFFILE, RecordFile& LUDEF,
            std::span<const OpenFile> inUse) {
  con.prompt(kSav.prompt);
  writeDialogue(con, kSav, DEFFILE, LUDEF, inUse);
}

void OPNPRT(Console& con, std::string& PRTFILE, RecordFile& LUPRT,
            std::span<const char* const> printCommands, std::span<const OpenFile> inUse) {
  PRTFILE = std::string(kNameLen, ' ');
  con.prompt("0IS AN ONLINE PRINTER AVAILABLE? (Y = YES) > ");
  if (yesNo(con)) {
    // The report goes to the system print queue; only the command's own name is passed,
    // never any text the user typed.
    for (const char* cmd : printCommands) {
      const char* argv[] = {cmd, nullptr};
      if (cmd != nullptr && LUPRT.pipeTo(argv)) return;
    }
    // Without a print command the printed output goes to a file, as for N.
    con.put("0NO PRINT COMMAND (LP OR LPR) CAN BE STARTED: THE PRINTED OUTPUT GOES TO A FILE.");
  }
  con.prompt(kPrt.prompt);
  writeDialogue(con, kPrt, PRTFILE, LUPRT, inUse);
}

}  // namespace rb
