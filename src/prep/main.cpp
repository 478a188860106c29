// rangeprep: turns a CSV export of telemetry fixes into a location file and saved defaults
// for rangeboot.
#include <iostream>
#include <string>
#include <vector>

#include "files/outfile.hpp"
#include "prep/prep.hpp"

int main(int argc, char** argv) {
  // Killed while it writes, the command leaves none of its temporary files behind.
  rb::removeTemporaryFilesOnSignal();
  std::vector<std::string> args(argv + 1, argv + argc);
  return rb::prep::prepMain(args, std::cout, std::cerr);
}
