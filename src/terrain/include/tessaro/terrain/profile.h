// The longitudinal profile of a surface along an axis: the ground height at the axis
// vertices and at every crossing with a triangle edge, in pieces where the axis is over the
// ground.
#pragma once

#include <vector>

#include "tessaro/terrain/surface.h"

namespace tessaro::terrain {

struct ProfileSample {
  double d = 0;  // distance along the axis
  double z = 0;
};
using ProfilePiece = std::vector<ProfileSample>;

// `axis` is the polyline's points (arcs already sampled).
std::vector<ProfilePiece> sampleProfile(const TriangleGrid& grid, const std::vector<Point2>& axis);

}  // namespace tessaro::terrain
