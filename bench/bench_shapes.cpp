// Two shapes of study through the built command, each measured against its yardstick in the
// same run, by wall time and by the processor time of the processes (user and system):
//
//  1. One set of 100 000 fixes at `--sizes log:20`, NBOOT 1000, on all threads: the goal is
//     processor time at least 10 times wall time, and (given a previous build's command as
//     the second argument) wall time at most 0.35 times that build's on the same file.
//  2. 2000 sets of 50 fixes, NBOOT 1000, every size: one process on all threads against
//     the same sets split into as many files as threads, run at once by as many processes
//     of one thread each. The goal: wall at most 1.25 times the split's, processor time at
//     most 1.10 times the split's (which is what one thread needs for them all, give or
//     take the processes' start). Measured for the default draws and for --draw streams,
//     which runs such sets side by side, a set to a thread; and for --draw streams with the
//     fits and days tables.
//
// Run: build/bench/bench_shapes [--large] [threads [previous-rangeboot]] (a plain timing
// harness; the command measured is the rangeboot beside the bench's folder). Three rounds,
// alternating the sides; the least wall time of each side and the processor time of that
// round shown. With --large only the first shape is measured.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const char* const kDefaults =
    " 10\n  3  1\n 1000\nN\n  1234  5678\n"
    "(T 1,I2,T 4,I2,T 7,I2,T10,I2,T13,F7.2,T21,F6.2)             \n"
    "  1  2\n  4  5\n  7  8\n 10 11\n 13 19  2\n 21 26  2\n   2.0\n  100\nN\n";

// n fixes of animal id in the defaults' columns: a 10 km by 5 km field, whole centimetres.
void writeFixes(std::ofstream& f, std::mt19937& g, int id, int n) {
  std::uniform_int_distribution<int> north(0, 999999), east(0, 499999);
  for (int k = 0; k < n; ++k) {
    char b[64];
    std::snprintf(b, sizeof b, "%2d %2d %2d 26 %7d %6d\n", id, 1 + k % 12, 1 + k % 28,
                  4000000 + north(g), 400000 + east(g));
    f << b;
  }
}

struct Timing {
  double wall = 0.0, cpu = 0.0;
};

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
}

// The commands at once, each to its end: the wall time of all, the processor time summed.
Timing runAll(const std::vector<std::vector<std::string>>& commands) {
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<pid_t> pids;
  for (const auto& c : commands) {
    std::vector<char*> argv;
    for (const auto& a : c) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      std::fprintf(stderr, "bench_shapes: cannot run %s\n", argv[0]);
      std::exit(1);
    }
    pids.push_back(pid);
  }
  Timing t;
  for (const pid_t pid : pids) {
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "bench_shapes: a run failed\n");
      std::exit(1);
    }
    t.cpu += seconds(ru.ru_utime) + seconds(ru.ru_stime);
  }
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return t;
}

std::vector<std::string> command(const std::string& exe, const fs::path& dir,
                                 const std::string& tag, int threads, const std::string& input,
                                 bool logSizes, bool streams = false, bool tables = false) {
  std::vector<std::string> c{exe,
                             "--settings",
                             (dir / "bench.def").string(),
                             "--threads",
                             std::to_string(threads),
                             "--quiet",
                             "--replace",
                             "--output",
                             (dir / (tag + ".out")).string(),
                             "--report",
                             (dir / (tag + ".rpt")).string()};
  if (logSizes) {
    c.push_back("--sizes");
    c.push_back("log:20");
  }
  if (streams) {
    c.push_back("--draw");
    c.push_back("streams");
  }
  if (tables) {
    for (const char* t : {"--fits", "--days"}) {
      c.push_back(t);
      c.push_back((dir / (tag + (t + 2) + ".csv")).string());
    }
  }
  c.push_back((dir / input).string());
  return c;
}

