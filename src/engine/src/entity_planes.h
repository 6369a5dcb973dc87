// The geometry the engine needs from entity records: conversions between world and UCS
// coordinates, and whether an entity lies flat in the XY plane of a UCS.
#pragma once

#include "tessaro/core/entity.h"
#include "tessaro/core/types.h"

namespace tessaro::engine_detail {

bool isWorld(const Ucs& u);
Point3 toUcsPoint(const Ucs& u, Point3 world);
Point3 toWorldPoint(const Ucs& u, Point3 local);
Point3 toUcsVector(const Ucs& u, Point3 world);
Point3 toWorldVector(const Ucs& u, Point3 local);
// The height of the UCS XY plane above the world point (x, y); 0 when the plane is vertical.
double planeHeightAt(const Ucs& u, Point2 world);

// Records seen in UCS coordinates, and back.
EntityPtr toUcsRecord(const EntityPtr& e, const Ucs& u);
EntityPtr toWorldRecord(const EntityPtr& e, const Ucs& u);
Entity toWorldRecord(const Entity& e, const Ucs& u);

// Lies in a plane parallel to the XY plane of `u`.
bool liesFlatIn(const Entity& e, const Ucs& u);
// Its height above the XY plane of `u` (UCS z).
double heightIn(const Entity& e, const Ucs& u);
// The record moved to height `h` above the XY plane of `u`.
EntityPtr atHeightIn(const EntityPtr& e, const Ucs& u, double h);

}  // namespace tessaro::engine_detail
