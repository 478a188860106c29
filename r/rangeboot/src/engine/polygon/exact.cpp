#include "polygon/exact.hpp"

namespace rb::exact {

int orientationSign(double ax, double ay, double bx, double by, double cx, double cy) {
  // Each difference exactly, as a rounded value and its error; then the two products of
  // these sums multiplied out term by term: at most 16 doubles.
  Expansion<16> det;
  det.addProduct(twoDiff(bx, ax), twoDiff(cy, ay), false);
  det.addProduct(twoDiff(by, ay), twoDiff(cx, ax), true);
  return det.sign();
}

}  // namespace rb::exact
