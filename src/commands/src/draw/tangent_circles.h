// Circles tangent to lines and circles (CIRCLE Ttr and Ttt).
#pragma once

#include <optional>

#include "tessaro/core/entity.h"
#include "tessaro/geom/primitive.h"

namespace tessaro::draw {

// An infinite line (point and unit normal) or a full circle, with the point it was picked at.
struct TangentTarget {
  bool isLine = true;
  Point2 p, n;  // line
  Point2 q;     // circle centre
  double R = 0;
  Point2 pick;
};

// The straight or circular piece of the entity nearest the pick; none without linework.
std::optional<TangentTarget> tangentTarget(const Entity& e, Point2 pick);

// Of all circles of radius r tangent to both, the one whose tangency points lie nearest the
// picks.
std::optional<geom::CirclePrim> circleTangentToTwo(const TangentTarget& a, const TangentTarget& b,
                                                   double r);
std::optional<geom::CirclePrim> circleTangentToThree(const TangentTarget& a, const TangentTarget& b,
                                                     const TangentTarget& c);

}  // namespace tessaro::draw
