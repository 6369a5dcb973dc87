// The triangulated irregular network of a survey: a Delaunay triangulation of the points in
// plan, with breaklines forced in as triangle edges.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "tessaro/terrain/surface.h"

namespace tessaro::terrain {

using Segment3 = std::array<Point3, 2>;

struct TinResult {
  Surface surface;             // the points used (duplicates left out) and the triangles
  std::size_t duplicates = 0;  // points within 1e-6 × the extent of an earlier one
  std::size_t pieces = 0;      // breakline pieces that are triangle edges
  std::size_t failed = 0;      // pieces that cross an earlier breakline piece
};

// Triangulates the points (at least three, not all on one line: otherwise the surface has
// no triangle). Breakline vertices join the points (merged with a point at the same plan
// position to 6 decimals); each breakline segment is split at the points lying on it (within
// 1e-9 × the extent) and each piece is made a triangle edge unless it crosses a piece made
// an edge before. Triangles whose doubled area is at most (1e-6 × the extent)² are left out.
// Sorting and the search for repeats run on up to `threads` threads (0: the machine's cores).
TinResult triangulate(const std::vector<Point3>& points,
                      const std::vector<Segment3>& breaklines = {}, unsigned threads = 0);

}  // namespace tessaro::terrain
