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

// The processors this process may run on (its affinity mask), at most kMaxThreads.
int processorsAvailable();

// Threads a run never goes beyond: a thread past the processors adds no speed, only its
// own workspace, which grows with the set (about 6 MB a thread for 100 000 locations). Up
// to kFreeThreads are allowed whatever the processors, so that a small machine runs the
// same thread counts as a large one (the results are the same for every count).
inline constexpr int kFreeThreads = 16;
int threadCap();

// The threads a run uses when `requested` are asked for (0: defaultThreads()), at most
// threadCap(). Every face resolves its count with this at the top.
int usefulThreads(int requested);

}  // namespace rb
