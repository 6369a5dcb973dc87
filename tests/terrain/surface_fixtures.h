// Small surfaces for the terrain tests.
#pragma once

#include <functional>

#include "tessaro/terrain/surface.h"
#include "tessaro/terrain/tin.h"

namespace tessaro::terrain::testing {

// z = f(x, y) sampled on an (n + 1) × (n + 1) grid over [x0, x1] × [y0, y1].
inline Surface gridSurface(double x0, double y0, double x1, double y1, int n,
                           const std::function<double(double, double)>& f) {
  std::vector<Point3> pts;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const double x = x0 + (x1 - x0) * i / n, y = y0 + (y1 - y0) * j / n;
      pts.push_back({x, y, f(x, y)});
    }
  return triangulate(pts).surface;
}

// A square [x0, x0 + side] × [y0, y0 + side] of two triangles with the corner heights given
// counter-clockwise from the lower left.
inline void addSquare(Surface& s, double x0, double y0, double side, double z0, double z1,
                      double z2, double z3) {
  const auto base = static_cast<std::uint32_t>(s.points.size());
  s.points.push_back({x0, y0, z0});
  s.points.push_back({x0 + side, y0, z1});
  s.points.push_back({x0 + side, y0 + side, z2});
  s.points.push_back({x0, y0 + side, z3});
  s.triangles.push_back({base, base + 1, base + 2});
  s.triangles.push_back({base, base + 2, base + 3});
}

}  // namespace tessaro::terrain::testing
