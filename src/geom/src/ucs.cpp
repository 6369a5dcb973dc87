/*
 * Builds user coordinate systems from an origin and two directions, and converts points between
 * them and the world. Construction yields either a right-handed orthonormal frame or nullopt, and
 * the conversions lean on that: projecting with dot products undoes a frame only while its axes
 * are unit and perpendicular. Just the origin, x and y are kept; z is obtained from ucsZ wherever
 * it is needed.
 */
#include "tessaro/geom/ucs.h"

#include <cmath>

namespace tessaro::geom {

std::optional<Ucs> makeUcs(Point3 origin, Point3 xDir, Point3 yHint) {
  if (length(xDir) == 0) return std::nullopt;
  const Point3 x = unit(xDir);
  const Point3 z = cross(x, yHint);
  const double zl = length(z);
  // As x is a unit vector, zl is the hint's length times the sine of the angle between them, so
  // the first test rejects near-parallel hints whatever their scale. A zero hint gives 0 < 0,
  // which is false, hence the second test.
  if (zl < 1e-12 * length(yHint) || zl == 0) return std::nullopt;
  // The hint only picks the side: x (1,0,0) with hint (1,1,0) gives z (0,0,1) and y (0,1,0).
  const Point3 y = cross(unit(z), x);
  return Ucs{origin, x, unit(y)};
}

std::optional<Ucs> makeUcsFromPoints(Point3 origin, Point3 xPoint, Point3 xyPoint) {
  return makeUcs(origin, xPoint - origin, xyPoint - origin);
}

Matrix4 ucsMatrix(const Ucs& u) { return frame4(u.x, u.y, ucsZ(u), u.origin); }

Matrix4 ucsInverseMatrix(const Ucs& u) {
  const Point3 z = ucsZ(u);
  // The axes are orthonormal, so the inverse is the transpose with the origin moved.
  Matrix4 r{{u.x.x, u.y.x, z.x, 0, u.x.y, u.y.y, z.y, 0, u.x.z, u.y.z, z.z, 0, 0, 0, 0, 1}};
  // Elements 12 to 14 hold the translation: the world origin seen from the system. With world axes
  // and origin (10,0,0), m[12] is -10.
  r.m[12] = -dot(u.x, u.origin);
  r.m[13] = -dot(u.y, u.origin);
  r.m[14] = -dot(z, u.origin);
  return r;
}

Point3 toUcs(const Ucs& u, Point3 w) {
  const Point3 d = w - u.origin;
  return {dot(d, u.x), dot(d, u.y), dot(d, ucsZ(u))};
}

Point3 fromUcs(const Ucs& u, Point3 l) { return u.origin + u.x * l.x + u.y * l.y + ucsZ(u) * l.z; }

bool isWorldUcs(const Ucs& u) {
  // Exact comparison, so a frame that is off by rounding alone counts as not being the world.
  return u.origin == kWorldUcs.origin && u.x == kWorldUcs.x && u.y == kWorldUcs.y;
}

}  // namespace tessaro::geom
