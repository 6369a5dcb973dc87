// Ortho, polar and grid constraints of a point relative to a base.
#pragma once

#include <optional>

#include "tessaro/core/types.h"

namespace tessaro::pointer {

// Keeps the larger of the two offsets from the base; the point itself when it is the base.
Point2 orthoPoint(Point2 base, Point2 cursor);

struct PolarHit {
  Point2 p;
  double angle = 0;     // radians, the polar ray's direction
  double distance = 0;  // along the ray
};
// The cursor pulled onto the nearest ray of `incrementDeg` from the base when it lies within
// `tolerance` (world units) of it, on the ray's side.
std::optional<PolarHit> polarPoint(Point2 base, Point2 cursor, double incrementDeg,
                                   double tolerance);

// x and y rounded to multiples of the spacing (unchanged when the spacing is not positive).
Point2 gridPoint(Point2 p, double spacing);

}  // namespace tessaro::pointer
