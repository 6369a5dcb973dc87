// Arrowheads of dimensions, leaders and multileaders.
#pragma once

#include <string_view>
#include <vector>

#include "tessaro/core/types.h"

namespace tessaro::layout {

// An arrow: its tip, the unit vector from the tip towards its tail, and its size.
struct Arrowhead {
  Point2 tip;
  Point2 back;
  double size = 0;
};

// The drawn shape of an arrowhead of a kind ("closed", "oblique", "dot", "none"): a filled
// triangle (closed), a tick (two points, open), a filled 12-chord circle of radius size/4
// (dot), or nothing.
struct ArrowShape {
  std::vector<Point2> points;
  bool closed = false;  // the outline returns to its first point
  bool filled = false;
};
ArrowShape arrowShape(std::string_view kind, const Arrowhead& arrow);

}  // namespace tessaro::layout
