// Snap points, grips and grip moves of the annotation kinds: DIMENSION, MLEADER and TABLE.
// Their points are laid out in the record's own frame (hdir) and returned in world
// coordinates, as the drawn geometry shows them.
#pragma once

#include <optional>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/pointer/grips.h"
#include "tessaro/pointer/snap.h"

namespace tessaro::pointer::detail {

// The snap points of an annotation record for one of the point modes; none for other types.
std::optional<std::vector<Point2>> annotationSnapPoints(const Entity& e, SnapKind kind);

// The grips of an annotation record; none for other types.
std::optional<std::vector<Grip>> annotationGrips(const Entity& e);

// The record with the grip moved; none for other types.
std::optional<Entity> moveAnnotationGrip(const Entity& e, int index, Point2 p);

}  // namespace tessaro::pointer::detail
