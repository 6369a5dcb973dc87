#pragma once
// Display geometry of an entity: polylines in world XY, drawn as consecutive segments.

#include "tessaro/core/entity.h"
#include "tessaro/geom/curves.h"

namespace tessaro::geom {

std::vector<Polyline> displayPolylines(const Entity& e);
void appendDisplayPolylines(std::vector<Polyline>& out, const Entity& e);
// The flattened, implicitly closed loop of bulge points (first point repeated at the end).
Polyline flattenBulgeLoop(const std::vector<BulgePoint>& loop, bool closed = true);

}  // namespace tessaro::geom
