#pragma once
// Affine 2D transforms: x' = a*x + c*y + e, y' = b*x + d*y + f.

#include <cmath>
#include <optional>

#include "tessaro/geom/vec.h"

namespace tessaro::geom {

inline constexpr Matrix2D kIdentity2D{1, 0, 0, 1, 0, 0};

inline Point2 apply(const Matrix2D& m, Point2 p) {
  return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f};
}
// The linear part only (vectors are not translated).
inline Point2 applyLinear(const Matrix2D& m, Point2 v) {
  return {m.a * v.x + m.c * v.y, m.b * v.x + m.d * v.y};
}
// First `first`, then `then`.
inline Matrix2D compose(const Matrix2D& first, const Matrix2D& then) {
  const Matrix2D& A = first;
  const Matrix2D& B = then;
  return {B.a * A.a + B.c * A.b,       B.b * A.a + B.d * A.b,
          B.a * A.c + B.c * A.d,       B.b * A.c + B.d * A.d,
          B.a * A.e + B.c * A.f + B.e, B.b * A.e + B.d * A.f + B.f};
}
inline double determinant(const Matrix2D& m) { return m.a * m.d - m.b * m.c; }
// sqrt(|det|): the length factor of a similarity.
inline double uniformScale(const Matrix2D& m) { return std::sqrt(std::fabs(determinant(m))); }
inline bool mirrors(const Matrix2D& m) { return determinant(m) < 0; }
bool isSimilarity(const Matrix2D& m);
bool isIdentity(const Matrix2D& m);
// None when |det| < 1e-300.
std::optional<Matrix2D> inverse(const Matrix2D& m);

inline Matrix2D translation2D(Point2 v) { return {1, 0, 0, 1, v.x, v.y}; }
Matrix2D rotation2D(double angle, Point2 about = {0, 0});
Matrix2D scaling2D(double s, Point2 about = {0, 0});
// Mirror across the line through p and q; identity when they coincide.
Matrix2D mirror2D(Point2 p, Point2 q);

}  // namespace tessaro::geom
