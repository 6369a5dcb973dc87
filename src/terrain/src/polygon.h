// Plan polygons for the earthwork: area, centroid and clipping by half-planes.
#pragma once

#include <vector>

#include "tessaro/terrain/surface.h"

namespace tessaro::terrain {

using Polygon2 = std::vector<Point2>;

double signedArea(const Polygon2& p);
Point2 centroid(const Polygon2& p);  // of the area (the mean vertex when it has none)

// The part of `poly` where a·x + b·y + c ≥ 0 (keep = true) or ≤ 0.
Polygon2 clipHalfPlane(const Polygon2& poly, double a, double b, double c, bool keep = true);
// The part of `poly` inside the counter-clockwise convex polygon `clip`.
Polygon2 clipConvex(Polygon2 poly, const Polygon2& clip);

}  // namespace tessaro::terrain
