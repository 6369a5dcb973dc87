#pragma once
// Geometry views of entity records, for the curve functions.

#include "tessaro/core/entity.h"
#include "tessaro/geom/curves.h"

namespace tessaro::geom {

inline ArcPrim arcPrim(const Arc& a) { return {a.c, a.r, a.start, a.end}; }
inline EllipseGeom ellipseGeom(const Ellipse& e) {
  return {e.c, e.major, e.ratio, e.start, e.end};
}
inline SplineView splineView(const Spline& s) {
  SplineView v{s.degree, s.knots, s.ctrl, {}};
  if (s.weights) v.weights = *s.weights;
  return v;
}
// The spline record of interpolated geometry.
Spline splineRecord(const SplineGeom& g);
inline Point2 vertexPoint(const BulgePoint& v) { return {v.x, v.y}; }

}  // namespace tessaro::geom
