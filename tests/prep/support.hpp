// Helpers of the rangeprep tests: a scratch folder, the command run in it, and the files
// it wrote read back through the program's own decoding.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/scratch.hpp"
#include "common/text.hpp"
#include "input/fmttxt.hpp"
#include "prep/prep.hpp"

namespace rb::test {

namespace fs = std::filesystem;

using rbtest::slurp;

// The lines of a text file, without their line ends.
inline std::vector<std::string> fileLines(const fs::path& p) {
  std::vector<std::string> out;
  std::ifstream in(p, std::ios::binary);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class Scratch : public rbtest::ScratchDir {
 public:
  explicit Scratch(const std::string& tag) : ScratchDir("rb_prep", tag) {}
};

struct PrepRun {
  int status = -1;
  std::string out, err;
};

// rangeprep with the options given, on INPUT in.csv, writing loc.dat and def.txt, all in
// the scratch folder.
inline PrepRun runPrep(const Scratch& s, std::vector<std::string> options,
                       const std::string& in = "in.csv", const std::string& loc = "loc.dat",
                       const std::string& def = "def.txt") {
  options.push_back((s / in).string());
  options.push_back((s / loc).string());
  options.push_back((s / def).string());
  std::ostringstream out, err;
  PrepRun r;
  r.status = prep::prepMain(options, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

struct Located {
  int id = 0;
  std::array<int, 3> date{};
  std::array<double, 2> xy{};  // north, east, in the units the program reads (hectometres)
};

// Decodes the location file with the format text its defaults file holds (record 6 when
// the estimate is not by date), as the program reads it.
inline std::vector<Located> decodeWithDefaults(const fs::path& loc, const fs::path& def) {
  const auto d = fileLines(def);
  std::vector<Located> out;
  if (d.size() < 6) {
    ADD_FAILURE() << "defaults file too short";
    return out;
  }
  Format fmt;
  std::string why;
  if (!parseFormat(d[5], fmt, &why)) {
    ADD_FAILURE() << why;
    return out;
  }
  for (const auto& line : fileLines(loc)) {
    Located x;
    if (!decodeRecord(fmt, line, x.id, x.date, x.xy)) ADD_FAILURE() << "undecodable: " << line;
    out.push_back(x);
  }
  return out;
}

// The rangeprep command as built, beside the tests.
inline fs::path prepExe() {
  return fs::path(RB_BINARY_DIR) / "rangeprep";
}

#define NEED_PREP_EXE()                                                                       \
  if (!fs::exists(rb::test::prepExe()))                                                       \
  GTEST_SKIP() << "the rangeprep executable is not built at " << rb::test::prepExe().string() \
               << "; build the target rangeprep first"

// The uid and gid of an ordinary user, for what root may do and a user may not.
inline constexpr int kNobody = 65534;

// A built command `exe` run with `args`, in folder `cwd`, as the user `uid` when given
// (root only), standard input empty; its output is caught in files beside the folder, so
// that the folder holds only what the command made. Ended after a minute, should it hang.
// Status 123 means that `exe` could not be run (as that user).
inline PrepRun runExe(const fs::path& exe, const fs::path& cwd,
                      const std::vector<std::string>& args, int uid = -1) {
  const fs::path io = cwd.string() + ".io";
  fs::create_directories(io);
  const std::string outName = (io / "stdout").string(), errName = (io / "stderr").string();
  std::vector<std::string> argv{exe.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  PrepRun r;
  const pid_t pid = ::fork();
  if (pid < 0) return r;
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int e = ::open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0)
      ::_exit(120);
    // Entered before the user is changed: what the user must reach is the folder's
    // contents and the command, not the folders above.
    if (::chdir(cwd.c_str()) != 0) ::_exit(121);
    if (uid >= 0 &&
        (::setgid(static_cast<gid_t>(uid)) != 0 || ::setuid(static_cast<uid_t>(uid)) != 0))
      ::_exit(122);
    ::alarm(60);
    ::execv(cargv[0], cargv.data());
    ::_exit(123);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.out = slurp(outName);
  r.err = slurp(errName);
  fs::remove_all(io);
  return r;
}

inline PrepRun runPrepExe(const fs::path& cwd, const std::vector<std::string>& args, int uid = -1) {
  return runExe(prepExe(), cwd, args, uid);
}

// The rangeboot command as built in the same tree.
inline fs::path bootExe() {
  return fs::path(RB_BINARY_DIR) / "rangeboot";
}

// Metres as the program holds them: whole metres with two implied decimals.
inline float hm(double metres) {
  return static_cast<float>(metres / 100.0);
}

}  // namespace rb::test
