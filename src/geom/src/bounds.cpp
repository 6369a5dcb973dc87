/*
 * Grows axis-aligned boxes around points and primitives, and builds and compares such boxes.
 * Infinite lines and rays leave a box unchanged, as they have no finite extent.
 */
#include "tessaro/geom/bounds.h"

#include <algorithm>

#include "tessaro/geom/angle.h"
#include "tessaro/geom/vec.h"

namespace tessaro::geom {

Bounds boundsOf(std::span<const Point2> pts) {
  Bounds b;
  extend(b, pts);
  return b;
}

void extendArc(Bounds& b, Point2 c, double r, double start, double end) {
  extend(b, polar(c, start, r));
  extend(b, polar(c, end, r));
  // Apart from its ends, an arc can reach an extreme only at a quadrant point: from 45 to 135
  // degrees, the one at 90 sets maxY.
  const Point2 quads[4] = {{c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}, {c.x, c.y - r}};
  for (int q = 0; q < 4; ++q)
    if (angleOnArc(q * kPi / 2, start, end)) extend(b, quads[q]);
}

void extend(Bounds& b, const Primitive& prim) {
  if (const auto* s = std::get_if<SegPrim>(&prim)) {
    extend(b, s->a);
    extend(b, s->b);
  } else if (const auto* c = std::get_if<CirclePrim>(&prim)) {
    extend(b, Point2{c->c.x - c->r, c->c.y - c->r});
    extend(b, Point2{c->c.x + c->r, c->c.y + c->r});
  } else if (const auto* a = std::get_if<ArcPrim>(&prim)) {
    extendArc(b, a->c, a->r, a->start, a->end);
  }
}

bool containsBounds(const Bounds& outer, const Bounds& inner) {
  // An empty inner box counts as not contained, while shared edges do count as inside.
  return !inner.empty() && inner.minX >= outer.minX && inner.maxX <= outer.maxX &&
         inner.minY >= outer.minY && inner.maxY <= outer.maxY;
}

Bounds windowOf(Point2 p, Point2 q) {
  return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

}  // namespace tessaro::geom
