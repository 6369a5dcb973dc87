#include "entity_planes.h"

#include <cmath>
#include <stdexcept>


namespace tessaro::engine_detail {

namespace {
double dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 zAxis(const Ucs& u) {
  return {u.x.y * u.y.z - u.x.z * u.y.y, u.x.z * u.y.x - u.x.x * u.y.z,
          u.x.x * u.y.y - u.x.y * u.y.x};
}
}  // namespace

bool isWorld(const Ucs& u) { return u == Ucs{}; }

Point3 toUcsVector(const Ucs& u, Point3 world) {
  if (isWorld(u)) return world;
  return {dot(world, u.x), dot(world, u.y), dot(world, zAxis(u))};
}

Point3 toWorldVector(const Ucs& u, Point3 local) {
  if (isWorld(u)) return local;
  return u.x * local.x + u.y * local.y + zAxis(u) * local.z;
}

Point3 toUcsPoint(const Ucs& u, Point3 world) {
  return isWorld(u) ? world : toUcsVector(u, world - u.origin);
}

Point3 toWorldPoint(const Ucs& u, Point3 local) {
  return isWorld(u) ? local : u.origin + toWorldVector(u, local);
}

double planeHeightAt(const Ucs& u, Point2 world) {
  const Point3 n = zAxis(u);
  if (std::fabs(n.z) < 1e-12) return 0;
  return u.origin.z - (n.x * (world.x - u.origin.x) + n.y * (world.y - u.origin.y)) / n.z;
}

EntityPtr toUcsRecord(const EntityPtr& e, const Ucs& u) {
  if (!e || isWorld(u)) return e;
  throw std::logic_error("UCS record conversion is not available");
}

EntityPtr toWorldRecord(const EntityPtr& e, const Ucs& u) {
  if (!e || isWorld(u)) return e;
  throw std::logic_error("UCS record conversion is not available");
}

Entity toWorldRecord(const Entity& e, const Ucs& u) {
  if (isWorld(u)) return e;
  throw std::logic_error("UCS record conversion is not available");
}

bool liesFlatIn(const Entity&, const Ucs&) { return true; }

double heightIn(const Entity&, const Ucs&) { return 0; }

EntityPtr atHeightIn(const EntityPtr& e, const Ucs&, double) { return e; }

}  // namespace tessaro::engine_detail
