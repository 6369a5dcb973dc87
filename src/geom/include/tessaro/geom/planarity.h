#pragma once
// Whether an entity lies in a plane parallel to world XY, its height, and moving it to
// another height.

#include "tessaro/core/entity.h"

namespace tessaro::geom {

bool isFlat(const Entity& e);
double entityHeight(const Entity& e);
// The record at height h; entities in a tilted plane are returned unchanged.
Entity withHeight(const Entity& e, double h);

}  // namespace tessaro::geom
