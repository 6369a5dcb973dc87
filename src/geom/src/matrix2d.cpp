/*
 * Tests, inverts and builds 2D affine matrices. The images of the x and y axes are (a, b) and (c,
 * d), and (e, f) is the translation, so x maps to a*x + c*y + e.
 */
#include "tessaro/geom/matrix2d.h"

namespace tessaro::geom {

// Both axis images must have the length s and be perpendicular. Mirrors pass as well, since the
// sign of the determinant is not tested.
bool isSimilarity(const Matrix2D& m) {
  const double s = uniformScale(m);
  const double tol = 1e-9 * std::fmax(1.0, s);
  const double l1 = std::hypot(m.a, m.b), l2 = std::hypot(m.c, m.d);
  return std::fabs(l1 - s) <= tol && std::fabs(l2 - s) <= tol &&
         std::fabs(m.a * m.c + m.b * m.d) <= tol;
}

bool isIdentity(const Matrix2D& m) {
  return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0;
}

std::optional<Matrix2D> inverse(const Matrix2D& m) {
  const double det = determinant(m);
  // Written as a negated comparison so that a NaN determinant is refused too.
  if (!(std::fabs(det) >= 1e-300)) return std::nullopt;
  const double a = m.d / det, b = -m.b / det, c = -m.c / det, d = m.a / det;
  return Matrix2D{a, b, c, d, -(a * m.e + c * m.f), -(b * m.e + d * m.f)};
}

Matrix2D rotation2D(double angle, Point2 about) {
  const double cs = std::cos(angle), sn = std::sin(angle);
  // The translation is chosen so that the point about maps to itself.
  return {cs, sn, -sn, cs, about.x - cs * about.x + sn * about.y,
          about.y - sn * about.x - cs * about.y};
}

Matrix2D scaling2D(double s, Point2 about) {
  return {s, 0, 0, s, about.x * (1 - s), about.y * (1 - s)};
}

Matrix2D mirror2D(Point2 p, Point2 q) {
  const Point2 d = q - p;
  const double l2 = dot(d, d);
  // Coinciding points define no mirror line, and dividing by l2 would fail, so nothing is
  // mirrored.
  if (l2 == 0) return kIdentity2D;
  // Reflection matrix about a line through the origin with direction d.
  const double a = (d.x * d.x - d.y * d.y) / l2, b = 2 * d.x * d.y / l2;
  const Matrix2D r{a, b, b, -a, 0, 0};
  const Point2 rp = applyLinear(r, p);
  return {a, b, b, -a, p.x - rp.x, p.y - rp.y};
}

}  // namespace tessaro::geom
