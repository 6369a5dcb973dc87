// The component entities that replace a compound entity when it is exploded, and that the
// file writer puts in anonymous blocks.
//
// Components carry no handle and default common properties: the caller gives them the
// exploded entity's (or, for dimensions, the style's) properties by their role. INSERT
// components are the exception: they are block entities with inherited properties and
// handles "{insert}:{i}".
#pragma once

#include <vector>

#include "tessaro/core/entity.h"

namespace tessaro::layout {

enum class ComponentRole {
  Part,           // any line work (curves, grid and frame lines, leader segments)
  DimensionLine,  // dimension lines and arcs
  ExtensionLine,
  Arrowhead,
  Text,
  BlockEntity,  // an INSERT's entity, properties already inherited
};

struct Component {
  Entity entity;
  ComponentRole role = ComponentRole::Part;
};

// Empty for entities that have no components (LINE, CIRCLE, POINT, TEXT, ...).
std::vector<Component> explodeComponents(const Entity& e);

}  // namespace tessaro::layout
