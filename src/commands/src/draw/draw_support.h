// Helpers shared by the draw command routines.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "tessaro/core/entity.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/geom/vec.h"

namespace tessaro::draw {

// A height negligible beside the point's coordinates reads as 0.
inline double cleanZ(Point3 p) {
  const double scale = std::max({1.0, std::fabs(p.x), std::fabs(p.y)});
  return std::fabs(p.z) <= 1e-12 * scale ? 0.0 : p.z;
}
inline Point3 cleaned(Point3 p) {
  return {p.x, p.y, cleanZ(p)};
}

// The point closes a figure that starts at `first`.
inline bool closesAt(Point3 p, Point3 first) {
  const double scale = std::max({1.0, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  return std::fabs(p.x - first.x) + std::fabs(p.y - first.y) + std::fabs(p.z - first.z) <=
         1e-9 * scale;
}
inline bool closesAt(Point2 p, Point2 first) {
  return geom::distance(p, first) <= 1e-9 * geom::magnitude(p);
}

// A planar record at the given height (kept in the XY plane).
inline Entity atElevation(Entity e, double z) {
  if (z != 0) e.setOcs(Ocs{{0, 0, 1}, z});
  return e;
}

// Adds one entity with the current properties in its own transaction.
template <class T>
EntityPtr addOne(CommandContext& ctx, std::string_view label, T data, double z = 0) {
  return ctx.doc().transact(label, [&](UcsTransaction& tx) {
    EntityPtr added = tx.add(std::move(data));
    if (z == 0) return added;
    return tx.put(atElevation(*added, z));
  });
}

// The preview of one record drawn with the current properties.
template <class T>
Preview previewOf(T data) {
  Preview p;
  p.geometry.push_back(makeEntity(std::move(data)));
  return p;
}

}  // namespace tessaro::draw
