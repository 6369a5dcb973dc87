// Picking by geometry, supplied to the engine by the selection layer.
//
// The engine needs no geometry for clicks (the pointer sends the handles it found), but typed
// selection (a window given by two corners, a point near an entity, as scripts do) and pick
// points on 3D entities do. The selection layer implements this interface and hands it to
// CommandEngine::setPicker().
#pragma once

#include <optional>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/core/handle.h"
#include "tessaro/core/types.h"
#include "tessaro/engine/input.h"

namespace tessaro {

class Drawing;

class Picker {
 public:
  virtual ~Picker() = default;
  // The editable entities of the edited space inside the box with corners a and b (world
  // XY); with `crossing`, also those that cross its edges.
  virtual std::vector<Handle> window(const Drawing& doc, Point2 a, Point2 b,
                                     bool crossing) const = 0;
  // The editable entity nearest to `p` (world XY) within the picker's tolerance.
  virtual std::optional<Handle> nearest(const Drawing& doc, Point2 p) const = 0;
  // The point where a pick at `p` with the view ray `ray` (world) meets the entity: the ray's
  // intersection with the plane of a flat entity, the point of a 3D entity's edges nearest
  // the ray. Nothing = the click point.
  virtual std::optional<Point3> pickPoint(const Entity& entity, Point2 p,
                                          const std::optional<Ray>& ray) const = 0;
};

}  // namespace tessaro
