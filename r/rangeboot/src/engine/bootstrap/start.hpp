// Start values of the area curve fit from the mean areas themselves.
#pragma once

#include <span>

namespace rb {

// A is the area of all locations (the last step); B solves the curve at step m = k / 4 (at
// least 1), a quarter of the way along, falling back to earlier steps when the mean area
// there is not below A. False when no step gives a finite positive B.
bool startValues(std::span<const double> X, std::span<const double> Y, double& A, double& B);

}  // namespace rb
