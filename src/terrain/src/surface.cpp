/*
 * Answers which triangle lies under a plan point and how high the surface is there. The grid
 * constructor lists each triangle in every cell its bounding box meets, and a query looks through
 * the cells near the point before testing the triangles exactly. The grid keeps a pointer to the
 * surface, so the surface must outlive the grid and keep its triangles and points unchanged.
 */
#include "tessaro/terrain/surface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaro::terrain {

Bounds Surface::bounds() const {
  Bounds b;
  for (const Point3& p : points) {
    b.minX = std::min(b.minX, p.x);
    b.minY = std::min(b.minY, p.y);
    b.maxX = std::max(b.maxX, p.x);
    b.maxY = std::max(b.maxY, p.y);
  }
  return b;
}

// Points that no triangle uses do not count. Without triangles the result is (infinity,
// -infinity).
std::pair<double, double> Surface::elevationRange() const {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const Triangle& t : triangles)
    for (std::uint32_t i : t) {
      lo = std::min(lo, points[i].z);
      hi = std::max(hi, points[i].z);
    }
  return {lo, hi};
}

// Positive when a, b, c run counter-clockwise: (0,0), (1,0), (0,1) gives 1, twice the area of 0.5.
double doubledArea(Point2 a, Point2 b, Point2 c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

Plane planeThrough(Point3 p, Point3 q, Point3 r) {
  const double ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
  const double vx = r.x - p.x, vy = r.y - p.y, vz = r.z - p.z;
  const double d = ux * vy - uy * vx;
  // Three points in line in plan fix no slope, so a flat plane at their mean height avoids
  // dividing by zero.
  if (d == 0) return {0, 0, (p.z + q.z + r.z) / 3};
  Plane pl;
  pl.a = (uz * vy - uy * vz) / d;
  pl.b = (ux * vz - uz * vx) / d;
  pl.c = p.z - pl.a * p.x - pl.b * p.y;
  return pl;
}

TriangleGrid::TriangleGrid(const Surface& surface, std::optional<int> cellsPerSide) : s_(&surface) {
  for (const Triangle& t : surface.triangles)
    for (std::uint32_t i : t) {
      const Point3& p = surface.points[i];
      box_.minX = std::min(box_.minX, p.x);
      box_.minY = std::min(box_.minY, p.y);
      box_.maxX = std::max(box_.maxX, p.x);
      box_.maxY = std::max(box_.maxY, p.y);
    }
  stamp_.assign(surface.triangles.size(), 0);
  if (box_.empty()) {
    start_.assign(2, 0);
    return;
  }
  // The tiny minimum keeps the cell sizes above zero when the extent has no width or height.
  const double w = std::max(box_.maxX - box_.minX, 1e-300);
  const double h = std::max(box_.maxY - box_.minY, 1e-300);
  if (cellsPerSide) {
    nx_ = ny_ = std::max(1, *cellsPerSide);
  } else {
    // About two triangles per cell, in cells as square as the extent allows.
    const double cells = std::max(1.0, surface.triangles.size() / 2.0);
    // An extent of 200 × 50 with 800 triangles wants 400 cells, so side = 5 and the grid is 40 ×
    // 10.
    const double side = std::sqrt(w * h / cells);
    nx_ = std::clamp(static_cast<int>(std::ceil(w / side)), 1, 4096);
    ny_ = std::clamp(static_cast<int>(std::ceil(h / side)), 1, 4096);
  }
  cw_ = w / nx_;
  ch_ = h / ny_;
  const std::size_t cells = static_cast<std::size_t>(nx_) * ny_;
  std::vector<std::uint32_t> count(cells + 1, 0);
  auto each = [&](auto&& fn) {
    for (std::uint32_t t = 0; t < surface.triangles.size(); ++t) {
      const Triangle& tr = surface.triangles[t];
      Bounds b;
      for (std::uint32_t i : tr) {
        const Point3& p = surface.points[i];
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
      }
      int i0, j0, i1, j1;
      cellRange(b, i0, j0, i1, j1);
      for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) fn(static_cast<std::size_t>(j) * nx_ + i, t);
    }
  };
  // Counting one place ahead makes the running sum give each cell's start: counts 2, 0, 3 become
  // 0, 2, 2, 5, and cell 2 owns items 2 to 4.
  each([&](std::size_t c, std::uint32_t) { ++count[c + 1]; });
  for (std::size_t c = 0; c < cells; ++c) count[c + 1] += count[c];
  start_ = count;
  items_.resize(count.back());
  // The same walk again, now filling. It advances count, which is why start_ took its copy
  // beforehand.
  each([&](std::size_t c, std::uint32_t t) { items_[count[c]++] = t; });
}

void TriangleGrid::cellRange(const Bounds& b, int& i0, int& j0, int& i1, int& j1) const {
  auto clampi = [](double v, int n) {
    // The negated test sends NaN to cell 0 along with negatives. Boxes outside the extent land in
    // border cells, so a listed triangle is a candidate and not yet a hit.
    if (!(v >= 0)) return 0;
    return v >= n ? n - 1 : static_cast<int>(v);
  };
  i0 = clampi((b.minX - box_.minX) / cw_, nx_);
  i1 = clampi((b.maxX - box_.minX) / cw_, nx_);
  j0 = clampi((b.minY - box_.minY) / ch_, ny_);
  j1 = clampi((b.maxY - box_.minY) / ch_, ny_);
}

std::optional<std::uint32_t> TriangleGrid::locate(Point2 p) const {
  std::optional<std::uint32_t> found;
  forEachNear(Bounds{p.x, p.y, p.x, p.y}, [&](std::uint32_t t) {
    if (found) return;
    const Triangle& tr = s_->triangles[t];
    const Point3& a = s_->points[tr[0]];
    const Point3& b = s_->points[tr[1]];
    const Point3& c = s_->points[tr[2]];
    const double d = doubledArea({a.x, a.y}, {b.x, b.y}, {c.x, c.y});
    // A triangle with no plan area would divide by zero below.
    if (d == 0) return;
    const double l0 = doubledArea(p, {b.x, b.y}, {c.x, c.y}) / d;
    const double l1 = doubledArea({a.x, a.y}, p, {c.x, c.y}) / d;
    const double l2 = 1 - l0 - l1;
    // The small slack lets points on a shared edge or on the rim be found despite rounding; the
    // first match wins.
    if (l0 >= -1e-9 && l1 >= -1e-9 && l2 >= -1e-9) found = t;
  });
  return found;
}

std::optional<double> TriangleGrid::heightAt(Point2 p) const {
  const auto t = locate(p);
  if (!t) return std::nullopt;
  const Triangle& tr = s_->triangles[*t];
  const Point3& a = s_->points[tr[0]];
  const Point3& b = s_->points[tr[1]];
  const Point3& c = s_->points[tr[2]];
  // Not zero, since locate() passes over triangles without plan area.
  const double d = doubledArea({a.x, a.y}, {b.x, b.y}, {c.x, c.y});
  const double l0 = doubledArea(p, {b.x, b.y}, {c.x, c.y}) / d;
  const double l1 = doubledArea({a.x, a.y}, p, {c.x, c.y}) / d;
  return l0 * a.z + l1 * b.z + (1 - l0 - l1) * c.z;
}

}  // namespace tessaro::terrain
