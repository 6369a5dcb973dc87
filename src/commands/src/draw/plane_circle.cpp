/*
 * Builds the circle through three 3D points by flattening them into their plane's OCS and solving
 * in 2D there.
 */
#include "draw/plane_circle.h"

#include <algorithm>

#include "tessaro/geom/arcs.h"
#include "tessaro/geom/ocs.h"
#include "tessaro/geom/vec.h"

namespace tessaro::draw {

std::optional<PlaneCircle> planeCircle(Point3 a, Point3 b, Point3 c) {
  using namespace geom;
  Point3 n = cross(b - a, c - a);
  const double longest = std::max({distance(a, b), distance(b, c), distance(c, a)});
  // The cross product grows with the square of the size, so the limit does too; coincident points
  // also stop here, before unit().
  if (length(n) <= 1e-12 * longest * longest) return std::nullopt;
  n = unit(n);
  if (n.z < 0) n = -n;
  const Point3 la = worldToOcs(n, a), lb = worldToOcs(n, b), lc = worldToOcs(n, c);
  auto circle = circleThrough(xy(la), xy(lb), xy(lc));
  if (!circle) return std::nullopt;
  return PlaneCircle{{n, la.z}, circle->c, circle->r, xy(la), xy(lb), xy(lc)};
}

}  // namespace tessaro::draw
