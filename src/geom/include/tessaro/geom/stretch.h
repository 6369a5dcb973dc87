#pragma once
// Stretching by a window: the defining points of an entity that lie inside the window
// (boundary inclusive) move by a displacement, the others stay.
//
//   LINE                 each end separately
//   POINT, XLINE         the point
//   CIRCLE, ELLIPSE      the whole entity when the centre is inside
//   INSERT, MTEXT, TABLE, TOLERANCE, TEXT, ATTDEF
//                        the whole entity when its insertion point is inside
//   HATCH                each loop vertex (the whole hatch, pattern included, when all are)
//   LEADER               each vertex
//   MLEADER              each leader vertex and the landing
//   DIMENSION            p1, p2, the text position and the centre separately; the
//                        dimension-line point when (linear, aligned) either end of the
//                        dimension line is inside, or (other kinds) the point itself is
//   ARC                  both ends inside: the whole arc; one end: the arc through the moved
//                        end and the fixed one with the same signed sagitta
//   LWPOLYLINE           each vertex, bulges kept
// Other kinds, and entities outside the XY plane (a tilted OCS), never change.

#include <optional>

#include "tessaro/core/entity.h"
#include "tessaro/core/types.h"

namespace tessaro::geom {

// The stretched record, or none when nothing of it lies in the window.
std::optional<Entity> stretchEntity(const Entity& e, const Bounds& window, Point2 d);

}  // namespace tessaro::geom
