// Root replacing a file that belongs to another user: the new file is root's, so the set-user
// and set-group bits of the old one must not carry over to it (cp drops them the same way).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support.hpp"

namespace {

namespace fs = std::filesystem;
using rb::test::kNobody;
using rb::test::runPrepExe;
using rb::test::Scratch;

TEST(PrepOwner, ForceOverAnotherUsersSetuidFileDropsTheSetIdBits) {
  NEED_PREP_EXE();
  if (::geteuid() != 0) GTEST_SKIP() << "only root can replace another user's file";
  Scratch s{"owner"};
  s.write("in.csv",
          "animal,time,e,n\n"
          "Elk A,2023-06-01T08:00Z,600100,4400100\n"
          "Elk A,2023-06-02T08:00Z,600900,4401200\n"
          "Elk A,2023-06-03T08:00Z,601500,4400500\n");
  struct Case {
    const char* name;
    mode_t mode;
    bool otherOwner;
    mode_t want;
  };
  const Case cases[] = {
      {"loc.dat", 06755, true, 0755},  // a user's set-id file: root's copy keeps neither bit
      {"def.txt", 04640, true, 0640},
      {"loc-names.csv", 06750, false, 06750},  // root's own file: the bits stay as they were
  };
  for (const Case& c : cases) {
    s.write(c.name, "old\n");
    if (c.otherOwner) {
      ASSERT_EQ(::chown((s / c.name).c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chmod((s / c.name).c_str(), c.mode), 0);
  }
  const auto r = runPrepExe(s.dir(), {"--id", "animal", "--time", "time", "--east", "e", "--north",
                                      "n", "--force", "in.csv", "loc.dat", "def.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const Case& c : cases) {
    struct stat st {};
    ASSERT_EQ(::stat((s / c.name).c_str(), &st), 0) << c.name;
    EXPECT_EQ(st.st_uid, 0u) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.want) << c.name;
  }
}

}  // namespace
