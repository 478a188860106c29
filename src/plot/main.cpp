// rangeplot [OPTIONS] OUTPUT-FILE REPORT-FILE PICTURE: the area curves of a rangeboot run
// as SVG, PDF or PNG; the tables' figure; the study figure.
#include <iostream>

#include "plot/plot.hpp"

int main(int argc, char** argv) {
  const int status = rb::rangeplot(argc, argv, std::cout, std::cerr);
  std::cout.flush();
  return std::cout.fail() && status == 0 ? 1 : status;
}
