/*
 * Converts points, vectors and entity records between world and UCS coordinates, and measures or
 * sets an entity's height in a UCS. The functions that convert test for the world system first and
 * then skip the transformation, which avoids needless work and rounding.
 */
#include "entity_planes.h"

#include <cmath>
#include <memory>

#include "tessaro/geom/planarity.h"
#include "tessaro/geom/transform.h"
#include "tessaro/geom/ucs.h"

namespace tessaro::engine_detail {

bool isWorld(const Ucs& u) {
  return geom::isWorldUcs(u);
}

Point3 toUcsPoint(const Ucs& u, Point3 world) {
  return isWorld(u) ? world : geom::toUcs(u, world);
}

Point3 toWorldPoint(const Ucs& u, Point3 local) {
  return isWorld(u) ? local : geom::fromUcs(u, local);
}

Point3 toUcsVector(const Ucs& u, Point3 world) {
  if (isWorld(u)) return world;
  // A vector has no position, so it is projected on the axes without subtracting the origin as a
  // point would need.
  return {geom::dot(world, u.x), geom::dot(world, u.y), geom::dot(world, geom::ucsZ(u))};
}

Point3 toWorldVector(const Ucs& u, Point3 local) {
  if (isWorld(u)) return local;
  return u.x * local.x + u.y * local.y + geom::ucsZ(u) * local.z;
}

double planeHeightAt(const Ucs& u, Point2 world) {
  const Point3 n = geom::ucsZ(u);
  if (std::fabs(n.z) < 1e-12) return 0;
  // Solves the plane equation for z. For a plane through the origin with z = x, the normal is
  // about (-0.707, 0, 0.707), and x = 2 gives 0 - (-1.414) / 0.707 = 2.
  return u.origin.z - (n.x * (world.x - u.origin.x) + n.y * (world.y - u.origin.y)) / n.z;
}

EntityPtr toUcsRecord(const EntityPtr& e, const Ucs& u) {
  // In the world system the same shared record comes back, not a copy.
  if (!e || isWorld(u)) return e;
  return std::make_shared<const Entity>(geom::worldToUcs(*e, u));
}

EntityPtr toWorldRecord(const EntityPtr& e, const Ucs& u) {
  if (!e || isWorld(u)) return e;
  return std::make_shared<const Entity>(geom::ucsToWorld(*e, u));
}

Entity toWorldRecord(const Entity& e, const Ucs& u) {
  return isWorld(u) ? e : geom::ucsToWorld(e, u);
}

bool liesFlatIn(const Entity& e, const Ucs& u) {
  return isWorld(u) ? geom::isFlat(e) : geom::isFlat(geom::worldToUcs(e, u));
}

double heightIn(const Entity& e, const Ucs& u) {
  return isWorld(u) ? geom::entityHeight(e) : geom::entityHeight(geom::worldToUcs(e, u));
}

EntityPtr atHeightIn(const EntityPtr& e, const Ucs& u, double h) {
  if (!e) return e;
  if (isWorld(u)) return std::make_shared<const Entity>(geom::withHeight(*e, h));
  // Height is measured along the UCS z axis, so the record goes into the UCS, is set to h there
  // and comes back. The record passed in stays unchanged.
  return std::make_shared<const Entity>(
      geom::ucsToWorld(geom::withHeight(geom::worldToUcs(*e, u), h), u));
}

}  // namespace tessaro::engine_detail
