// rangeprep's conversion for the R and Python packages: the rows of a data frame, as the
// CSV text rangeprep reads, go through the command's own options and conversion (time
// order, repeats, left-out rows, thinning, projection, rounding to the centimetre) and come
// back as columns in metres, with what the command would say.
#pragma once

#include <string>
#include <vector>

namespace rb::prep {

struct FrameColumns {
  std::vector<int> animal, year, month, day;    // animals numbered 1, 2, ... as the file does
  std::vector<double> north, east;              // metres, to the centimetre
  std::vector<std::string> names, projections;  // per animal
  std::string unit;                             // the unit rangeprep would choose
  std::string summary, warnings;                // as rangeprep writes them
};

// text: the CSV (a header row, then the rows); options: rangeprep's options without its
// three files. False, with rangeprep's message, for a usage error or an input it refuses.
bool convertFrame(const std::string& text, std::vector<std::string> options, FrameColumns& out,
                  std::string& why);

}  // namespace rb::prep
