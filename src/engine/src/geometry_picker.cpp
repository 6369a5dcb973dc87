/*
 * Answers pointing questions about a drawing: which entities a window takes, which one lies
 * closest to a point, and where a ray meets an entity's plane. The first two walk the whole
 * drawing on every call and offer only entities that the drawing calls editable. The third looks
 * at one entity alone and works with its plane, not its outline.
 */
#include "tessaro/engine/geometry_picker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tessaro/core/drawing.h"
#include "tessaro/geom/bounds.h"
#include "tessaro/geom/entity_bounds.h"
#include "tessaro/geom/hittest.h"
#include "tessaro/geom/ocs.h"
#include "tessaro/geom/planarity.h"
#include "tessaro/geom/vec.h"

namespace tessaro {

std::vector<Handle> GeometryPicker::window(const Drawing& doc, Point2 a, Point2 b,
                                           bool crossing) const {
  const Bounds box = geom::windowOf(a, b);
  std::vector<Handle> out;
  doc.forEachEntity([&](const EntityPtr& e) {
    if (!doc.isEditable(*e)) return;
    if (crossing ? geom::crossesWindow(*e, box) : geom::insideWindow(*e, box)) {
      out.push_back(e->handle);
    }
  });
  return out;
}

std::optional<Handle> GeometryPicker::nearest(const Drawing& doc, Point2 p) const {
  double extent = 0;
  std::vector<EntityPtr> candidates;
  doc.forEachEntity([&](const EntityPtr& e) {
    const Bounds b = geom::entityBounds(*e);
    if (!b.empty()) extent = std::max({extent, b.maxX - b.minX, b.maxY - b.minY});
    if (doc.isEditable(*e)) candidates.push_back(e);
  });
  // The reach is 0.2 % of the longest side of any single entity's bounds, editable or not: 1000
  // units give 2. The floor of 1e-6 serves drawings without extent.
  const double tolerance = std::max(1e-6, 0.002 * extent);
  std::optional<Handle> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const auto& e : candidates) {
    const double d = geom::pickDistance(*e, p);
    // The strict comparison leaves a tie with the entity visited first.
    if (d <= tolerance && d < bestDistance) {
      bestDistance = d;
      best = e->handle;
    }
  }
  return best;
}

std::optional<Point3> GeometryPicker::pickPoint(const Entity& entity, Point2,
                                                const std::optional<Ray>& ray) const {
  if (!ray) return std::nullopt;
  // The plane of the entity: world XY at its height, or its own tilted plane.
  Point3 normal{0, 0, 1};
  double offset = 0;
  if (geom::isFlat(entity)) {
    offset = geom::entityHeight(entity);
  } else if (entity.ocs()) {
    normal = geom::unit(entity.ocs()->normal);
    offset = entity.ocs()->elevation;
  } else {
    return std::nullopt;
  }
  const double along = geom::dot(normal, ray->dir);
  // A ray parallel to the plane has no single meeting point, and the division below would blow up.
  if (std::fabs(along) < 1e-12) return std::nullopt;
  // Solves normal · (origin + t · dir) = offset: from height 10 with dir z -2 to a flat entity at
  // height 4, t is 3. A negative t is accepted too.
  const double t = (offset - geom::dot(normal, ray->origin)) / along;
  return ray->origin + ray->dir * t;
}

}  // namespace tessaro
