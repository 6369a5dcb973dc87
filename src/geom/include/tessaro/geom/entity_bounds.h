#pragma once
// Bounding boxes of entities in world XY. Empty (minX > maxX) for entities without extent,
// such as construction lines.

#include "tessaro/core/entity.h"
#include "tessaro/geom/bounds.h"

namespace tessaro::geom {

Bounds entityBounds(const Entity& e);

}  // namespace tessaro::geom
