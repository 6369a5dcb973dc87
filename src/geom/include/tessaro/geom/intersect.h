#pragma once
// Intersections of two primitives.

#include <vector>

#include "tessaro/geom/primitive.h"

namespace tessaro::geom {

// The points common to both primitives. With `unbounded`, segments and rays count as
// infinite lines and arcs as full circles. Parallel lines and concentric circles give none;
// a tangency gives one point.
std::vector<Point2> intersect(const Primitive& p, const Primitive& q, bool unbounded = false);
void appendIntersections(std::vector<Point2>& out, const Primitive& p, const Primitive& q,
                         bool unbounded = false);

}  // namespace tessaro::geom
