// A small set's URAND samples drawn ahead of its bootstrap. Every URAND draw continues the
// run's one random sequence, so where a set begins in it is known only once the set before
// it is drawn; but the draws are a small part of a set's work. The thread that starts sets
// on lanes of their own (lanes.hpp) draws each such set's samples, in the sequence's order,
// from candidates the pool's threads make ahead, and learns where the next set begins; the
// set's lane then takes its polygons and everything after them from the samples as drawn.
// What it guarantees: the samples, and the seeds handed on, are those the set's own
// bootstrap would draw, bit for bit; a set whose draws the bootstrap must meet itself (a
// draw that runs away, a subsample without a polygon, a set the bootstrap refuses) is not
// drawn ahead at all.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "bootstrap/draws.hpp"
#include "run/types.hpp"

namespace rb {

class BootPool;

struct DrawnSet {
  std::vector<int> sizes;             // the set's sample sizes, rising
  int words = 1;                      // words of packed flags a sample takes
  int nboot = 0;                      // samples of each size
  std::vector<std::uint64_t> flags;   // size by size, sample by sample, by rank
  std::int16_t SEED1 = 0, SEED2 = 0;  // the seeds the run goes on with after the set
  const std::uint64_t* sample(std::size_t size, int j) const {
    return flags.data() + (size * static_cast<std::size_t>(nboot) + static_cast<std::size_t>(j)) *
                              static_cast<std::size_t>(words);
  }
};

// The set's samples from the seeds in rs, with the candidates made ahead on pool's threads
// (the pool is opened and closed here); nothing when the set cannot be drawn ahead.
std::optional<DrawnSet> drawAhead(const LOCSET& set, const RUNSET& rs, BootPool& pool);

// The strategy that hands the bootstrap the samples drawn ahead (drawn.cpp).
std::unique_ptr<SampleDraws> drawnDraws(const DrawContext& c, const DrawnSet& drawn);

}  // namespace rb
