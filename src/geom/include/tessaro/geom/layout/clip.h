// Clipping entities against a boundary polygon (INSERT clips).
#pragma once

#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/geom/layout/polygon_clip.h"

namespace tessaro::layout {

// Appends what the clip keeps of an entity (inside the boundary, or outside when
// `inverted`): the entity itself when wholly kept, its kept pieces ("{handle}~{n}"), or
// nothing.
void appendClipped(std::vector<Entity>& out, const Entity& e, const PointList& boundary,
                   bool inverted);

// A hatch clipped by a boundary: the hatch itself, one with clipped loops, or none.
std::optional<Entity> clipHatch(const Entity& hatch, const PointList& boundary, bool inverted);

}  // namespace tessaro::layout
