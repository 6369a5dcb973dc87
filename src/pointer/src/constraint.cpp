/*
 * Pure functions that pull a cursor position onto an axis, a polar ray or a grid.
 */
#include "tessaro/pointer/constraint.h"

#include <cmath>

#include "tessaro/geom/angle.h"
#include "tessaro/geom/vec.h"

namespace tessaro::pointer {

Point2 orthoPoint(Point2 base, Point2 cursor) {
  const double dx = cursor.x - base.x, dy = cursor.y - base.y;
  if (dx == 0 && dy == 0) return cursor;
  // The longer offset decides, and a tie goes to the horizontal.
  return std::fabs(dx) >= std::fabs(dy) ? Point2{cursor.x, base.y} : Point2{base.x, cursor.y};
}

std::optional<PolarHit> polarPoint(Point2 base, Point2 cursor, double incrementDeg,
                                   double tolerance) {
  const double r = geom::distance(base, cursor);
  if (r == 0 || !(incrementDeg > 0)) return std::nullopt;
  const double inc = geom::degToRad(incrementDeg);
  const double a = geom::angleTo(base, cursor);
  // With steps of 45°, a cursor at 50° goes to the ray at 45°. The tolerance is a distance from
  // the ray: 5° off at r = 100 is about 8.7 units.
  const double o = std::round(a / inc) * inc;
  // The sine is also small behind the base, so the cosine must be positive: with a step of 360°, a
  // cursor at 179° rounds to 0° but lies on the opposite side.
  if (std::fabs(std::sin(a - o)) * r > tolerance || std::cos(a - o) <= 0) return std::nullopt;
  const double along = r * std::cos(a - o);
  return PolarHit{geom::polar(base, o, along), geom::normalizeAngle(o), along};
}

Point2 gridPoint(Point2 p, double spacing) {
  if (!(spacing > 0)) return p;
  return {std::round(p.x / spacing) * spacing, std::round(p.y / spacing) * spacing};
}

}  // namespace tessaro::pointer
