/*
 * Finds the points of a primitive that relate to a given point: the nearest one, the feet of
 * perpendiculars and the points of tangency. closestPoint gives one answer for every primitive,
 * falling back to an end where the projection misses, whereas perpendicularFeet and tangentPoints
 * return an empty list when there is no such point. Straight primitives share projectParam, and
 * distanceTo builds on closestPoint.
 */
#include "tessaro/geom/closest.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tessaro/geom/angle.h"
#include "tessaro/geom/vec.h"

namespace tessaro::geom {

namespace {

// Parameter of the projection of p on the line base + t*d; 0 for a zero direction.
double projectParam(Point2 base, Point2 d, Point2 p) {
  // The result is in multiples of d, not a length: base (0,0), d = (4,0) and p = (1,3) give 4/16 =
  // 0.25.
  const double l2 = dot(d, d);
  return l2 > 0 ? dot(p - base, d) / l2 : 0;
}

// Seen from the centre all points of the circle are equally near, so the one at angle 0 is taken,
// which also avoids dividing by zero.
Point2 circlePointTowards(Point2 c, double r, Point2 p) {
  const Point2 v = p - c;
  const double l = length(v);
  if (l == 0) return {c.x + r, c.y};
  return c + v * (r / l);
}

struct ClosestVisitor {
  Point2 p;
  Point2 operator()(const SegPrim& s) const {
    const double t = std::clamp(projectParam(s.a, s.b - s.a, p), 0.0, 1.0);
    return lerp(s.a, s.b, t);
  }
  Point2 operator()(const LinePrim& l) const { return l.p + l.d * projectParam(l.p, l.d, p); }
  Point2 operator()(const RayPrim& r) const {
    return r.p + r.d * std::fmax(0.0, projectParam(r.p, r.d, p));
  }
  Point2 operator()(const CirclePrim& c) const { return circlePointTowards(c.c, c.r, p); }
  Point2 operator()(const ArcPrim& a) const {
    const Point2 q = circlePointTowards(a.c, a.r, p);
    if (angleOnArc(angleTo(a.c, q), a.start, a.end)) return q;
    const Point2 s = polar(a.c, a.start, a.r), e = polar(a.c, a.end, a.r);
    // When the arc does not reach towards p, the nearest point is one of its ends; the start wins
    // a tie.
    return distance(p, s) <= distance(p, e) ? s : e;
  }
};

}  // namespace

Point2 closestPoint(const Primitive& prim, Point2 p) { return std::visit(ClosestVisitor{p}, prim); }

std::vector<Point2> perpendicularFeet(const Primitive& prim, Point2 p) {
  std::vector<Point2> out;
  auto circleFeet = [&](Point2 c, double r, const ArcPrim* arc) {
    const Point2 v = p - c;
    const double l = length(v);
    // From the centre every radius is perpendicular, so no single foot can be named.
    if (l == 0) return;
    // The line through p and the centre meets the circle twice; the foot on p's side comes first.
    for (const Point2 q : {c + v * (r / l), c - v * (r / l)})
      if (!arc || angleOnArc(angleTo(c, q), arc->start, arc->end, 1e-9)) out.push_back(q);
  };
  std::visit(
      [&](const auto& g) {
        using T = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<T, SegPrim>) {
          const Point2 d = g.b - g.a;
          if (dot(d, d) == 0) return;
          const double t = projectParam(g.a, d, p);
          // The slack is a fraction of the segment's length, and the foot is not clamped, so it
          // may lie just beyond an end.
          if (t >= -1e-9 && t <= 1 + 1e-9) out.push_back(g.a + d * t);
        } else if constexpr (std::is_same_v<T, LinePrim>) {
          if (dot(g.d, g.d) == 0) return;
          out.push_back(g.p + g.d * projectParam(g.p, g.d, p));
        } else if constexpr (std::is_same_v<T, RayPrim>) {
          if (dot(g.d, g.d) == 0) return;
          const double t = projectParam(g.p, g.d, p);
          if (t >= 0) out.push_back(g.p + g.d * t);
        } else if constexpr (std::is_same_v<T, CirclePrim>) {
          circleFeet(g.c, g.r, nullptr);
        } else {
          circleFeet(g.c, g.r, &g);
        }
      },
      prim);
  return out;
}

std::vector<Point2> tangentPoints(const Primitive& prim, Point2 p) {
  std::vector<Point2> out;
  auto tangents = [&](Point2 c, double r, const ArcPrim* arc) {
    const double l = distance(p, c);
    // A point inside or on the circle gives no tangent points; this also keeps r / l below 1 for
    // acos.
    if (l <= r) return;
    // The radius to a tangent point is perpendicular to the tangent, so cos(off) = r / l: with r =
    // 1 and l = 2 the points lie 60 degrees either side of the direction to p.
    const double base = angleTo(c, p), off = std::acos(r / l);
    for (const double a : {base + off, base - off})
      if (!arc || angleOnArc(a, arc->start, arc->end, 1e-9)) out.push_back(polar(c, a, r));
  };
  if (const auto* c = std::get_if<CirclePrim>(&prim)) tangents(c->c, c->r, nullptr);
  if (const auto* a = std::get_if<ArcPrim>(&prim)) tangents(a->c, a->r, a);
  return out;
}

double distanceTo(const Primitives& prims, Point2 p) {
  // Stays infinite for an empty list.
  double best = std::numeric_limits<double>::infinity();
  for (const Primitive& prim : prims) best = std::fmin(best, distance(p, closestPoint(prim, p)));
  return best;
}

Point2 firstPoint(const Primitive& prim) {
  return std::visit(
      [](const auto& g) -> Point2 {
        using T = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<T, SegPrim>) return g.a;
        else if constexpr (std::is_same_v<T, CirclePrim>) return {g.c.x + g.r, g.c.y};
        else if constexpr (std::is_same_v<T, ArcPrim>) return polar(g.c, g.start, g.r);
        else return g.p;
      },
      prim);
}

}  // namespace tessaro::geom
