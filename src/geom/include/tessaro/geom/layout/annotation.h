// One entry point for the line work and texts of the annotation kinds (DIMENSION, LEADER,
// MLEADER, TABLE, TOLERANCE), as the renderer, picking and bounds use them.
#pragma once

#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/geom/curves.h"
#include "tessaro/geom/layout/arrowhead.h"

namespace tessaro::layout {

struct AnnotationDisplay {
  std::vector<geom::Polyline> lines;     // dimension and leader lines, grid and frame lines;
                                         // dimension arcs flattened
  std::vector<geom::Polyline> extLines;  // dimension extension lines
  std::vector<ArrowShape> arrows;        // arrowheads by the entity's arrow kind
  std::vector<Entity> texts;             // TEXT and MTEXT records with synthetic handles
};

// Empty for entities that are not annotation kinds.
AnnotationDisplay annotationDisplay(const Entity& e);

// The arrowhead at the start of a LEADER (none when it has no arrow).
std::optional<Arrowhead> leaderArrow(const Leader& leader);

}  // namespace tessaro::layout
