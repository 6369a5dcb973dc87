#pragma once
// Points of entities found through their primitives: the closest point, perpendicular feet,
// tangent points and intersections, as object snaps and curve edits ask for them.

#include <optional>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/geom/primitive.h"

namespace tessaro::geom {

// The point of the entity nearest to p; none for entities without primitives.
std::optional<Point2> closestPointOnEntity(const Entity& e, Point2 p);
std::vector<Point2> perpendicularFeetOnEntity(const Entity& e, Point2 p);
std::vector<Point2> tangentPointsOnEntity(const Entity& e, Point2 p);
// Every intersection of the two entities' primitives (a point shared by two neighbouring
// primitives of one entity is listed once per crossing primitive pair).
std::vector<Point2> entityIntersections(const Entity& a, const Entity& b, bool unbounded = false);
std::vector<Point2> primitiveIntersections(const Primitives& a, const Primitives& b,
                                           bool unbounded = false);

}  // namespace tessaro::geom
