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
// command line adds after the ID when a names map is given (0: no such column); dateWidth
// that of the dates (19, or 23 for ISO dates); unit the areas' unit as the settings state
// it ("ha", "km2", "m2", or empty when they do not), named in the first record.
std::vector<std::string> summaryHeading(std::size_t nameWidth = 0, std::size_t dateWidth = 19,
                                        std::string_view unit = {});
// The dates of a set as the summary shows them: "2011-02-11 - 2011-06-28" when both years
// were read with four digits, the report's " 2/11/11 -  6/28/11" otherwise (a two-digit
// year's century is never guessed).
std::string summaryDates(const LOCSET& set);
// One set: ID (and its name, padded to nameWidth characters), date range, fixes, area of
// all locations, index A with its 95% interval, the sample size at 95% of the index, and
// what to look at when the fit is not to be trusted as it stands: "NOT CONVERGED" and the
// two verdicts on tracking time, each in its own words.
// dateWidth pads the dates to the widest of the summary (0: their own width).
std::string summaryRecord(const SetSummary& s, std::string_view name = {},
                          std::size_t nameWidth = 0, std::size_t dateWidth = 0);
// The width of the names column for a names map: its longest name, in characters.
std::size_t nameColumnWidth(const std::map<int, std::string>& names);
void writeSummary(RecordSink& con, std::span<const SetSummary> sets, std::string_view report,
                  std::string_view output, std::string_view unit = {});

}  // namespace rb