void keepLeast(Timing& best, const Timing& t) {
  if (best.wall == 0.0 || t.wall < best.wall) best = t;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto largeFlag = std::find(args.begin(), args.end(), "--large");
  const bool largeOnly = largeFlag != args.end();
  if (largeOnly) args.erase(largeFlag);
  const int threads = !args.empty() ? std::max(1, std::atoi(args[0].c_str())) : 15;
  const std::string previous = args.size() > 1 ? args[1] : "";
  const fs::path self = fs::canonical("/proc/self/exe");
  const std::string exe = (self.parent_path().parent_path() / "rangeboot").string();
  char pattern[] = "/tmp/bench_shapes_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path dir = pattern;
  std::ofstream(dir / "bench.def") << kDefaults;
  std::mt19937 g(20270102u);
  {
    std::ofstream f(dir / "large.dat");
    writeFixes(f, g, 1, 100000);
  }
  const int sets = 2000, fixes = 50;
  if (!largeOnly) {
    std::ofstream all(dir / "many.dat");
    std::vector<std::ofstream> parts;
    for (int p = 0; p < threads; ++p)
      parts.emplace_back(dir / ("part" + std::to_string(p) + ".dat"));
    for (int s = 0; s < sets; ++s) {
      // Neighbouring sets have different IDs, so that each is a set of its own.
      std::mt19937 h(static_cast<unsigned>(s + 1));
      std::mt19937 h2 = h;
      writeFixes(all, h, 1 + s % 99, fixes);
      writeFixes(parts[static_cast<std::size_t>(s % threads)], h2, 1 + s % 99, fixes);
    }
  }

  std::printf("threads %d; three rounds, least wall time (processor time of that round)\n",
              threads);
  Timing large, largePrev;
  for (int round = 0; round < 3; ++round) {
    keepLeast(large, runAll({command(exe, dir, "large", threads, "large.dat", true)}));
    if (!previous.empty())
      keepLeast(largePrev,
                runAll({command(previous, dir, "large-prev", threads, "large.dat", true)}));
  }
  std::printf(
      "100000 fixes, --sizes log:20:  wall %7.3f s  cpu %7.3f s  cpu/wall %5.2f "
      "(goal: at least 10)\n",
      large.wall, large.cpu, large.cpu / large.wall);
  if (!previous.empty())
    std::printf(
        "  previous build:              wall %7.3f s  cpu %7.3f s  cpu/wall %5.2f; "
        "wall this/previous %.3f (goal: at most 0.35)\n",
        largePrev.wall, largePrev.cpu, largePrev.cpu / largePrev.wall, large.wall / largePrev.wall);

  // Drawn by URAND (the default) and by per-sample streams (--draw streams), the latter also
  // with the fits and days tables a study of tracking time writes, each against the split
  // drawn and written the same way.
  struct Variant {
    bool streams, tables;
    const char* name;
  };
  for (const Variant v : {Variant{false, false, ""}, Variant{true, false, " (--draw streams)"},
                          Variant{true, true, " (--draw streams --fits --days)"}}) {
    if (largeOnly) break;
    Timing one, split;
    for (int round = 0; round < 3; ++round) {
      keepLeast(
          one,
          runAll({command(exe, dir, "many", threads, "many.dat", false, v.streams, v.tables)}));
      std::vector<std::vector<std::string>> parts;
      for (int p = 0; p < threads; ++p)
        parts.push_back(command(exe, dir, "part" + std::to_string(p), 1,
                                "part" + std::to_string(p) + ".dat", false, v.streams, v.tables));
      keepLeast(split, runAll(parts));
    }
    std::printf("%d sets of %d fixes%s, one process:  wall %7.3f s  cpu %7.3f s\n", sets, fixes,
                v.name, one.wall, one.cpu);
    std::printf("  %d processes of one thread:      wall %7.3f s  cpu %7.3f s\n", threads,
                split.wall, split.cpu);
    std::printf(
        "  wall one/split %.3f (goal: at most 1.25), cpu one/split %.3f (goal: at most "
        "1.10)\n",
        one.wall / split.wall, one.cpu / split.cpu);
  }
  fs::remove_all(dir);
  return 0;
}
