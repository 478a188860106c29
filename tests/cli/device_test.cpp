// Results written to a FIFO or a character device: written in place, so no --replace is
// needed for them, and --replace is not needed for the other files either.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "cli/command.hpp"

namespace rbtest {
namespace {

TEST(InPlace, AFifoOrADeviceTakesATableWithoutReplace) {
  Scratch s("inplace");
  s.copyExample("locations.dat");
  s.copyExample("defaults.def");
  const std::string run =
      "--settings defaults.def --output out.txt --report rpt.txt --quiet locations.dat ";
  // A FIFO with a reader that takes everything until the run closes it.
  ASSERT_EQ(::mkfifo((s / "pipe").c_str(), 0600), 0);
  const int rd = ::open((s / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(rd, 0);
  ::fcntl(rd, F_SETFL, ::fcntl(rd, F_GETFL) & ~O_NONBLOCK);
  std::string got;
  // The write end is held open while the run starts, so that EOF waits for the run.
  const int keep = ::open((s / "pipe").c_str(), O_WRONLY);
  ASSERT_GE(keep, 0);
  std::thread reader([&] {
    char buf[4096];
    for (ssize_t n; (n = ::read(rd, buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
  });
  const CmdResult r = runArgs(s, run + "--csv pipe");
  ::close(keep);
  reader.join();
  ::close(rd);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(got.rfind("id,name,first_date,", 0), 0u) << got.substr(0, 200);
  EXPECT_TRUE(fs::is_fifo(s / "pipe"));

  // A null device made here (root only): written in place, run after run.
  if (::geteuid() == 0 && ::mknod((s / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    for (const char* out : {"o1.txt", "o2.txt"}) {
      const CmdResult d = runArgs(s, "--settings defaults.def --output " + std::string(out) +
                                         " --report r.txt --replace --fits null --quiet "
                                         "locations.dat");
      EXPECT_EQ(d.status, 0) << d.err;
    }
    const CmdResult d = runArgs(s,
                                "--settings defaults.def --output o3.txt --report r3.txt "
                                "--fits null --quiet locations.dat");
    EXPECT_EQ(d.status, 0) << d.err;
    struct stat st {};
    ASSERT_EQ(::stat((s / "null").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  // A regular file that exists still needs --replace.
  s.write("old.csv", "kept\n");
  const CmdResult again = runArgs(s,
                                  "--settings defaults.def --output o9.txt --report r9.txt "
                                  "--csv old.csv locations.dat");
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(
      again.err,
      "rangeboot: --csv old.csv exists already (--replace replaces it); nothing is written\n");
  EXPECT_EQ(s.read("old.csv"), "kept\n");
}

}  // namespace
}  // namespace rbtest
