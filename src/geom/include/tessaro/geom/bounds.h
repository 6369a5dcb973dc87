#pragma once
// Axis-aligned bounds of points, polylines and primitives.

#include <span>

#include "tessaro/geom/primitive.h"

namespace tessaro::geom {

inline void extend(Bounds& b, Point2 p) {
  if (p.x < b.minX) b.minX = p.x;
  if (p.x > b.maxX) b.maxX = p.x;
  if (p.y < b.minY) b.minY = p.y;
  if (p.y > b.maxY) b.maxY = p.y;
}
inline void extend(Bounds& b, const Bounds& other) {
  if (other.empty()) return;
  extend(b, Point2{other.minX, other.minY});
  extend(b, Point2{other.maxX, other.maxY});
}
inline void extend(Bounds& b, std::span<const Point2> pts) {
  for (Point2 p : pts) extend(b, p);
}
Bounds boundsOf(std::span<const Point2> pts);
// Arc end points plus every quadrant point (0, 90, 180, 270 degrees) the arc passes.
void extendArc(Bounds& b, Point2 c, double r, double start, double end);
// Lines and rays have no bounds (left unchanged).
void extend(Bounds& b, const Primitive& prim);
// Whether `inner` lies within `outer` (an empty inner never does).
bool containsBounds(const Bounds& outer, const Bounds& inner);
inline bool containsPoint(const Bounds& b, Point2 p) {
  return p.x >= b.minX && p.x <= b.maxX && p.y >= b.minY && p.y <= b.maxY;
}
// The window spanned by two corners in any order.
Bounds windowOf(Point2 p, Point2 q);

}  // namespace tessaro::geom
