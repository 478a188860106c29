// Sets whose locations lie on one line. Their coordinates are the doubles nearest decimal
// values, which are seldom exactly on the line the decimals are on: the polygon of all
// locations then has an area of rounding alone (1E-10 ha for fixes metres apart), and a
// curve fitted to such areas "converges" on nothing.
#pragma once

namespace rb {

struct LOCSET;

// True when the area of all locations is within what rounding the coordinates to doubles
// can make of a set on one line: at most 8 L d, with L the diagonal of the locations' box
// and d half a unit in the last place of the largest coordinate.
bool onOneLine(const LOCSET& set, double areaAll);

}  // namespace rb
