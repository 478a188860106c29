// Whole sessions run in-process on one thread and on every core: the report, the output file
// and the console transcript are the same byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/driver.hpp"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Files {
  std::string console, report, output;
};

// One session on the example data with the given answers after the file names; the clock
// is fixed, so nothing needs masking.
Files session(const fs::path& dir, const std::string& menu, int threads) {
  fs::remove(dir / "out.txt");
  fs::remove(dir / "rpt.txt");
  std::istringstream in((dir / "locations.dat").string() + "\n" + (dir / "out.txt").string() +
                        "\nN\n" + (dir / "rpt.txt").string() + "\nR\n" +
                        (dir / "defaults.def").string() + "\n" + menu + "\nN\n");
  std::ostringstream out;
  int status = rb::runProgram(
      in, out, true, [] { return rb::LocalTime{2026, 12, 22, 10, 30, 0, 0}; }, threads);
  EXPECT_EQ(status, 0) << out.str();
  return {out.str(), slurp(dir / "rpt.txt"), slurp(dir / "out.txt")};
}

TEST(Sessions, OneThreadAndEveryCoreGiveIdenticalFiles) {
  const fs::path dir = fs::temp_directory_path() / ("rb_threads_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const char* f : {"locations.dat", "defaults.def"})
    fs::copy_file(fs::path(RB_SOURCE_DIR) / "examples" / f, dir / f,
                  fs::copy_options::overwrite_existing);
  // the example as saved; then by date with 250 samples and a step of 2 (sizes 3, 5, ...)
  for (const std::string& menu :
       {std::string(""),
        std::string("4\nY\n1\n1\n2\n2\n3\n3\n4\n4\n4\n4\n4\n4\n3\n250\n2\n3\n2\n")}) {
    SCOPED_TRACE(menu);
    const Files one = session(dir, menu, 1);
    for (int threads : {0, 3, 8}) {
      const Files many = session(dir, menu, threads);
      EXPECT_EQ(many.report, one.report) << threads << " threads";
      EXPECT_EQ(many.output, one.output) << threads << " threads";
      EXPECT_EQ(many.console, one.console) << threads << " threads";
    }
    EXPECT_GT(one.output.size(), 1000u);
  }
  fs::remove_all(dir);
}

}  // namespace
