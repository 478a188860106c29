// The closing summary of a run: a line per location set, then where the results are.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "driver/face.hpp"

namespace rb {

class RecordSink;

// The summary's heading records.
std::vector<std::string> summaryHeading();
// One set: ID, date range, fixes, area of all locations, index A with its 95% interval,
// the sample size at 95% of the index, and what to look at when the fit is not to be
// trusted as it stands.
std::string summaryRecord(const SetSummary& s);
void writeSummary(RecordSink& con, std::span<const SetSummary> sets, std::string_view report,
                  std::string_view output);

}  // namespace rb
