// The installed tree: `cmake --install` of this build into a prefix of a test's own, the
// shell blocks of the README and docs/cluster.md, and a study folder of location files run
// as their recipes run it, compared file by file with lone local runs.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/harness.hpp"

namespace rbtest {

// Runs a command line with bash; its exit status (128 + the signal when it was killed).
inline int bash(const std::string& cmd) {
  const std::string quoted = "'" + std::regex_replace(cmd, std::regex("'"), "'\\''") + "'";
  const int st = std::system(("bash -c " + quoted).c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
}

inline std::string quote(const std::string& s) {
  return "'" + std::regex_replace(s, std::regex("'"), "'\\''") + "'";
}

inline bool haveProgram(const std::string& name) {
  return bash("command -v " + name + " > /dev/null 2>&1 || test -x /usr/sbin/" + name) == 0;
}

// Installs this build under prefix (as the current user); false with cmake's words in log.
inline bool installInto(const fs::path& prefix, const fs::path& log) {
  return bash("cmake --install " + quote(RB_BINARY_DIR) + " --prefix " + quote(prefix.string()) +
              " > " + quote(log.string()) + " 2>&1") == 0;
}

// The users' pages whose ```sh blocks are commands to run as written, in the order a user
// meets them: a block may use what an earlier one made.
inline constexpr const char* kUserPages[] = {"README.md", "docs/cluster.md"};

// The ```sh blocks of the users' pages, in order: the commands a user types, written for the
// installed tree.
inline std::vector<std::string> readmeBlocks() {
  std::vector<std::string> blocks;
  for (const char* page : kUserPages) {
    std::string cur;
    bool in = false;
    for (const std::string& l : lines(slurp(fs::path(RB_SOURCE_DIR) / page))) {
      if (!in && l == "```sh") {
        in = true;
        cur.clear();
      } else if (in && l == "```") {
        in = false;
        blocks.push_back(cur);
      } else if (in) {
        cur += l + "\n";
      }
    }
  }
  return blocks;
}

// The one block of the users' pages that holds `mark`.
inline std::string readmeBlock(const std::string& mark) {
  std::string found;
  int n = 0;
  for (const auto& b : readmeBlocks())
    if (b.find(mark) != std::string::npos) {
      found = b;
      ++n;
    }
  EXPECT_EQ(n, 1) << "blocks of the users' pages holding " << mark;
  return found;
}

// A study folder as the README's recipes take it: study.def and data/*.dat (the example's
// three animals, a file each, each with the names map rangeprep writes beside it), and a
// home of its own for GNU parallel's files.
inline void makeStudy(const Scratch& s) {
  fs::create_directories(s / "data");
  fs::create_directories(s / "home/.parallel");
  s.write("home/.parallel/will-cite", "");
  s.copyExample("defaults.def");
  fs::rename(s / "defaults.def", s / "study.def");
  const auto recs = lines(slurp(fs::path(RB_SOURCE_DIR) / "examples/locations.dat"));
  for (const char* id : {"1", "2", "3"}) {
    std::string text;
    for (const auto& r : recs)
      if (r.substr(0, 2) == std::string(" ") + id) text += r + "\n";
    s.write(std::string("data/animal") + id + ".dat", text);
    s.write(std::string("data/animal") + id + "-names.csv",
            std::string("number,name\n") + id + ",Animal " + id + " of the study\n");
  }
}

// The environment of a recipe's commands: the installed commands first on PATH, and the
// study's own home.
inline std::string recipeEnv(const Scratch& s, const fs::path& prefix) {
  return "export PATH=" + quote((prefix / "bin").string()) +
         ":\"$PATH\" HOME=" + quote((s / "home").string()) + "; cd " + quote(s.dir().string()) +
         " && ";
}

// Every file of seeds.txt run alone, here, by the installed rangeboot with its seeds, gives
// the files the study left beside it, byte for byte (the report's date and time aside).
inline void expectLoneRunsMatch(const Scratch& study, const fs::path& prefix) {
  const auto seeds = lines(study.read("seeds.txt"));
  ASSERT_EQ(seeds.size(), 3u);
  for (const auto& line : seeds) {
    std::istringstream in(line);
    std::string file, s1, s2;
    in >> file >> s1 >> s2;
    ASSERT_FALSE(s2.empty()) << line;
    const std::string stem = file.substr(0, file.size() - 4);
    Scratch alone("lone");
    fs::create_directories(alone / "data");
    fs::copy_file(study / "study.def", alone / "study.def");
    fs::copy_file(study / file, alone / file);
    fs::copy_file(study / (stem + "-names.csv"), alone / (stem + "-names.csv"));
    ASSERT_EQ(bash("cd " + quote(alone.dir().string()) + " && " +
                   quote((prefix / "bin/rangeboot").string()) + " --settings study.def --seeds " +
                   s1 + " " + s2 + " --quiet --names " + stem + "-names.csv --output " + stem +
                   ".out --report " + stem + ".rpt --csv " + stem + ".csv --fits " + stem +
                   ".fits.csv " + file),
              0)
        << line;
    for (const std::string ext : {".out", ".csv", ".fits.csv"}) {
      EXPECT_FALSE(alone.read(stem + ext).empty()) << stem + ext;
      EXPECT_EQ(study.read(stem + ext), alone.read(stem + ext)) << stem + ext;
    }
    EXPECT_EQ(mask(study.read(stem + ".rpt")), mask(alone.read(stem + ".rpt"))) << stem;
    EXPECT_NE(study.read(stem + ".rpt").find("NORMAL TERMINATION"), std::string::npos) << stem;
  }
}

}  // namespace rbtest
