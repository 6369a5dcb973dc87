/*
 * Edits a polyline through its grips: adds or removes a vertex, straightens a segment, or bends it
 * through a point. With n vertices, grips 0 to n-1 are the vertices and the numbers after them are
 * the segments, which segmentOfGrip turns back into segment indices. The edits change a copy, and
 * hand back the entity as it was when the grip or the point does not fit.
 */
#include "tessaro/pointer/polyline_grips.h"

#include <cmath>
#include <optional>

#include "tessaro/geom/angle.h"
#include "tessaro/geom/arcs.h"
#include "tessaro/geom/vec.h"
#include "tessaro/pointer/grips.h"

namespace tessaro::pointer {

namespace {

// The polyline's segment k of a segment grip; none for other grips.
std::optional<std::size_t> segmentOfGrip(const LwPolyline& pl, int grip) {
  const std::size_t n = pl.vertices.size();
  if (grip < 0 || n < 2 || std::size_t(grip) < n) return std::nullopt;
  const std::size_t k = std::size_t(grip) - n;
  // With 4 vertices, grip 5 is segment 1. Grip 7 is segment 3, the closing one, which exists only
  // in a closed polyline.
  if (k >= (pl.closed ? n : n - 1)) return std::nullopt;
  return k;
}

}  // namespace

double bulgeThrough(Point2 s, Point2 m, Point2 e) {
  auto c = geom::circleThrough(s, m, e);
  // No circle passes through the three points, so the segment becomes straight.
  if (!c) return 0;
  const double a0 = geom::angleTo(c->c, s), am = geom::angleTo(c->c, m),
               a1 = geom::angleTo(c->c, e);
  const double ccw = geom::ccwSweep(a0, a1);
  // Counter-clockwise when the middle point lies on the ccw arc from s to e.
  const bool isCcw = geom::normalizeAngle(am - a0) < ccw;
  const double sweep = isCcw ? ccw : -(geom::kTwoPi - ccw);
  // A bulge is the tangent of a quarter of the signed sweep. From (1,0) through (0,1) to (-1,0)
  // the sweep is pi and the bulge 1; through (0,-1) it is -1.
  return std::tan(sweep / 4);
}

Entity addPolylineVertex(const Entity& e, int grip, Point2 p) {
  const LwPolyline* pl = e.as<LwPolyline>();
  if (!pl || grip < 0) return e;
  const std::size_t n = pl->vertices.size();
  std::size_t after = 0;
  if (std::size_t(grip) < n)
    after = std::size_t(grip);
  else if (auto k = segmentOfGrip(*pl, grip))
    after = *k;
  else
    return e;
  const auto q = intoEntityPlane(e, p);
  if (!q) return e;
  Entity r = e;
  auto& v = r.edit<LwPolyline>().vertices;
  // The old arc does not fit either part of the split segment, so both become straight.
  v[after].bulge = 0;
  v.insert(v.begin() + std::ptrdiff_t(after) + 1, BulgePoint{q->x, q->y, 0});
  return r;
}

Entity removePolylineVertex(const Entity& e, int grip) {
  const LwPolyline* pl = e.as<LwPolyline>();
  // A polyline of two vertices is left alone, so an edit never leaves fewer than two.
  if (!pl || grip < 0 || std::size_t(grip) >= pl->vertices.size() || pl->vertices.size() < 3)
    return e;
  Entity r = e;
  auto& v = r.edit<LwPolyline>().vertices;
  v.erase(v.begin() + grip);
  return r;
}

Entity straightenPolylineSegment(const Entity& e, int grip) {
  const LwPolyline* pl = e.as<LwPolyline>();
  if (!pl) return e;
  const auto k = segmentOfGrip(*pl, grip);
  if (!k || pl->vertices[*k].bulge == 0) return e;
  Entity r = e;
  r.edit<LwPolyline>().vertices[*k].bulge = 0;
  return r;
}

Entity bendPolylineSegment(const Entity& e, int grip, Point2 p) {
  const LwPolyline* pl = e.as<LwPolyline>();
  if (!pl) return e;
  const auto k = segmentOfGrip(*pl, grip);
  const auto q = intoEntityPlane(e, p);
  if (!k || !q) return e;
  // The modulo leads the closing segment from the last vertex back to vertex 0.
  const std::size_t n = pl->vertices.size(), k1 = (*k + 1) % n;
  const auto& a = pl->vertices[*k];
  const auto& b = pl->vertices[k1];
  Entity r = e;
  r.edit<LwPolyline>().vertices[*k].bulge = bulgeThrough({a.x, a.y}, *q, {b.x, b.y});
  return r;
}

}  // namespace tessaro::pointer
