#pragma once
// Entities in a plane that is not parallel to world XY are drawn, picked and bounded through
// their own 2D geometry mapped by the plane's projection on XY.

#include "tessaro/core/entity.h"
#include "tessaro/geom/matrix2d.h"
#include "tessaro/geom/ocs.h"

namespace tessaro::geom {

inline bool hasTiltedPlane(const Entity& e) {
  const auto& o = e.ocs();
  return o && !isWorldNormal(o->normal) && e.type() != EntityType::Insert;
}
// The record with its plane dropped: its 2D fields read in the plane's own frame.
inline Entity inPlane(const Entity& e) {
  Entity out = e;
  out.setOcs(std::nullopt);
  return out;
}

}  // namespace tessaro::geom
