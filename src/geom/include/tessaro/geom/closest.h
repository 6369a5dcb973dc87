#pragma once
// Closest points, perpendicular feet and tangent points of primitives.

#include <vector>

#include "tessaro/geom/primitive.h"

namespace tessaro::geom {

Point2 closestPoint(const Primitive& prim, Point2 p);
// Feet of the perpendiculars from p that lie on the primitive.
std::vector<Point2> perpendicularFeet(const Primitive& prim, Point2 p);
// Points where lines from p touch a circle or arc; none for the line forms or when p is on or
// inside the circle.
std::vector<Point2> tangentPoints(const Primitive& prim, Point2 p);
// The least distance from p to any primitive; infinity when there is none.
double distanceTo(const Primitives& prims, Point2 p);
// The primitive's first point: seg start, line/ray base, circle point at angle 0, arc start.
Point2 firstPoint(const Primitive& prim);

}  // namespace tessaro::geom
