// Drawing a subsample without replacement, as inclusion flags.
#pragma once

#include <cstdint>
#include <span>

namespace rb {

class RecordSink;

// SAMSIZ locations picked to include (used up to NPTS / 2).
void DRAWIN(RecordSink& con, std::int16_t& SEED1, std::int16_t& SEED2, int NPTS, int SAMSIZ,
            std::span<bool> flags);
// NPTS - SAMSIZ locations picked to exclude (used above NPTS / 2).
void DRAWEX(RecordSink& con, std::int16_t& SEED1, std::int16_t& SEED2, int NPTS, int SAMSIZ,
            std::span<bool> flags);

}  // namespace rb
