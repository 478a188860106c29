// rangeplot OUTPUT-FILE REPORT-FILE SVG-FILE: the area curves of a rangeboot run as SVG.
#include <iostream>

#include "plot/plot.hpp"

int main(int argc, char** argv) {
  return rb::rangeplot(argc, argv, std::cerr);
}
