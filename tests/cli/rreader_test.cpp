// R's own number reader (read.csv, as.numeric, scan) is not correctly rounded: it misreads
// now and then a shortest-form number by a unit in the last place. The tables write 17
// significant digits, which it reads exactly. Both halves are checked with R itself.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "cli/command.hpp"
#include "driver/tables.hpp"

namespace rbtest {
namespace {

TEST(RReader, ReadsEveryTableNumberExactlyButNotEveryShortestForm) {
  if (!haveCommand("Rscript")) GTEST_SKIP() << "Rscript is not installed (Debian: r-base-core)";
  Scratch s("r_reader");
  // Values of the tables' magnitudes (areas of a thousandth to ten million, coefficients),
  // each an arbitrary double: 53 random bits of mantissa at a random decimal magnitude.
  std::mt19937_64 gen(20261224);
  std::vector<double> values;
  std::string csv = "shortest,table\n";
  for (int i = 0; i < 100000; ++i) {
    const double unit = static_cast<double>(gen() >> 11) / 9007199254740992.0;  // [0, 1)
    const double v = (1.0 + 9.0 * unit) * std::pow(10.0, static_cast<int>(gen() % 11) - 3);
    values.push_back(v);
    char shortest[32];
    const auto res = std::to_chars(shortest, shortest + sizeof shortest, v);
    csv += std::string(shortest, res.ptr) + ',' + rb::csvNumber(v) + '\n';
  }
  s.write("numbers.csv", csv);
  // R writes back what it read as C99 hexadecimal floats, which strtod reads exactly.
  s.write("read.R",
          "d <- read.csv('numbers.csv')\n"
          "writeLines(sprintf('%a %a', d$shortest, d$table), 'back.txt')\n");
  ASSERT_EQ(std::system(("cd '" + s.dir().string() + "' && Rscript read.R").c_str()), 0);
  const auto back = lines(s.read("back.txt"));
  ASSERT_EQ(back.size(), values.size());
  int shortestMisread = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    char a[64], b[64];
    ASSERT_EQ(std::sscanf(back[i].c_str(), "%63s %63s", a, b), 2) << back[i];
    if (std::strtod(a, nullptr) != values[i]) ++shortestMisread;
    EXPECT_EQ(std::strtod(b, nullptr), values[i]) << rb::csvNumber(values[i]) << " read as " << b;
  }
  // What the README warns of: R misreads some shortest forms (were it ever to read them
  // all, the tables could go back to the shorter form).
  EXPECT_GT(shortestMisread, 0);
}

}  // namespace
}  // namespace rbtest
