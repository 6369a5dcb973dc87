#pragma once
// Picking and window selection tests of entities.

#include "tessaro/core/entity.h"
#include "tessaro/core/types.h"

namespace tessaro::geom {

// The distance from p to the entity: 0 inside the text box of a text or of a dimension's
// text, otherwise the least distance to its primitives (infinity when it has none).
double pickDistance(const Entity& e, Point2 p);
// The entity's bounds lie within the window.
bool insideWindow(const Entity& e, const Bounds& window);
// Inside, or a primitive starts in the window or crosses one of its sides.
bool crossesWindow(const Entity& e, const Bounds& window);

}  // namespace tessaro::geom
