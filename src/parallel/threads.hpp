// How many threads the bootstrap uses when the workspace leaves it open.
#pragma once

#include <optional>
#include <string_view>

namespace rb {

// A whole number from 1 to kMaxThreads, blanks around it allowed; anything else is no
// count at all.
std::optional<int> parseThreads(std::string_view text);

inline constexpr int kMaxThreads = 256;

// The processors this process may run on (its affinity mask, which a container or taskset
// narrows below the machine's cores), at most kMaxThreads: what a thread count of 0 means.
// The engine reads no environment: a face that honours RANGEBOOT_THREADS reads it itself
// and passes the count down.
int defaultThreads();

}  // namespace rb
