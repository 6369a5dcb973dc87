// Vertex edits of a polyline started from one of its grips: vertex grip i (0 … n−1) or
// segment grip n + k (the midpoint of segment k). Points are world points; a polyline
// outside world XY is edited in its plane. Each returns the record unchanged when the
// edit does not apply to the grip.
#pragma once

#include "tessaro/core/entity.h"

namespace tessaro::pointer {

// The bulge of the arc from s through m to e (0 when the three are collinear).
double bulgeThrough(Point2 s, Point2 m, Point2 e);

// A new vertex at p after the grip's vertex (vertex grip) or after the segment's start
// (segment grip); the vertex before it becomes straight.
Entity addPolylineVertex(const Entity& e, int grip, Point2 p);
// The grip's vertex removed; unchanged when the polyline has fewer than three vertices.
Entity removePolylineVertex(const Entity& e, int grip);
// The grip's segment made straight.
Entity straightenPolylineSegment(const Entity& e, int grip);
// The grip's segment made the arc through its two ends and p (straight when collinear).
Entity bendPolylineSegment(const Entity& e, int grip, Point2 p);

}  // namespace tessaro::pointer
