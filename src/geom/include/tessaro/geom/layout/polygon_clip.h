// Clipping against a boundary polygon: the inside test with its edge tolerance, cutting
// polylines at the boundary, splitting a boundary into convex parts, and
// Sutherland–Hodgman clipping of a polygon by a convex part.
#pragma once

#include <vector>

#include "tessaro/core/types.h"

namespace tessaro::layout {

using PointList = std::vector<Point2>;

// Inside when within 1e-9 (scaled by max(1, edge length) and max(1, |x| + |y|)) of an edge;
// otherwise by even-odd crossing.
bool insideBoundary(Point2 p, const PointList& boundary);

// Whether a clip keeps the point: inside, or outside when `inverted`.
inline bool keptByClip(Point2 p, const PointList& boundary, bool inverted) {
  return insideBoundary(p, boundary) != inverted;
}

// The kept pieces of a polyline. `whole` is true when every part of it was kept (the
// caller then keeps the entity unchanged).
struct CutResult {
  std::vector<PointList> pieces;
  bool whole = true;
};
CutResult cutPolyline(const PointList& line, const PointList& boundary, bool inverted);

// Signed shoelace area (positive counter-clockwise).
double signedArea(const PointList& polygon);

bool isConvex(const PointList& polygon);

// A convex boundary is its own part; otherwise its ear-clipped triangles, all wound
// counter-clockwise. Repeated and collinear points are dropped first.
std::vector<PointList> convexParts(const PointList& boundary);

// The part of `subject` inside the convex polygon `clip` (counter-clockwise).
PointList clipToConvex(const PointList& subject, const PointList& clip);

}  // namespace tessaro::layout
