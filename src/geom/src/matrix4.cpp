/*
 * Multiplies, inverts and builds 4x4 transforms. The elements are stored column by column, so row
 * r of column c is m[4 * c + r] and the translation sits in m[12] to m[14]. All functions here
 * rely on that layout.
 */
#include "tessaro/geom/matrix4.h"

#include <cmath>

#include "tessaro/geom/matrix2d.h"

namespace tessaro::geom {

// The product applies b first and a second.
Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 r;
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[4 * k + row] * b.m[4 * col + k];
      r.m[4 * col + row] = s;
    }
  }
  return r;
}

// Covers the upper-left 3x3 block; the translation and bottom row play no part.
double determinant3(const Matrix4& m) {
  const auto& e = m.m;
  return e[0] * (e[5] * e[10] - e[9] * e[6]) - e[4] * (e[1] * e[10] - e[9] * e[2]) +
         e[8] * (e[1] * e[6] - e[5] * e[2]);
}

std::optional<Matrix4> inverse(const Matrix4& m) {
  const auto& e = m.m;
  const double det = determinant3(m);
  if (!std::isfinite(det) || std::fabs(det) < 1e-300) return std::nullopt;
  // The comparison is exact, so a bottom row that is off by rounding takes the general path below.
  const bool affine = e[3] == 0 && e[7] == 0 && e[11] == 0 && e[15] == 1;
  if (affine) {
    // Inverse of the 3x3 block, then the translation.
    Matrix4 r;
    // Each element is a cofactor of the 3x3 block divided by the determinant. For a diagonal of 2,
    // 4, 5 this one is 20 / 40 = 0.5.
    r.m[0] = (e[5] * e[10] - e[9] * e[6]) / det;
    r.m[4] = (e[8] * e[6] - e[4] * e[10]) / det;
    r.m[8] = (e[4] * e[9] - e[8] * e[5]) / det;
    r.m[1] = (e[9] * e[2] - e[1] * e[10]) / det;
    r.m[5] = (e[0] * e[10] - e[8] * e[2]) / det;
    r.m[9] = (e[8] * e[1] - e[0] * e[9]) / det;
    r.m[2] = (e[1] * e[6] - e[5] * e[2]) / det;
    r.m[6] = (e[4] * e[2] - e[0] * e[6]) / det;
    r.m[10] = (e[0] * e[5] - e[4] * e[1]) / det;
    r.m[3] = r.m[7] = r.m[11] = 0;
    r.m[15] = 1;
    // Undoing "rotate and scale, then shift" means shifting back by the translation as seen
    // through the inverted block.
    const Point3 t = applyLinear(r, Point3{e[12], e[13], e[14]});
    r.m[12] = -t.x;
    r.m[13] = -t.y;
    r.m[14] = -t.z;
    return r;
  }
  // General 4x4: Gauss-Jordan with partial pivoting.
  double a[4][8];
  // The left half holds the matrix and the right half the identity. The row operations that turn
  // the left half into the identity turn the right half into the inverse.
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      a[row][col] = e[4 * col + row];
      a[row][col + 4] = row == col ? 1 : 0;
    }
  }
  for (int c = 0; c < 4; ++c) {
    // Takes the largest remaining value in the column as pivot, which limits rounding error and
    // avoids dividing by a zero on the diagonal. If even that one is practically zero, there is no
    // inverse.
    int p = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    if (std::fabs(a[p][c]) < 1e-300) return std::nullopt;
    if (p != c)
      for (int k = 0; k < 8; ++k) std::swap(a[p][k], a[c][k]);
    const double piv = a[c][c];
    for (int k = 0; k < 8; ++k) a[c][k] /= piv;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      // Saved before the row changes, because the loop below overwrites a[r][c] itself.
      const double f = a[r][c];
      if (f == 0) continue;
      for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
    }
  }
  Matrix4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) r.m[4 * col + row] = a[row][col + 4];
  return r;
}

// An exact comparison: a matrix that differs from the identity by rounding does not count.
bool isIdentity(const Matrix4& m) { return m.m == kIdentity4.m; }

Matrix4 translation4(Point3 v) {
  Matrix4 r = kIdentity4;
  r.m[12] = v.x;
  r.m[13] = v.y;
  r.m[14] = v.z;
  return r;
}

// Rodrigues' formula; k must have length 1 or the result also distorts. A quarter turn about (0,
// 0, 1) gives m[1] = 1 and m[4] = -1, which takes x to y.
Matrix4 rotation4(Point3 k, double angle) {
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  Matrix4 r = kIdentity4;
  r.m[0] = c + k.x * k.x * t;
  r.m[1] = k.y * k.x * t + k.z * s;
  r.m[2] = k.z * k.x * t - k.y * s;
  r.m[4] = k.x * k.y * t - k.z * s;
  r.m[5] = c + k.y * k.y * t;
  r.m[6] = k.z * k.y * t + k.x * s;
  r.m[8] = k.x * k.z * t + k.y * s;
  r.m[9] = k.y * k.z * t - k.x * s;
  r.m[10] = c + k.z * k.z * t;
  return r;
}

// The axes and origin become the columns, so the matrix takes coordinates in that frame to the
// space the axes are given in.
Matrix4 frame4(Point3 x, Point3 y, Point3 z, Point3 o) {
  return Matrix4{{x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, o.x, o.y, o.z, 1}};
}

// The 2D translation moves to the fourth column, and z is scaled on its own without affecting x or
// y.
Matrix4 embed2D(const Matrix2D& m, double zScale) {
  return Matrix4{{m.a, m.b, 0, 0, m.c, m.d, 0, 0, 0, 0, zScale, 0, m.e, m.f, 0, 1}};
}

}  // namespace tessaro::geom
