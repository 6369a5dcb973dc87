#pragma once
// Arcs from polyline bulges and circles through three points.

#include <optional>

#include "tessaro/geom/primitive.h"

namespace tessaro::geom {

// The arc of the polyline segment a->b with the given bulge (tan of a quarter of the
// included angle, negative clockwise), stored counter-clockwise. None for a straight segment
// (|bulge| < 1e-12) or a chord shorter than 1e-9.
std::optional<ArcPrim> bulgeArc(Point2 a, Point2 b, double bulge);
// The circle of that arc, without its angles.
std::optional<CirclePrim> bulgeCentre(Point2 a, Point2 b, double bulge);
// The bulge of a sweep (negative for clockwise).
double bulgeOfSweep(double sweep);
// The point halfway along the segment a->b, on its arc when bulged.
Point2 bulgeMidpoint(Point2 a, Point2 b, double bulge);
inline bool isStraightBulge(double bulge) { return !(bulge >= 1e-12 || bulge <= -1e-12); }

// None when the points are (nearly) collinear.
std::optional<CirclePrim> circleThrough(Point2 p1, Point2 p2, Point2 p3);
// The arc from p1 through p2 to p3, stored counter-clockwise.
std::optional<ArcPrim> arcThrough(Point2 p1, Point2 p2, Point2 p3);

}  // namespace tessaro::geom
