// Console and report stand-ins for the regression tests.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "console/console.hpp"
#include "files/files.hpp"

namespace rbtest {

// A console reading nothing and collecting what is written.
struct Screen {
  std::istringstream in;
  std::ostringstream out;
  rb::Console con{in, out, false};
  std::string text() const { return out.str(); }
};

// A report file on a fresh temporary path, read back whole.
class Report {
 public:
  Report() {
    char name[] = "/tmp/rb_regression_XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    path_ = name;
    file.create(path_);
  }
  ~Report() {
    file.close();
    std::remove(path_.c_str());
  }
  std::string text() {
    file.flush();
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  rb::RecordFile file;

 private:
  std::string path_;
};

}  // namespace rbtest
