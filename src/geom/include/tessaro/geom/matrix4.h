#pragma once
// 4x4 transforms, 16 numbers column by column (element 4*col + row); elements 12..14 are the
// translation.

#include <optional>

#include "tessaro/geom/vec.h"

namespace tessaro::geom {

inline constexpr Matrix4 kIdentity4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// a*b: b applied first, then a.
Matrix4 multiply(const Matrix4& a, const Matrix4& b);
inline Point3 apply(const Matrix4& m, Point3 p) {
  const auto& e = m.m;
  const double x = e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12];
  const double y = e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13];
  const double z = e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14];
  const double w = e[3] * p.x + e[7] * p.y + e[11] * p.z + e[15];
  if (w != 1 && w != 0) return {x / w, y / w, z / w};
  return {x, y, z};
}
inline Point3 applyLinear(const Matrix4& m, Point3 v) {
  const auto& e = m.m;
  return {e[0] * v.x + e[4] * v.y + e[8] * v.z, e[1] * v.x + e[5] * v.y + e[9] * v.z,
          e[2] * v.x + e[6] * v.y + e[10] * v.z};
}
// Determinant of the upper-left 3x3 block.
double determinant3(const Matrix4& m);
// None when the 3x3 determinant is not finite or below 1e-300 in magnitude.
std::optional<Matrix4> inverse(const Matrix4& m);
bool isIdentity(const Matrix4& m);
Matrix4 translation4(Point3 v);
// Rotation about a unit axis through the origin (Rodrigues form).
Matrix4 rotation4(Point3 axis, double angle);
// Columns x, y, z and the origin.
Matrix4 frame4(Point3 x, Point3 y, Point3 z, Point3 origin);
// The 2D transform embedded in 3D; z is scaled by zScale.
Matrix4 embed2D(const Matrix2D& m, double zScale = 1);

}  // namespace tessaro::geom
