/*
 * Runs the file and printer dialogues against typed answers and compares the complete screen text,
 * the returned name and the files left on disk. A test feeds answers through a Script, calls one
 * dialogue on the script's console, and builds the expected text in a Screen by repeating prompts,
 * echoed input and messages in order. Names come back padded with blanks to 80 columns. The
 * dialogues that write a file share one table of texts, so the same scenarios run over the three
 * of them. Endings by abort or failure are caught by test::endsWith, which reports the kind of
 * termination.
 */
#include "settings/dialogs.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <functional>

#include "files/files.hpp"
#include "support.hpp"

namespace rb {
namespace {

using test::Screen;
using test::Script;

class Dialogs : public test::TempDir {
 protected:
  // A stand-in print command that keeps what it is sent in printed.txt.
  std::string standIn(std::string_view name) {
    // The path is put between single quotes in the script, so a blank in the directory name does
    // not split it when the shell runs the redirection.
    const std::string p = path(name);
    test::writeFile(p, "#!/bin/sh\ncat > '" + path("printed.txt") + "'\n");
    // Without the execute bits the script could not be started as a command.
    chmod(p.c_str(), 0755);
    return p;
  }
};

const char* const kMissing1 = "   THE ABOVE FILE DOES NOT EXIST OR IS NOT A SEQUENTIAL ASCII FILE.";
const char* const kMissing2 = "   PLEASE ENTER ANOTHER INPUT FILE NAME (OR \"ABORT\" TO STOP)";

TEST_F(Dialogs, InputFileMissingThenFoundAndEmptyLinesPassedOver) {
  test::writeFile(path("in.txt"), "x\n");
  // The empty and the all-blank line draw neither a message nor a second prompt; reading simply
  // goes on to the next line. The missing name is reported and then also replaced without the
  // first prompt being repeated.
  Script sc{"", path("missing"), "   ", path("in.txt")};
  std::string infile(80, ' ');
  LineFile f;
  OPNIN(sc.con, infile, f);
  EXPECT_TRUE(f.isOpen());
  EXPECT_EQ(infile, test::pad80(path("in.txt")));
  Screen e;
  e.ask("0INPUT FILE NAME? ", "")
      .line(path("missing"))
      .rec("0" + test::pad80(path("missing")))
      .rec(kMissing1)
      .rec(kMissing2)
      .line("   ")
      .line(path("in.txt"));
  EXPECT_EQ(sc.out.str(), e.str());
}

TEST_F(Dialogs, AbortInFourSpellingsEndsTheProgramAtOnce) {
  using Open = std::function<void(Console&, std::string&, LineFile&)>;
  // Both reading dialogues have the same signature, so one loop can check them; only the prompt
  // differs.
  const std::pair<const char*, Open> dialogues[] = {
      {"0INPUT FILE NAME? ", OPNIN}, {"0PREVIOUSLY SAVED DEFAULTS FILE NAME? ", OPNDEF}};
  for (const auto& [prompt, open] : dialogues) {
    // Quotes around the word and blanks after it make no difference, but the word has to be wholly
    // upper or wholly lower case. The next test covers the mixed spelling.
    for (const char* typed : {"ABORT", "abort", "\"ABORT\"", "\"abort\"", "ABORT   "}) {
      Script sc{typed};
      std::string name(80, ' ');
      LineFile f;
      // Starts at a value other than the expected 0, so the check below proves that the ending
      // really supplied a status.
      int status = -1;
      EXPECT_EQ(test::endsWith([&] { open(sc.con, name, f); }, &status),
                Termination::Kind::UserAbort)
          << typed;
      EXPECT_EQ(status, 0);
      EXPECT_EQ(sc.out.str(), Screen().ask(prompt, typed).str());
    }
  }
}

TEST_F(Dialogs, MixedCaseAbortIsAFileName) {
  test::writeFile(path("Abort"), "x\n");
  const auto cwd = std::filesystem::current_path();
  // The name is typed without a directory, so it is looked up in the working directory. That is
  // state of the whole process, which is why it is put back before the checks.
  std::filesystem::current_path(dir);
  Script sc{"Abort"};
  std::string name(80, ' ');
  LineFile f;
  OPNIN(sc.con, name, f);
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(f.isOpen());
  EXPECT_EQ(name, test::pad80("Abort"));

  // Back in the earlier working directory the same name is not found, so it is reported as a
  // missing file instead of ending the program; the lower-case word then does end it.
  Script missing{"Abort", "abort"};
  LineFile g;
  std::string n2(80, ' ');
  EXPECT_EQ(test::endsWith([&] { OPNDEF(missing.con, n2, g); }), Termination::Kind::UserAbort);
  EXPECT_EQ(missing.out.str(), Screen()
                                   .ask("0PREVIOUSLY SAVED DEFAULTS FILE NAME? ", "Abort")
                                   .rec("0" + test::pad80("Abort"))
                                   .rec(kMissing1)
                                   .rec(kMissing2)
                                   .line("abort")
                                   .str());
}

// The three writing dialogues differ only in their texts; OPNPRT reaches its file after
// the printer question is answered N.
struct Writer {
  const char* prompt;
  // Shown when the first name was turned down, either because the user would not overwrite the
  // file or because the run is using it.
  const char* newPrompt;
  // Printed after the file name when the file cannot be created; the run then ends.
  const char* cannot;
  // A std::function, so that plain functions and the lambda that supplies OPNPRT's extra argument
  // fit in the same table.
  std::function<void(Console&, std::string&, RecordFile&, std::span<const OpenFile>)> open;
};

// A path that names no command, so the table's OPNPRT entry has no printer to start.
const char* const kNoPrinter[] = {"/nonexistent/lp"};

std::vector<Writer> writers() {
  return {
      {"0OUTPUT FILE NAME? ", "0NEW OUTPUT FILE NAME? ",
       "   THE ABOVE FILE CANNOT BE OPENED FOR OUTPUT.", OPNOUT},
      {"0SAVED DEFAULTS FILE NAME? ", "0NEW SAVED DEFAULTS FILE NAME? ",
       "   THE ABOVE FILE CANNOT BE OPENED FOR SAVING DEFAULTS.", OPNSAV},
      {"0NAME OF FILE TO RECEIVE \"PRINTED\" OUTPUT? ", "0NEW \"PRINTED\" OUTPUT FILE NAME? ",
       "   THE ABOVE FILE CANNOT BE OPENED FOR OUTPUT.",
       [](Console& con, std::string& name, RecordFile& f, std::span<const OpenFile> inUse) {
         OPNPRT(con, name, f, kNoPrinter, inUse);
       }},
  };
}

// What the user types before the file name prompt, and what it shows.
bool isPrt(const Writer& w) {
  // Position 5 is the first character after "0NEW ": a quote in "0NEW \"PRINTED\"...", but O or S
  // in the other two texts. Rewording a newPrompt can therefore change which entry gets the
  // printer question.
  return w.newPrompt[5] == '"';
}
Screen lead(const Writer& w) {
  Screen e;
  if (isPrt(w)) e.ask("0IS AN ONLINE PRINTER AVAILABLE? (Y = YES) > ", "N");
  return e;
}

TEST_F(Dialogs, NewFileIsCreatedWithoutAQuestion) {
  for (const Writer& w : writers()) {
    // The writers share one directory, and a file left by the previous round would bring up the
    // overwrite question.
    std::filesystem::remove(path("new.txt"));
    Script sc{};
    // The three blanks after the name show up in the echoed line but are not part of the name of
    // the file created.
    sc.in.str(std::string(isPrt(w) ? "N\n" : "") + path("new.txt") + "   \n");
    std::string name(80, ' ');
    RecordFile f;
    w.open(sc.con, name, f, {});
    EXPECT_TRUE(f.isOpen());
    EXPECT_TRUE(std::filesystem::exists(path("new.txt")));
    EXPECT_EQ(name, test::pad80(path("new.txt")));
    EXPECT_EQ(sc.out.str(), lead(w).ask(w.prompt, path("new.txt") + "   ").str());
  }
}

TEST_F(Dialogs, ExistingFileAnsweredNThenOtherThenY) {
  for (const Writer& w : writers()) {
    // Written afresh in each round, because the round before has replaced the contents of b.txt.
    test::writeFile(path("a.txt"), "keep\n");
    test::writeFile(path("b.txt"), "old\n");
    Script sc{};
    // The answers lead through both branches: n leaves a.txt alone and asks for a new name, X is
    // neither yes nor no and brings the short question, and Y lets b.txt be overwritten.
    std::string text = isPrt(w) ? "N\n" : "";
    for (std::string l :
         {path("a.txt"), std::string("n"), path("b.txt"), std::string("X"), std::string("Y")})
      text += l + "\n";
    sc.in.str(text);
    std::string name(80, ' ');
    RecordFile f;
    w.open(sc.con, name, f, {});
    f.put("NEW");
    // The contents are read back only after a successful close, when the record has reached the
    // file.
    ASSERT_TRUE(f.close());
    const char* q = "  THE ABOVE FILE ALREADY EXISTS.  DO YOU WANT TO OVERWRITE IT? (Y/N) ";
    Screen e = lead(w);
    e.ask(w.prompt, path("a.txt"))
        .rec("0" + test::pad80(path("a.txt")))
        .ask(q, "n")
        .ask(w.newPrompt, path("b.txt"))
        .rec("0" + test::pad80(path("b.txt")))
        .ask(q, "X")
        .ask("0PLEASE ANSWER YES (Y) OR NO (N): ", "Y");
    EXPECT_EQ(sc.out.str(), e.str());
    EXPECT_EQ(test::readFile(path("a.txt")), "keep\n");
    EXPECT_EQ(test::readFile(path("b.txt")), "NEW\n");
    EXPECT_EQ(name, test::pad80(path("b.txt")));
  }
}

// The run's own files are never written over, whatever name reaches them.
TEST_F(Dialogs, FilesInUseAreRefused) {
  test::writeFile(path("in.txt"), "data\n");
  std::filesystem::create_symlink(path("in.txt"), path("link"));
  const std::string in = path("in.txt");
  // The entry with an empty name comes first to show that it matches nothing and does not end the
  // search; the message must carry the label of the second entry.
  const OpenFile inUse[] = {{"", "THE OUTPUT FILE"}, {in, "THE INPUT FILE"}};
  for (const Writer& w : writers()) {
    std::filesystem::remove(path("out.txt"));
    Script sc{};
    std::string text = isPrt(w) ? "N\n" : "";
    // Two other ways to reach in.txt, through a "." component and through a symbolic link.
    // Comparing the names as text would miss both. The third name is free and ends the dialogue.
    text += (dir / "." / "in.txt").string() + "\n" + path("link") + "\n" + path("out.txt") + "\n";
    sc.in.str(text);
    std::string name(80, ' ');
    RecordFile f;
    w.open(sc.con, name, f, inUse);
    // The refusal comes in place of the overwrite question, although in.txt exists, so a Y cannot
    // get past it.
    const char* why =
        "0  THAT FILE IS ALREADY IN USE AS THE INPUT FILE OF THIS RUN; IT CANNOT BE OVERWRITTEN.";
    Screen e = lead(w);
    e.ask(w.prompt, (dir / "." / "in.txt").string())
        .rec(why)
        .ask(w.newPrompt, path("link"))
        .rec(why)
        .ask(w.newPrompt, path("out.txt"));
    EXPECT_EQ(sc.out.str(), e.str());
    EXPECT_EQ(test::readFile(in), "data\n");
  }
}

TEST_F(Dialogs, FileThatCannotBeCreatedEndsTheRunAbnormally) {
  for (const Writer& w : writers()) {
    // The parent directories do not exist and are not created, so opening fails. There is no
    // second chance to give a name here, unlike with a file in use.
    const std::string p = path("no/such/dir/out.txt");
    Script sc{};
    sc.in.str(std::string(isPrt(w) ? "N\n" : "") + p + "\n");
    std::string name(80, ' ');
    RecordFile f;
    EXPECT_EQ(test::endsWith([&] { w.open(sc.con, name, f, {}); }), Termination::Kind::Abnormal);
    Screen e = lead(w);
    e.ask(w.prompt, p).rec("").rec(" " + test::pad80(p)).rec(w.cannot).abnormal();
    EXPECT_EQ(sc.out.str(), e.str());
  }
}

TEST_F(Dialogs, NameIsUsedExactlyAsTyped) {
  // Characters a shell would expand or strip, with a blank at the start of the file name. They
  // have to survive as typed; only the two blanks added after the name are dropped.
  const std::string typed = path(" $HOME ~ *.txt \"q\"");
  Script sc{};
  sc.in.str(typed + "  \n");
  std::string name(80, ' ');
  RecordFile f;
  OPNOUT(sc.con, name, f, {});
  EXPECT_TRUE(std::filesystem::exists(typed));
  // Exactly one directory entry means that no part of the name was expanded or split into a
  // further file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(Dialogs, PrinterGetsTheReportThroughAPrintCommand) {
  const std::string lp = standIn("lp");
  // Tried in order: a command that cannot be started is passed over.
  const char* const cmds[] = {"/nonexistent/lp", lp.c_str()};
  Script sc{"X", "y"};
  // Filled with junk to prove that the dialogue clears it: output to a printer leaves a name of 80
  // blanks.
  std::string prtfile = "junk";
  RecordFile f;
  OPNPRT(sc.con, prtfile, f, cmds, {});
  EXPECT_EQ(sc.out.str(), Screen()
                              .ask("0IS AN ONLINE PRINTER AVAILABLE? (Y = YES) > ", "X")
                              .ask("0PLEASE ANSWER YES (Y) OR NO (N): ", "y")
                              .str());
  EXPECT_EQ(prtfile, std::string(80, ' '));
  f.put("1PAGE");
  f.put("0TEXT");
  f.put(" PLAIN");
  ASSERT_TRUE(f.close());
  // The first column is carriage control and is not printed: 1 becomes a form feed, 0 a blank line
  // before the text, and a blank plain single spacing.
  EXPECT_EQ(test::readFile(path("printed.txt")), "\fPAGE\n\nTEXT\nPLAIN\n");
}

TEST_F(Dialogs, PrintCommandIsFoundOnThePath) {
  standIn("lpr");
  // Copied into a string, since the pointer from getenv may no longer be valid after setenv.
  const std::string old = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (dir.string() + ":" + old).c_str(), 1);
  const char* const cmds[] = {"no-such-print-command", "lpr"};
  Script sc{"Y"};
  std::string prtfile;
  RecordFile f;
  OPNPRT(sc.con, prtfile, f, cmds, {});
  f.put(" ONE");
  // The result is kept and PATH restored first, because a failing ASSERT_TRUE leaves the test at
  // once.
  const bool closed = f.close();
  setenv("PATH", old.c_str(), 1);
  ASSERT_TRUE(closed);
  EXPECT_EQ(test::readFile(path("printed.txt")), "ONE\n");
}

// Y with no print command to be started: the dialogue says so and asks for a file, as for
// N.
TEST_F(Dialogs, NoPrintCommandAsksForAFileInstead) {
  const char* const cmds[] = {"/nonexistent/lp", "/nonexistent/lpr"};
  Script sc{"Y", path("rpt.txt")};
  std::string prtfile;
  RecordFile f;
  OPNPRT(sc.con, prtfile, f, cmds, {});
  EXPECT_EQ(sc.out.str(),
            Screen()
                .ask("0IS AN ONLINE PRINTER AVAILABLE? (Y = YES) > ", "Y")
                .rec("0NO PRINT COMMAND (LP OR LPR) CAN BE STARTED: THE PRINTED OUTPUT GOES TO A "
                     "FILE.")
                .ask("0NAME OF FILE TO RECEIVE \"PRINTED\" OUTPUT? ", path("rpt.txt"))
                .str());
  EXPECT_EQ(prtfile, test::pad80(path("rpt.txt")));
  f.put("1PAGE");
  ASSERT_TRUE(f.close());
  // In a file the control column stays as it is: "1PAGE" keeps its 1, where the print command
  // received a form feed.
  EXPECT_EQ(test::readFile(path("rpt.txt")), "1PAGE\n");
}

}  // namespace
}  // namespace rb
