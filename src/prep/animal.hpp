// One animal's fixes from the export to the location file: in time order, one per
// moment, thinned, projected and in whole metres.
#pragma once

#include <string>
#include <vector>

#include "prep/fields.hpp"
#include "prep/prep.hpp"
#include "prep/project.hpp"

namespace rb::prep {

// A fix as the export gives it, before sorting and projection.
struct Raw {
  Stamp when;
  double x = 0.0, y = 0.0;  // east and north, or longitude and latitude
  int line = 0;
};

// Fills `a` from the animal's usable rows (`raw`, in file order; sorted here): its fixes,
// what was moved, repeated and thinned out, its projection, the area of its polygon of all
// fixes. Fixes that cannot be projected or written are counted in `c`. `a.fixes` may end
// up empty. False, with the reason naming `firstLine`, when the projection cannot be set
// up.
// `cache`, when given, keeps the UTM transformations for the animals after this one.
bool buildAnimal(const std::string& name, int firstLine, std::vector<Raw>& raw, const Options& opt,
                 Conversion& c, Animal& a, std::string& why, ProjectorCache* cache = nullptr);

}  // namespace rb::prep
