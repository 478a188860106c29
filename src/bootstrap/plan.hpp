// The order in which a set's subsamples are gathered, and the polygon routine for it.
#pragma once

#include "parallel/samples.hpp"
#include "polygon/poly.hpp"
#include "run/types.hpp"

namespace rb {

// The gather plan of the set into plan, and into poly the polygon routine for its gathers
// (hookPoly, the routine the bootstrap's hooks name, unless the plan's order lets the
// monotone chains take the points as given). Returns how many locations repeat an earlier
// one, or -1 when the plan keeps the set's own order.
int makeGatherPlan(const LOCSET& set, decltype(&POLY) hookPoly, GatherPlan& plan,
                   decltype(&POLY)& poly);

}  // namespace rb
