// The program in a real terminal (tmux): answers typed at the prompts, the screen read back
// as a user sees it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "e2e/harness.hpp"

namespace rbtest {
namespace {

std::string sh(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "tmux is not installed (Debian package tmux): the terminal test is skipped";
    name = "rangeboot_test_" + std::to_string(::getpid());
    // A server of the test's own: the default server is shared by every tmux of the user,
    // and a session ended elsewhere (another test, run in parallel) can take it down while
    // this test starts its session.
    tmux = "tmux -L " + name + " -f /dev/null ";
  }
  void TearDown() override { std::system((tmux + "kill-server 2>/dev/null").c_str()); }

  std::string screen() { return sh(tmux + "capture-pane -p -t " + name); }
  // Waits until the screen shows `text` (the screen keeps no trailing blanks, so neither
  // does the text looked for); false after 20 seconds.
  bool waitFor(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    for (int i = 0; i < 400; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void type(const std::string& keys) {
    std::system((tmux + "send-keys -t " + name + " -l '" + keys + "'").c_str());
    std::system((tmux + "send-keys -t " + name + " Enter").c_str());
  }
  std::string name, tmux;
};

TEST_F(Terminal, PromptsKeepTheAnswerOnTheirLine) {
  Scratch s("terminal");
  s.copyExample("locations.dat");
  s.copyExample("defaults.def");
  const std::string start = tmux + "new-session -d -x 100 -y 60 -s " + name + " \"cd '" +
                            s.dir().string() + "' && '" RB_EXE "'; echo EXIT=\\$?; sleep 30\"";
  ASSERT_EQ(std::system(start.c_str()), 0);
  ASSERT_TRUE(waitFor("INPUT FILE NAME? ")) << screen();
  type("locations.dat");
  ASSERT_TRUE(waitFor("OUTPUT FILE NAME? ")) << screen();
  type("output.txt");
  ASSERT_TRUE(waitFor("(Y = YES) > ")) << screen();
  type("N");
  ASSERT_TRUE(waitFor("OUTPUT? ")) << screen();
  type("report.txt");
  ASSERT_TRUE(waitFor("MERELY PRESS ENTER        >  ")) << screen();
  {
    const std::string sc = screen();
    // what was typed stands behind its prompt, on the same line; "0" records leave a blank line
    EXPECT_NE(sc.find("\nINPUT FILE NAME? locations.dat\n\nOUTPUT FILE NAME? output.txt\n"),
              std::string::npos)
        << sc;
    EXPECT_NE(sc.find("\nNAME OF FILE TO RECEIVE \"PRINTED\" OUTPUT? report.txt\n"),
              std::string::npos)
        << sc;
    EXPECT_NE(sc.find("THE FOLLOWING DEFAULTS ARE IN EFFECT:"), std::string::npos) << sc;
  }
  type("R");
  ASSERT_TRUE(waitFor("DEFAULTS FILE NAME? ")) << screen();
  type("defaults.def");
  ASSERT_TRUE(waitFor("SEEDS:  1234  5678")) << screen();
  type("");
  ASSERT_TRUE(waitFor("ANOTHER RUN? (Y = YES) > ")) << screen();
  type("N");
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();
  const std::string sc = screen();
  EXPECT_NE(sc.find("\nNORMAL TERMINATION.\nStop - Program terminated.\nEXIT=0"), std::string::npos)
      << sc;
  // a new page is shown as a blank line, never as a control character
  EXPECT_EQ(sc.find('\f'), std::string::npos);
}

// Animals of many fixes, in the example's columns: a run long enough to be watched.
std::string bigAnimals(int animals, int fixes) {
  std::string s;
  long k = 0;
  for (int id = 1; id <= animals; ++id)
    for (int i = 0; i < fixes; ++i, ++k) {
      char b[64];
      std::snprintf(b, sizeof b, "%2d %2d %2d 26 %7ld %6ld\n", id, 1 + i % 12, 1 + i % 28,
                    4512000 + (k * 7919) % 1500, 512000 + (k * 104729) % 1700);
      s += b;
    }
  return s;
}

TEST_F(Terminal, CommandLineShowsItsProgressInPlaceAndCtrlCEndsTheRunAtASet) {
  Scratch s("terminal_cli");
  // The run's CSV table goes to a FIFO that this test reads only when it chooses, through a
  // buffer smaller than a set's rows: the run cannot get past the end of a set before the
  // test has looked at the screen, however fast the machine.
  s.copyExample("defaults.def");
  s.write("locations.dat", bigAnimals(30, 150));
  const std::string fifo = (s / "held.csv").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int held = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // A set's rows (some 15 kB) must not fit in the pipe.
  ASSERT_LE(::fcntl(held, F_SETPIPE_SZ, 4096), 8192) << "the pipe cannot be made small";
  char buf[65536];
  const std::string start =
      tmux + "new-session -d -x 120 -y 40 -s " + name + " \"cd '" + s.dir().string() +
      "' && '" RB_EXE
      "' --replace --settings defaults.def --output o.txt --report r.txt --csv held.csv "
      "locations.dat; echo EXIT=\\$?; sleep 30\"";
  ASSERT_EQ(std::system(start.c_str()), 0);
  // Standard error is the terminal: one line, rewritten as the sizes rise. The first set
  // then waits in its write of the table until the test reads it.
  ASSERT_TRUE(waitFor("set 1 (ID 1): sample size")) << screen();
  // Read the table up to the first row of the second set, a line at a time: the run has then
  // finished the first set and drawn the second, and waits again in the write of the second
  // set's rows (more than the pipe holds), its progress line on the screen. Reading all that
  // is there instead could let the run through the second set between two looks at the
  // screen.
  ::fcntl(held, F_SETFL, 0);
  std::string line;
  bool second = false;
  while (!second) {
    pollfd p{held, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 120000), 1) << "the run wrote no table rows: " << screen();
    char c;
    ASSERT_EQ(::read(held, &c, 1), 1) << "the table ended before the second set: " << screen();
    if (c != '\n') {
      line += c;
      continue;
    }
    ASSERT_TRUE(line.starts_with("id,") || line.starts_with("1,") || line.starts_with("2,"))
        << line;
    second = line.starts_with("2,");
    line.clear();
  }
  ASSERT_TRUE(waitFor("set 2 (ID 2): sample size")) << screen();
  {
    const std::string sc = screen();
    EXPECT_EQ(sc.find("set 1 (ID 1): sample size"), std::string::npos) << "not rewritten: " << sc;
    // The finished set's line stands above the progress line.
    EXPECT_NE(sc.find("\n  1   1/ 1/26 - "), std::string::npos) << sc;
  }
  std::system((tmux + "send-keys -t " + name + " C-c").c_str());
  // The run ends at the set it is in; what it still writes is read to its end.
  while (::read(held, buf, sizeof buf) > 0) {
  }
  ::close(held);
  ASSERT_TRUE(waitFor("EXIT=130")) << screen();
  const std::string sc = screen();
  EXPECT_NE(sc.find("RUN INTERRUPTED BY SIGINT: THE FILES HOLD THE SETS COMPLETED BEFORE IT."),
            std::string::npos)
      << sc;
  EXPECT_EQ(sc.find("sample size"), std::string::npos) << "progress line left behind: " << sc;
}

}  // namespace
}  // namespace rbtest
