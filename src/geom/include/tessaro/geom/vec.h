#pragma once
// Vector arithmetic on the plain point records. Points and vectors share one type.

#include <cmath>

#include "tessaro/core/types.h"

namespace tessaro::geom {

inline double dot(Point2 p, Point2 q) { return p.x * q.x + p.y * q.y; }
// The z component of the 3D cross product: x1*y2 - y1*x2.
inline double cross(Point2 p, Point2 q) { return p.x * q.y - p.y * q.x; }
inline double length(Point2 p) { return std::hypot(p.x, p.y); }
inline double distance(Point2 p, Point2 q) { return std::hypot(q.x - p.x, q.y - p.y); }
inline Point2 lerp(Point2 p, Point2 q, double t) {
  return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
}
inline Point2 midpoint(Point2 p, Point2 q) { return {(p.x + q.x) * 0.5, (p.y + q.y) * 0.5}; }
// The vector turned +90 degrees: (-y, x).
inline Point2 perpendicular(Point2 p) { return {-p.y, p.x}; }
inline double angleOf(Point2 v) { return std::atan2(v.y, v.x); }
inline double angleTo(Point2 from, Point2 to) { return std::atan2(to.y - from.y, to.x - from.x); }
inline Point2 polar(Point2 c, double angle, double r) {
  return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
}
// Unit vector; the zero vector stays zero.
inline Point2 unit(Point2 v) {
  const double l = length(v);
  return l > 0 ? Point2{v.x / l, v.y / l} : Point2{0, 0};
}
inline Point2 rotateAbout(Point2 p, Point2 c, double angle) {
  const double cs = std::cos(angle), sn = std::sin(angle);
  const double dx = p.x - c.x, dy = p.y - c.y;
  return {c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
}
// Largest absolute coordinate, used to scale tolerances: max(1, |x|, |y|).
inline double magnitude(Point2 p) { return std::fmax(1.0, std::fmax(std::fabs(p.x), std::fabs(p.y))); }

inline double dot(Point3 p, Point3 q) { return p.x * q.x + p.y * q.y + p.z * q.z; }
inline Point3 cross(Point3 p, Point3 q) {
  return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}
inline double length(Point3 p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }
inline double distance(Point3 p, Point3 q) { return length(q - p); }
inline Point3 lerp(Point3 p, Point3 q, double t) { return p + (q - p) * t; }
inline Point3 midpoint(Point3 p, Point3 q) { return (p + q) * 0.5; }
inline Point3 unit(Point3 v) {
  const double l = length(v);
  return l > 0 ? Point3{v.x / l, v.y / l, v.z / l} : Point3{0, 0, 0};
}
inline Point2 xy(Point3 p) { return {p.x, p.y}; }
inline Point3 withZ(Point2 p, double z = 0) { return {p.x, p.y, z}; }

}  // namespace tessaro::geom
