// Plain geometry records shared by every module: points, affine matrices, bounds and
// coordinate frames. Data and trivial operators only; the geometry kernel adds the math.
#pragma once

#include <array>
#include <limits>

namespace tessaro {

struct Point2 {
  double x = 0;
  double y = 0;
  bool operator==(const Point2&) const = default;
};

inline Point2 operator+(Point2 a, Point2 b) {
  return {a.x + b.x, a.y + b.y};
}
inline Point2 operator-(Point2 a, Point2 b) {
  return {a.x - b.x, a.y - b.y};
}
inline Point2 operator-(Point2 a) {
  return {-a.x, -a.y};
}
inline Point2 operator*(Point2 a, double s) {
  return {a.x * s, a.y * s};
}
inline Point2 operator*(double s, Point2 a) {
  return {a.x * s, a.y * s};
}
inline Point2 operator/(Point2 a, double s) {
  return {a.x / s, a.y / s};
}

struct Point3 {
  double x = 0;
  double y = 0;
  double z = 0;
  bool operator==(const Point3&) const = default;
};

inline Point3 operator+(Point3 a, Point3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Point3 operator-(Point3 a, Point3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Point3 operator-(Point3 a) {
  return {-a.x, -a.y, -a.z};
}
inline Point3 operator*(Point3 a, double s) {
  return {a.x * s, a.y * s, a.z * s};
}
inline Point3 operator*(double s, Point3 a) {
  return {a.x * s, a.y * s, a.z * s};
}
inline Point3 operator/(Point3 a, double s) {
  return {a.x / s, a.y / s, a.z / s};
}

// x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Matrix2D {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  bool operator==(const Matrix2D&) const = default;
  static constexpr Matrix2D identity() { return {}; }
};

// 16 numbers, column by column (element 4·col + row); elements 12, 13, 14 translate.
struct Matrix4 {
  std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double& operator[](int i) { return m[static_cast<std::size_t>(i)]; }
  double operator[](int i) const { return m[static_cast<std::size_t>(i)]; }
  bool operator==(const Matrix4&) const = default;
  static constexpr Matrix4 identity() { return {}; }
};

// An empty bounds has minX > maxX.
struct Bounds {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();
  bool empty() const { return minX > maxX; }
  bool operator==(const Bounds&) const = default;
};

// A user coordinate system: origin and unit X and Y axes (Z = x × y).
struct Ucs {
  Point3 origin{0, 0, 0};
  Point3 x{1, 0, 0};
  Point3 y{0, 1, 0};
  bool operator==(const Ucs&) const = default;
};

// The plane of a planar entity: unit normal and distance from the origin along it.
struct Ocs {
  Point3 normal{0, 0, 1};
  double elevation = 0;
  bool operator==(const Ocs&) const = default;
};

}  // namespace tessaro
