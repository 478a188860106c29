// Runs that take their seeds from the clock: one that finds another run holding the same
// seeds says so, since both would draw the same samples.
#include "driver/clockseeds.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <set>
#include <string>

#include "cli/command.hpp"
#include "console/dattim.hpp"
#include "random/random.hpp"

namespace rbtest {
namespace {

// The clock's seeds at this moment and over the next two minutes.
std::set<std::pair<int, int>> theClocksSeeds() {
  std::set<std::pair<int, int>> held;
  const std::time_t now = std::time(nullptr);
  for (int k = 0; k < 120; ++k) {
    const std::time_t t = now + k;
    std::tm tm{};
    localtime_r(&t, &tm);
    rb::LocalTime lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    std::string d, h;
    rb::DATTIM([lt] { return lt; }, d, h);
    std::int16_t s1 = 0, s2 = 0;
    rb::CLKSED(d, h, s1, s2);
    held.insert({s1, s2});
  }
  return held;
}

// A process that holds the marks of the seeds given until it is destroyed: a run started
// meanwhile finds its seeds held. Ready once the constructor returns.
class Holder {
 public:
  explicit Holder(const std::set<std::pair<int, int>>& seeds) {
    int ready[2], hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(hold[1]);
      // A mark another process holds (another test's holder, or a run on the clock's seeds)
      // is waited for until that process lets it go, so that every mark is this one's for
      // as long as the test holds it: a mark held by a run that ends meanwhile would not
      // be seen held by the run under test.
      for (const auto& [a, b] : seeds)
        for (int wait = 0; rb::seedsTakenElsewhere(a, b) && wait < 60000; ++wait) ::usleep(1000);
      char c = 1;
      static_cast<void>(::write(ready[1], &c, 1));
      static_cast<void>(::read(hold[0], &c, 1));  // until the test closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char c = 0;
    static_cast<void>(::read(ready[0], &c, 1));
    ::close(ready[0]);
    release_ = hold[1];
  }
  ~Holder() {
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

// The seeds on the report's settings page.
std::pair<int, int> reportSeeds(const std::string& report) {
  const std::string key = "RANDOM NUMBER GENERATOR SEEDS:";
  const auto at = report.find(key);
  if (at == std::string::npos) return {0, 0};
  int a = 0, b = 0;
  std::sscanf(report.c_str() + at + key.size(), "%d %d", &a, &b);
  return {a, b};
}

// builtin.dat: twelve fixes of one animal in the built-in columns (ID 11-12, month, day,
// year 15-23, north 28-33, east 40-44), which a run without saved defaults reads, so that its
// seeds are the clock's.
void writeBuiltin(const Scratch& s) {
  std::string locs;
  for (int k = 0; k < 12; ++k) {
    char line[64];
    std::snprintf(line, sizeof line, "%10s 1  6 %2d 23    %6.1f      %5.1f", "", k + 1,
                  4000.0 + (k * 37) % 50, 500.0 + (k * k * 13) % 40);
    locs += std::string(line) + "\n";
  }
  s.write("builtin.dat", locs);
}

TEST(ClockSeeds, ARunThatFindsItsSeedsHeldSaysSo) {
  Scratch s("clockseeds");
  s.copyExample("locations.dat");
  s.copyExample("defaults.def");
  writeBuiltin(s);
  const auto held = theClocksSeeds();
  const Holder holder(held);
  const CmdResult r = runArgs(s, "--output out.txt --report rpt.txt builtin.dat");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto seeds = reportSeeds(s.read("rpt.txt"));
  if (held.count(seeds) == 0) GTEST_SKIP() << "the run started more than two minutes later";
  EXPECT_NE(r.err.find("rangeboot: warning: another run, still going, took the same seeds from "
                       "the clock (" +
                       std::to_string(seeds.first) + " " + std::to_string(seeds.second) +
                       "): both draw the same samples; give --seeds to make runs differ\n"),
            std::string::npos)
      << r.err;
  // Seeds given, or the saved defaults' seeds, are the user's choice: nothing is said.
  for (const char* args :
       {"--seeds 7 8 --output o2.txt --report r2.txt builtin.dat",
        "--settings defaults.def --output o3.txt --report r3.txt locations.dat"}) {
    const CmdResult g = runArgs(s, args);
    EXPECT_EQ(g.status, 0) << g.err;
    EXPECT_EQ(g.err.find("took the same seeds"), std::string::npos) << args;
  }
}

// The dialogue that keeps the seeds the clock gave it, and finds them held by another run,
// says so on the console before it draws; seeds chosen at the menu say nothing.
TEST(ClockSeeds, TheDialogueThatFindsItsSeedsHeldSaysSo) {
  Scratch s("clockseeds-dialogue");
  writeBuiltin(s);
  const auto held = theClocksSeeds();
  const Holder holder(held);
  const auto dialogue = [&](const std::string& answers) {
    s.write("answers.in", answers);
    const std::string cmd = "cd '" + s.dir().string() +
                            "' && timeout 60 '" RB_EXE
                            "' < answers.in > console.out 2>&1; echo $? > rc";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(std::atoi(s.read("rc").c_str()), 0) << s.read("console.out");
    return s.read("console.out");
  };
  const std::string kept = dialogue("builtin.dat\nout.txt\nN\nrpt.txt\n\nN\n");
  const auto seeds = reportSeeds(s.read("rpt.txt"));
  if (held.count(seeds) == 0) GTEST_SKIP() << "the run started more than two minutes later";
  EXPECT_NE(kept.find("WARNING: SEEDS " + std::to_string(seeds.first) + " " +
                      std::to_string(seeds.second) +
                      " FROM THE CLOCK ARE HELD BY ANOTHER RUN, STILL GOING:\n"
                      "BOTH DRAW THE SAME SAMPLES; MENU ITEM 5 GIVES A RUN SEEDS OF ITS OWN\n"),
            std::string::npos)
      << kept;
  const std::string chosen = dialogue("builtin.dat\no2.txt\nN\nr2.txt\n5\n7 8\n\nN\n");
  EXPECT_EQ(reportSeeds(s.read("r2.txt")), std::make_pair(7, 8)) << chosen;
  EXPECT_EQ(chosen.find("HELD BY ANOTHER RUN"), std::string::npos) << chosen;
}

}  // namespace
}  // namespace rbtest
