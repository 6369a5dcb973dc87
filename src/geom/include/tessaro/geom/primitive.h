#pragma once
// The simple curves every entity decomposes into.

#include <variant>
#include <vector>

#include "tessaro/core/types.h"

namespace tessaro::geom {

struct SegPrim {  // segment from a to b
  Point2 a, b;
};
struct LinePrim {  // infinite line through p along d
  Point2 p, d;
};
struct RayPrim {  // half line from p along d
  Point2 p, d;
};
struct CirclePrim {
  Point2 c;
  double r = 0;
};
struct ArcPrim {  // counter-clockwise from start to end, normalised angles
  Point2 c;
  double r = 0, start = 0, end = 0;
};

using Primitive = std::variant<SegPrim, LinePrim, RayPrim, CirclePrim, ArcPrim>;
using Primitives = std::vector<Primitive>;

}  // namespace tessaro::geom
