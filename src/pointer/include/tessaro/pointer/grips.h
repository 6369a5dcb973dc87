// Grips: the editable points of an entity and the record that results from moving one.
#pragma once

#include <optional>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/core/handle.h"
#include "tessaro/core/types.h"

namespace tessaro::pointer {

struct Grip {
  Handle handle;
  int index = 0;
  Point2 p;
  bool operator==(const Grip&) const = default;
};

// The grips of the entity, by index (see moveGrip for what each index edits).
std::vector<Grip> gripsOf(const Entity& e);

// The record with grip `index` moved to `p`; the record unchanged for an unknown index or
// a move that would make it degenerate.
Entity moveGrip(const Entity& e, int index, Point2 p);

// A world point in the entity's own plane coordinates: the point itself for entities in
// world XY; none when the plane is seen edge-on.
std::optional<Point2> intoEntityPlane(const Entity& e, Point2 p);

}  // namespace tessaro::pointer
