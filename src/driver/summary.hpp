// The closing summary of a run: a line per set, then where the results are.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "driver/face.hpp"

namespace rb {

class RecordSink;

// The summary's heading records. nameWidth is the width of the names column that the
// command line adds after the ID when a names map is given (0: no such column).
std::vector<std::string> summaryHeading(std::size_t nameWidth = 0);
// One set: ID (and its name, padded to nameWidth characters), date range, fixes, area of
// all locations, index A with its 95% interval, the sample size at 95% of the index, and
// what to look at when the fit is not to be trusted as it stands: "NOT CONVERGED" and the
// two verdicts on tracking time, each in its own words.
std::string summaryRecord(const SetSummary& s, std::string_view name = {},
                          std::size_t nameWidth = 0);
// The width of the names column for a names map: its longest name, in characters.
std::size_t nameColumnWidth(const std::map<int, std::string>& names);
void writeSummary(RecordSink& con, std::span<const SetSummary> sets, std::string_view report,
                  std::string_view output);

}  // namespace rb
