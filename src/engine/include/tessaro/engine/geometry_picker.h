// Picking by the geometry kernel, for typed selection (scripts, macros replayed after the
// picked entity changed): windows and crossings by the kernel's inside and crossing tests, the
// nearest entity within 0.2 % of the largest entity extent (at least 1e-6), and pick points
// on the plane of a flat entity along the view ray.
#pragma once

#include "tessaro/engine/picker.h"

namespace tessaro {

class GeometryPicker final : public Picker {
 public:
  std::vector<Handle> window(const Drawing& doc, Point2 a, Point2 b, bool crossing) const override;
  std::optional<Handle> nearest(const Drawing& doc, Point2 p) const override;
  std::optional<Point3> pickPoint(const Entity& entity, Point2 p,
                                  const std::optional<Ray>& ray) const override;
};

}  // namespace tessaro
