/*
 * Computes cut and fill between a triangulated ground and either a level plane or a second
 * triangulated surface. Both routes reduce the plan to clipped pieces over which the height
 * difference is a single plane, and integrate() splits such a piece along its zero line and adds
 * the two sides to the totals. For level work the outline is cut by the ground triangles once, so
 * the search for a balanced level can re-evaluate the same pieces at many heights without clipping
 * again.
 */
#include "tessaro/terrain/earthwork.h"

#include <algorithm>
#include <cmath>

#include "polygon.h"

namespace tessaro::terrain {

namespace {

Bounds boxOf(const std::vector<Point2>& p) {
  Bounds b;
  for (const Point2& q : p) {
    b.minX = std::min(b.minX, q.x);
    b.minY = std::min(b.minY, q.y);
    b.maxX = std::max(b.maxX, q.x);
    b.maxY = std::max(b.maxY, q.y);
  }
  return b;
}

// The vertex order is kept, because clipConvex() needs its clip polygon counter-clockwise.
Polygon2 triangleOf(const Surface& s, const Triangle& t) {
  return {{s.points[t[0]].x, s.points[t[0]].y},
          {s.points[t[1]].x, s.points[t[1]].y},
          {s.points[t[2]].x, s.points[t[2]].y}};
}

Plane planeOf(const Surface& s, const Triangle& t) {
  return planeThrough(s.points[t[0]], s.points[t[1]], s.points[t[2]]);
}

// Splits `piece` where f = a·x + b·y + c changes sign and adds each part: area × f at its
// centroid (exact for a plane), positive parts to the cut.
void integrate(const Polygon2& piece, double a, double b, double c, bool keepParts,
               Earthwork& out) {
  // With f = x - 1 over 0 ≤ x ≤ 2, 0 ≤ y ≤ 1, the positive pass gets area 1 with f = 0.5 at its
  // centroid, so cut grows by 0.5; the other pass adds 0.5 to fill.
  for (bool positive : {true, false}) {
    Polygon2 part = clipHalfPlane(piece, a, b, c, positive);
    if (part.size() < 3) continue;
    // The outline may run either way round, so the sign of the area says nothing here.
    const double area = std::fabs(signedArea(part));
    if (area <= 0) continue;
    const Point2 g = centroid(part);
    const double v = area * (a * g.x + b * g.y + c);
    if (positive) {
      // Where f is zero all over, both passes receive the whole piece with v = 0, and it must
      // count neither as cut nor as fill.
      if (v <= 0) continue;
      out.cut += v;
      out.cutArea += area;
      if (keepParts) out.cutParts.push_back(std::move(part));
    } else {
      if (v >= 0) continue;
      out.fill -= v;
      out.fillArea += area;
      if (keepParts) out.fillParts.push_back(std::move(part));
    }
  }
}

struct Piece {
  Polygon2 poly;
  Plane ground;
};

// The outline cut by every ground triangle, with the triangle's plane.
std::vector<Piece> outlinePieces(const Surface& ground, const std::vector<Point2>& outline) {
  std::vector<Piece> pieces;
  const Bounds ob = boxOf(outline);
  TriangleGrid grid(ground);
  grid.forEachNear(ob, [&](std::uint32_t t) {
    const Triangle& tr = ground.triangles[t];
    // The outline is the polygon being clipped and the triangle is the clip, so the outline need
    // not be convex.
    Polygon2 clipped = clipConvex(outline, triangleOf(ground, tr));
    if (clipped.size() >= 3 && std::fabs(signedArea(clipped)) > 0)
      pieces.push_back({std::move(clipped), planeOf(ground, tr)});
  });
  return pieces;
}

Earthwork atLevel(const std::vector<Piece>& pieces, double level, bool keepParts) {
  Earthwork out;
  // Lowering c by the level turns the ground plane into height above that level.
  for (const Piece& p : pieces)
    integrate(p.poly, p.ground.a, p.ground.b, p.ground.c - level, keepParts, out);
  return out;
}

}  // namespace

Earthwork earthworkAtLevel(const Surface& ground, const std::vector<Point2>& outline, double level,
                           bool keepParts) {
  return atLevel(outlinePieces(ground, outline), level, keepParts);
}

double balancedLevel(const Surface& ground, const std::vector<Point2>& outline) {
  const std::vector<Piece> pieces = outlinePieces(ground, outline);
  auto [lo, hi] = ground.elevationRange();
  // Cut shrinks and fill grows as the level rises, so more cut than fill means the answer lies
  // higher. Ground sloping evenly from 0 to 10 under a rectangle balances at 5.
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    const Earthwork e = atLevel(pieces, mid, false);
    if (e.cut > e.fill)
      lo = mid;
    else
      hi = mid;
  }
  return (lo + hi) / 2;
}

Earthwork earthworkAgainst(const Surface& ground, const Surface& design,
                           const std::optional<std::vector<Point2>>& outline, bool keepParts) {
  Earthwork out;
  // About two triangles per cell: 200 design triangles give sqrt(100) = 10 cells per side.
  const int cells =
      std::max(1, static_cast<int>(std::lround(std::sqrt(design.triangles.size() / 2.0))));
  TriangleGrid designGrid(design, cells);
  std::optional<Bounds> outlineBox;
  if (outline) outlineBox = boxOf(*outline);
  for (const Triangle& gt : ground.triangles) {
    Polygon2 piece = triangleOf(ground, gt);
    if (outline) {
      const Bounds tb = boxOf(piece);
      // A cheap box test spares the clipping of triangles that cannot reach the outline.
      if (tb.maxX < outlineBox->minX || tb.minX > outlineBox->maxX || tb.maxY < outlineBox->minY ||
          tb.minY > outlineBox->maxY)
        continue;
      piece = clipConvex(*outline, piece);
      if (piece.size() < 3) continue;
    }
    const Plane g = planeOf(ground, gt);
    designGrid.forEachNear(boxOf(piece), [&](std::uint32_t t) {
      const Triangle& dt = design.triangles[t];
      Polygon2 common = clipConvex(piece, triangleOf(design, dt));
      if (common.size() < 3) return;
      const Plane d = planeOf(design, dt);
      // Ground minus design, so ground at 5 over a design at 3 gives f = 2, which is cut.
      integrate(common, g.a - d.a, g.b - d.b, g.c - d.c, keepParts, out);
    });
  }
  return out;
}

}  // namespace tessaro::terrain
