/*
 * Turns an axis drawn in plan into distance and height pairs along a triangulated surface. Each
 * axis segment is sampled at its ends and wherever it crosses a triangle edge, since the height is
 * linear between those places. The samples are then joined into pieces, broken wherever the axis
 * leaves the surface.
 */
#include "tessaro/terrain/profile.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace tessaro::terrain {

namespace {

struct Sample {
  double d;
  std::optional<double> z;
  Point2 p;
};

// Crossings of the axis segment a→b with the edges of the triangles along it.
void edgeCrossings(const TriangleGrid& grid, Point2 a, Point2 b, double d0,
                   std::vector<Sample>& out) {
  const Surface& s = grid.surface();
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  if (len == 0) return;
  const Bounds sb = s.bounds();
  const double span = std::max(sb.maxX - sb.minX, sb.maxY - sb.minY);
  // Queried in short stretches, so that a long axis does not meet every triangle's box.
  const double step = std::max(
      span / std::max(1.0, std::sqrt(static_cast<double>(s.triangles.size()))), len / 4096);
  // The step is at least len / 4096, so there are at most 4096 stretches.
  const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
  // An edge can turn up through both its triangles and in several stretches; the sorted index pair
  // lets it be recorded once.
  std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
  const double ux = b.x - a.x, uy = b.y - a.y;
  for (int k = 0; k < n; ++k) {
    const Point2 p = a + (b - a) * (double(k) / n), q = a + (b - a) * (double(k + 1) / n);
    const Bounds box{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                     std::max(p.y, q.y)};
    grid.forEachNear(box, [&](std::uint32_t t) {
      const Triangle& tr = s.triangles[t];
      for (int e = 0; e < 3; ++e) {
        std::uint32_t i = tr[e], j = tr[(e + 1) % 3];
        if (i > j) std::swap(i, j);
        if (seen.count({i, j})) continue;
        const Point3& c = s.points[i];
        const Point3& dpt = s.points[j];
        const double vx = dpt.x - c.x, vy = dpt.y - c.y;
        const double den = ux * vy - uy * vx;
        if (den == 0) continue;
        const double wx = c.x - a.x, wy = c.y - a.y;
        // Solves a + t1·u = c + t2·v. For an axis from (0,0) to (10,0) and an edge from (4,-1) to
        // (4,3), den = 40, t1 = 0.4 and t2 = 0.25.
        const double t1 = (wx * vy - wy * vx) / den;  // along the axis
        const double t2 = (wx * uy - wy * ux) / den;  // along the edge
        if (t1 < 0 || t1 > 1 || t2 < 0 || t2 > 1) continue;
        seen.insert({i, j});
        out.push_back({d0 + t1 * len, c.z + t2 * (dpt.z - c.z), a + (b - a) * t1});
      }
    });
  }
}

}  // namespace

std::vector<ProfilePiece> sampleProfile(const TriangleGrid& grid, const std::vector<Point2>& axis) {
  std::vector<Sample> samples;
  double d = 0;
  for (std::size_t k = 0; k + 1 < axis.size(); ++k) {
    const Point2 a = axis[k], b = axis[k + 1];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    std::vector<Sample> seg{{d, grid.heightAt(a), a}};
    std::vector<Sample> crossings;
    edgeCrossings(grid, a, b, d, crossings);
    // Crossings arrive in grid order, not in order along the axis.
    std::sort(crossings.begin(), crossings.end(),
              [](const Sample& x, const Sample& y) { return x.d < y.d; });
    seg.insert(seg.end(), crossings.begin(), crossings.end());
    seg.push_back({d + len, grid.heightAt(b), b});
    for (const Sample& s : seg) {
      // Samples at the same distance, such as an axis vertex shared by two segments, collapse into
      // one; a known height fills in a missing one.
      if (!samples.empty() && std::fabs(s.d - samples.back().d) < 1e-9) {
        if (!samples.back().z) samples.back().z = s.z;
        continue;
      }
      samples.push_back(s);
    }
    d += len;
  }
  std::vector<ProfilePiece> pieces;
  ProfilePiece current;
  auto close = [&] {
    if (current.size() >= 2) pieces.push_back(std::move(current));
    current.clear();
  };
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    if (!s.z) {
      close();
      continue;
    }
    if (!current.empty()) {
      // A non-empty piece means the previous sample had a height, so i - 1 exists and is its last
      // point.
      const Sample& prev = samples[i - 1];
      const Point2 mid = (prev.p + s.p) / 2;
      // Both ends may lie on the rim of a hole, and the midpoint shows whether there is ground
      // between them.
      if (!grid.locate(mid)) close();
    }
    current.push_back({s.d, *s.z});
  }
  close();
  return pieces;
}

}  // namespace tessaro::terrain
