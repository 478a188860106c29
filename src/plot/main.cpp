// rangeplot [OPTIONS] OUTPUT-FILE REPORT-FILE PICTURE: the area curves of a rangeboot run
// as SVG, PDF or PNG; the tables' figure; the study figure.
#include <iostream>

#include "plot/plot.hpp"

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig, which librsvg reaches through pango to render PDF and PNG, keeps its font
// caches to the end of the process by design; they are not this program's leaks.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif

int main(int argc, char** argv) {
  const int status = rb::rangeplot(argc, argv, std::cout, std::cerr);
  std::cout.flush();
  return std::cout.fail() && status == 0 ? 1 : status;
}
