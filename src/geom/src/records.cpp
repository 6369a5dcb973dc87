/*
 * Copies a computed spline into a record, leaving the optional weights and fit points unset when
 * their lists are empty.
 */
#include "tessaro/geom/records.h"

namespace tessaro::geom {

Spline splineRecord(const SplineGeom& g) {
  Spline s;
  s.degree = g.degree;
  s.knots = g.knots;
  s.ctrl = g.ctrl;
  if (!g.weights.empty()) s.weights = g.weights;
  if (!g.fit.empty()) s.fit = g.fit;
  s.closed = g.closed;
  return s;
}

}  // namespace tessaro::geom
