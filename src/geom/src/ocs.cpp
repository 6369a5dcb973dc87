/*
 * Converts points between world space and the coordinate system that a plane's normal defines by
 * the DXF arbitrary axis rule. The conversions all build their axes with arbitraryAxis, so they
 * agree on where x and y point.
 */
#include "tessaro/geom/ocs.h"

#include <cmath>

namespace tessaro::geom {

Frame3 arbitraryAxis(Point3 normal) {
  const Point3 n = unit(normal);
  constexpr double kLimit = 1.0 / 64;
  // Near the world Z axis the cross product with Z would be almost zero, so world Y is used
  // instead. The normal (0, 0, 1) gives x = (1, 0, 0) and so the world axes.
  const Point3 x = (std::fabs(n.x) < kLimit && std::fabs(n.y) < kLimit)
                       ? unit(cross(Point3{0, 1, 0}, n))
                       : unit(cross(Point3{0, 0, 1}, n));
  return {x, unit(cross(n, x)), n};
}

Matrix4 ocsMatrix(Point3 normal) {
  const Frame3 f = arbitraryAxis(normal);
  return frame4(f.x, f.y, f.z, {0, 0, 0});
}

// Drops the z parts of the axes, which gives the plane as seen from above. The elevation shifts it
// by the normal's x and y.
Matrix2D ocsPlaneMatrix(const Ocs& ocs) {
  const Frame3 f = arbitraryAxis(ocs.normal);
  return {f.x.x, f.x.y, f.y.x, f.y.y, ocs.elevation * f.z.x, ocs.elevation * f.z.y};
}

// The length is not checked, so (0, 0, 5) passes too.
bool isWorldNormal(Point3 n) { return std::fabs(n.x) <= 1e-12 && std::fabs(n.y) <= 1e-12 && n.z > 0; }

bool isTrivialOcs(const Ocs& ocs) { return isWorldNormal(ocs.normal) && ocs.elevation == 0; }

Point3 ocsToWorld(const Ocs& ocs, Point2 p) {
  return ocsToWorld(ocs.normal, Point3{p.x, p.y, ocs.elevation});
}

Point3 ocsToWorld(Point3 normal, Point3 p) {
  const Frame3 f = arbitraryAxis(normal);
  return f.x * p.x + f.y * p.y + f.z * p.z;
}

// The axes are perpendicular unit vectors, so dot products undo ocsToWorld.
Point3 worldToOcs(Point3 normal, Point3 p) {
  const Frame3 f = arbitraryAxis(normal);
  return {dot(p, f.x), dot(p, f.y), dot(p, f.z)};
}

}  // namespace tessaro::geom
