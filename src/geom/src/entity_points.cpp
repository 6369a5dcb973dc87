/*
 * Answers point queries on entities, such as nearest points, perpendicular feet, tangent points
 * and intersections, by splitting each entity into primitives and collecting what each one gives.
 * An entity without primitives yields no result.
 */
#include "tessaro/geom/entity_points.h"

#include <cmath>

#include "tessaro/geom/bounds.h"
#include "tessaro/geom/closest.h"
#include "tessaro/geom/entity_primitives.h"
#include "tessaro/geom/intersect.h"
#include "tessaro/geom/vec.h"

namespace tessaro::geom {

namespace {

// Bounds of a primitive grown by a tolerance; empty for lines and rays.
Bounds looseBounds(const Primitive& p) {
  Bounds b;
  extend(b, p);
  if (b.empty()) return b;
  // The margin is based on the largest absolute coordinates, because rounding error grows with
  // them. It keeps primitives that just touch from being rejected.
  const double tol = 1e-9 * magnitude({std::fmax(std::fabs(b.minX), std::fabs(b.maxX)),
                                       std::fmax(std::fabs(b.minY), std::fabs(b.maxY))});
  b.minX -= tol, b.minY -= tol, b.maxX += tol, b.maxY += tol;
  return b;
}

bool disjoint(const Bounds& a, const Bounds& b) {
  if (a.empty() || b.empty()) return false;  // unbounded: no quick rejection
  // The comparisons are strict, so boxes that share an edge, such as maxX = 5 against minX = 5,
  // still get the exact test.
  return a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY;
}

}  // namespace

std::optional<Point2> closestPointOnEntity(const Entity& e, Point2 p) {
  std::optional<Point2> best;
  double bestDist = 0;
  for (const Primitive& prim : primitivesOf(e)) {
    const Point2 q = closestPoint(prim, p);
    const double d = distance(p, q);
    // On equal distances the earlier primitive wins.
    if (!best || d < bestDist) best = q, bestDist = d;
  }
  return best;
}

std::vector<Point2> perpendicularFeetOnEntity(const Entity& e, Point2 p) {
  std::vector<Point2> out;
  for (const Primitive& prim : primitivesOf(e))
    for (Point2 q : perpendicularFeet(prim, p)) out.push_back(q);
  return out;
}

std::vector<Point2> tangentPointsOnEntity(const Entity& e, Point2 p) {
  std::vector<Point2> out;
  for (const Primitive& prim : primitivesOf(e))
    for (Point2 q : tangentPoints(prim, p)) out.push_back(q);
  return out;
}

std::vector<Point2> primitiveIntersections(const Primitives& a, const Primitives& b,
                                           bool unbounded) {
  std::vector<Point2> out;
  std::vector<Bounds> bb;
  // The boxes of b are computed once for all of a. Unbounded primitives can meet outside their
  // boxes, so in that mode bb stays empty and is not read.
  if (!unbounded) {
    bb.reserve(b.size());
    for (const Primitive& q : b) bb.push_back(looseBounds(q));
  }
  for (const Primitive& p : a) {
    const Bounds pb = unbounded ? Bounds{} : looseBounds(p);
    for (size_t j = 0; j < b.size(); ++j) {
      if (!unbounded && disjoint(pb, bb[j])) continue;
      appendIntersections(out, p, b[j], unbounded);
    }
  }
  return out;
}

std::vector<Point2> entityIntersections(const Entity& a, const Entity& b, bool unbounded) {
  return primitiveIntersections(primitivesOf(a), primitivesOf(b), unbounded);
}

}  // namespace tessaro::geom
