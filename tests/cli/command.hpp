// Runs the built rangeboot with arguments in a scratch folder, with standard input on a
// file whose unread rest is kept, so that a test can see whether the program touched it.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "e2e/harness.hpp"

namespace rbtest {

struct CmdResult {
  int status = -1;
  std::string out, err;
  std::string stdinLeft;  // what the program left unread of its standard input
};

inline const std::string kStdinText = "standard input is not for the command line\n";

inline CmdResult runArgs(const Scratch& s, const std::string& args, const std::string& env = "") {
  s.write("stdin.txt", kStdinText);
  // The shell's cat reads on from where rangeboot left the shared file offset.
  const std::string cmd =
      "cd '" + s.dir().string() + "' && { " + env + " timeout 120 '" RB_EXE "' " + args +
      " > cmd.out 2> cmd.err; echo $? > cmd.rc; cat > " + "stdin.left; } < stdin.txt";
  std::system(cmd.c_str());
  CmdResult r;
  r.status = std::atoi(s.read("cmd.rc").c_str());
  r.out = s.read("cmd.out");
  r.err = s.read("cmd.err");
  r.stdinLeft = s.read("stdin.left");
  for (const char* f : {"cmd.out", "cmd.err", "cmd.rc", "stdin.left", "stdin.txt"})
    fs::remove(s / f);
  return r;
}

// The example's saved defaults with the number of samples and the sample sizes changed
// (each in its own columns: I5, and I3 twice).
inline std::string defaultsWith(const Scratch& s, int nboot, int initsz = 3, int incr = 1) {
  auto l = lines(s.read("defaults.def"));
  char b[32];
  std::snprintf(b, sizeof b, "%3d%3d", initsz, incr);
  l[1] = b;
  std::snprintf(b, sizeof b, "%5d", nboot);
  l[2] = b;
  return joinLines(l);
}

// The names of the files in the folder.
inline std::set<std::string> listing(const Scratch& s) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(s.dir())) names.insert(e.path().filename().string());
  return names;
}

// True when the command can be found on PATH.
inline bool haveCommand(const std::string& name) {
  return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

}  // namespace rbtest
