/*
 * Sorts doubles in place through a RealSeq over the caller's array.
 */
#include "polygon/quicksort.hpp"

namespace rb {

void sortReals(double* a, int n) {
  RealSeq s{a};
  // An n below 2 leaves the array untouched.
  singletonSort(s, n);
}

}  // namespace rb
