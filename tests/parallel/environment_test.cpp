// The engine reads no environment: RANGEBOOT_THREADS is the program's, read once at its top
// (src/main.cpp), so the R and Python packages, which compile the engine alone, never obey a
// variable their documentation does not name.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "parallel/threads.hpp"

namespace rb {
namespace {

TEST(Environment, ThreadsOfZeroAreTheProcessorsWhateverRangebootThreadsSays) {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
  const int processors = std::min(CPU_COUNT(&mask), kMaxThreads);
  const char* before = std::getenv("RANGEBOOT_THREADS");
  const std::string saved = before != nullptr ? before : "";
  // A count other than the processors', so that an engine reading it would give it back.
  const std::string other = std::to_string(processors == 3 ? 5 : 3);
  ASSERT_EQ(setenv("RANGEBOOT_THREADS", other.c_str(), 1), 0);
  const int seen = defaultThreads();
  if (before != nullptr) {
    setenv("RANGEBOOT_THREADS", saved.c_str(), 1);
  } else {
    unsetenv("RANGEBOOT_THREADS");
  }
  EXPECT_EQ(seen, processors);
}

}  // namespace
}  // namespace rb
