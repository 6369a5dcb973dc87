// The terrain surface: points with elevations and the triangles between them (counter-
// clockwise in plan), with the plane and point location helpers the terrain commands share.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tessaro/core/types.h"

namespace tessaro::terrain {

using Triangle = std::array<std::uint32_t, 3>;

struct Surface {
  std::vector<Point3> points;
  std::vector<Triangle> triangles;

  Bounds bounds() const;  // of the points in plan
  // Lowest and highest elevation of the points used by triangles.
  std::pair<double, double> elevationRange() const;
};

// z = a·x + b·y + c through three points (a flat plane at their mean height when they are
// collinear in plan).
struct Plane {
  double a = 0, b = 0, c = 0;
  double at(Point2 p) const { return a * p.x + b * p.y + c; }
};
Plane planeThrough(Point3 p, Point3 q, Point3 r);

// Twice the signed area of the triangle in plan (positive when counter-clockwise).
double doubledArea(Point2 a, Point2 b, Point2 c);

// The triangles of a surface in a uniform grid over their extent, for point location and
// for finding the triangles near a box.
class TriangleGrid {
 public:
  // About `perCell` triangles per cell on average; `cellsPerSide` overrides it when given.
  explicit TriangleGrid(const Surface& surface, std::optional<int> cellsPerSide = {});

  // Calls fn(triangle index) for every triangle whose box meets `box`, each once.
  template <class F>
  void forEachNear(const Bounds& box, F&& fn) const;
  // The triangle containing p (with a slack of 1e-9 in barycentric terms), if any.
  std::optional<std::uint32_t> locate(Point2 p) const;
  // The interpolated height at p, if p is on the surface.
  std::optional<double> heightAt(Point2 p) const;
  const Surface& surface() const { return *s_; }

 private:
  void cellRange(const Bounds& b, int& i0, int& j0, int& i1, int& j1) const;
  const Surface* s_;
  Bounds box_;
  int nx_ = 1, ny_ = 1;
  double cw_ = 1, ch_ = 1;
  std::vector<std::uint32_t> start_;  // cell → first entry in items_
  std::vector<std::uint32_t> items_;
  mutable std::vector<std::uint32_t> stamp_;
  mutable std::uint32_t visit_ = 0;
};

template <class F>
void TriangleGrid::forEachNear(const Bounds& box, F&& fn) const {
  if (box.empty() || box_.empty()) return;
  if (box.maxX < box_.minX || box.minX > box_.maxX || box.maxY < box_.minY || box.minY > box_.maxY)
    return;
  int i0, j0, i1, j1;
  cellRange(box, i0, j0, i1, j1);
  if (++visit_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    visit_ = 1;
  }
  for (int j = j0; j <= j1; ++j)
    for (int i = i0; i <= i1; ++i) {
      const std::size_t c = static_cast<std::size_t>(j) * nx_ + i;
      for (std::uint32_t k = start_[c]; k < start_[c + 1]; ++k) {
        const std::uint32_t t = items_[k];
        if (stamp_[t] == visit_) continue;
        stamp_[t] = visit_;
        const Triangle& tr = s_->triangles[t];
        const Point3& a = s_->points[tr[0]];
        const Point3& b = s_->points[tr[1]];
        const Point3& c3 = s_->points[tr[2]];
        const double minX = std::min({a.x, b.x, c3.x}), maxX = std::max({a.x, b.x, c3.x});
        const double minY = std::min({a.y, b.y, c3.y}), maxY = std::max({a.y, b.y, c3.y});
        if (maxX < box.minX || minX > box.maxX || maxY < box.minY || minY > box.maxY) continue;
        fn(t);
      }
    }
}

}  // namespace tessaro::terrain
