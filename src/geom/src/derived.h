#pragma once
// Geometry that entities do not store and that block expansion and annotation layout derive:
// text boxes, expanded inserts, annotation line work. The entity functions of this module
// reach it only through here.

#include <array>
#include <optional>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/geom/curves.h"

namespace tessaro::geom::derived {

using Quad = std::array<Point2, 4>;

// The four corners of the text box of TEXT, MTEXT, ATTDEF and ATTRIB records.
std::optional<Quad> textBox(const Entity& e);
// The entities an INSERT shows, in world coordinates.
std::vector<Entity> expandInsert(const Entity& e);

struct Annotation {
  std::vector<Polyline> lines;   // dimension, extension, leader, landing, grid and frame lines
  std::vector<Polyline> arrows;  // arrowhead outlines
  std::vector<Quad> boxes;       // text boxes
};
// DIMENSION, LEADER, MLEADER, TABLE and TOLERANCE.
Annotation annotation(const Entity& e);
// The pattern dashes of a hatch (none for solid fills).
std::vector<Polyline> hatchDashes(const Hatch& h);

// Whether p lies inside the quad (a rotated box).
bool insideQuad(const Quad& q, Point2 p);

}  // namespace tessaro::geom::derived
