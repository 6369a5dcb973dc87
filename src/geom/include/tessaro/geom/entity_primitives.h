#pragma once
// The decomposition of an entity into primitives (segments, lines, rays, circles, arcs),
// in world XY.

#include "tessaro/core/entity.h"
#include "tessaro/geom/primitive.h"

namespace tessaro::geom {

Primitives primitivesOf(const Entity& e);
void appendPrimitives(Primitives& out, const Entity& e);

}  // namespace tessaro::geom
