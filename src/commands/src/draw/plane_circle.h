// The circle through three 3D points, in the OCS of their plane (used by CIRCLE and ARC 3P3d).
#pragma once

#include <optional>

#include "tessaro/core/types.h"

namespace tessaro::draw {

struct PlaneCircle {
  Ocs ocs;   // normal with z >= 0; elevation = the plane's height in the OCS
  Point2 c;  // centre, OCS coordinates
  double r = 0;
  Point2 a, b, e;  // the three points, OCS coordinates
};

// None when the points are collinear.
std::optional<PlaneCircle> planeCircle(Point3 a, Point3 b, Point3 c);

}  // namespace tessaro::draw
