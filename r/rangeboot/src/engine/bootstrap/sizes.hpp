// The sample sizes a location set draws, from the run's schedule (RUNSET::SIZES).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "run/types.hpp"

namespace rb {

// The sample sizes, rising and distinct, that a set of npts locations draws under the
// settings (the all-locations step not among them). Every size lies from 3 to npts - 1:
// - Step: INITSZ, INITSZ + INCR, ... (none when INITSZ is above npts - 1);
// - Log: SIZES.count sizes spread evenly on a log scale from INITSZ to npts - 1, each
//   rounded to the nearest whole number and pushed up past the one before where rounding
//   makes them meet (every size from INITSZ on when there is no room for so many);
// - List: the listed sizes that lie from 3 to npts - 1.
// `dropped`, when given, receives how many listed sizes were left out for this set.
std::vector<int> sampleSizes(const RUNSET& rs, int npts, int* dropped = nullptr);

// The schedule a text names: "log:M" (M from 2 to MAXPTS) or a list of whole numbers
// from 3 to MAXPTS separated by commas ("3,5,10,20"). Empty, with `why` saying what is
// wrong, for any other text.
std::optional<SizeSchedule> parseSizes(std::string_view text, std::string& why);

// The schedule of an explicit list, as the R and Python packages hand it over.
SizeSchedule listedSizes(std::span<const int> sizes);

}  // namespace rb
