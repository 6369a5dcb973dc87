/*
 * Tells whether an insert lies inside known extents by placing its block's box instead of
 * measuring the insert itself. The check accepts only plain inserts, fetches the block's box from
 * the cache or builds it child by child, then compares the placed corners with the extents.
 * Building a box and judging a child call each other for nested inserts, with a depth count that
 * stops the recursion.
 */
#include "write/insert_boxes.h"

#include <algorithm>
#include <cmath>

#include "tessaro/core/tables.h"
#include "tessaro/geom/entity_bounds.h"
#include "tessaro/geom/layout/block_expand.h"
#include "tessaro/geom/matrix2d.h"
#include "tessaro/geom/ocs.h"

namespace tessaro::dxfwrite {

namespace {

// An entity that has no OCS counts as flat; one that has it must keep the world normal, since a
// tilted plane would not follow a 2D placement.
bool flat(const Entity& e) {
  return !e.ocs() || geom::isWorldNormal(e.ocs()->normal);
}

// An insert drawn as its block alone (no attributes, no clip) with a placement that keeps
// shapes: rotation, uniform scale and translation, no mirror.
bool plainInsert(const Entity& e, Matrix2D& placement) {
  const Insert* ins = e.as<Insert>();
  if (!ins || !ins->block || (ins->attribs && !ins->attribs->empty()) || ins->clip || !flat(e))
    return false;
  placement = layout::insertMatrix(e);
  return geom::isSimilarity(placement) && !geom::mirrors(placement);
}

}  // namespace

bool InsertBoxes::movesWithPlacement(const Entity& e, int depth) {
  if (!flat(e)) return false;
  switch (e.type()) {
    case EntityType::Line:
    case EntityType::Point:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::LwPolyline:
    case EntityType::Ellipse:
    case EntityType::Face3D:
    case EntityType::Polyline3D:
    case EntityType::Text:
    case EntityType::AttDef:
      return true;
    case EntityType::Insert: {
      Matrix2D placement;
      // The nested placement is only tested here. The nested insert's own bounds, already placed,
      // enter the parent's box in boxOf.
      return plainInsert(e, placement) && boxOf(*e.get<Insert>().block, depth + 1).usable;
    }
    // Wrapped texts, annotations, fills, curves flattened by tolerance...
    case EntityType::XLine:
    case EntityType::MText:
    case EntityType::Dimension:
    case EntityType::Leader:
    case EntityType::Hatch:
    case EntityType::Spline:
    case EntityType::MLeader:
    case EntityType::Table:
    case EntityType::Tolerance:
    case EntityType::Image:
    case EntityType::Viewport:
    case EntityType::Solid3D:
    case EntityType::Region:
    case EntityType::Mesh:
    case EntityType::SectionPlane:
    case EntityType::Raw:
    case EntityType::Attrib:
      break;
  }
  return false;
}

// The entry is stored only after the children are judged, so a block that contains itself recurses
// until the depth passes kMaxInsertDepth. That level is unusable, and the result passes back up
// through every level of the cycle.
const InsertBoxes::BlockBox& InsertBoxes::boxOf(const Block& block, int depth) {
  if (auto it = blocks_.find(&block); it != blocks_.end()) return it->second;
  BlockBox box;
  box.usable = depth <= layout::kMaxInsertDepth;
  for (const EntityPtr& child : block.entities) {
    if (!box.usable) break;
    if (!child) continue;
    box.usable = movesWithPlacement(*child, depth);
    if (box.usable) {
      const Bounds b = geom::entityBounds(*child);
      // An empty child adds nothing and does no harm, but one infinite or NaN coordinate makes the
      // whole block unusable.
      box.usable = b.empty() || (std::isfinite(b.minX) && std::isfinite(b.minY) &&
                                 std::isfinite(b.maxX) && std::isfinite(b.maxY));
      geom::extend(box.box, b);
    }
  }
  return blocks_[&block] = box;
}

bool InsertBoxes::inside(const Entity& insert, const Bounds& known) {
  Matrix2D m;
  if (known.empty() || !plainInsert(insert, m)) return false;
  const BlockBox& b = boxOf(*insert.get<Insert>().block, 1);
  if (!b.usable || b.box.empty()) return false;
  Bounds placed;
  // All four corners are needed because a rotation changes which ones are extreme: a box from 0, 0
  // to 2, 1 turned by 90 degrees spans -1, 0 to 0, 2.
  for (Point2 c : {Point2{b.box.minX, b.box.minY}, Point2{b.box.maxX, b.box.minY},
                   Point2{b.box.maxX, b.box.maxY}, Point2{b.box.minX, b.box.maxY}})
    geom::extend(placed, geom::apply(m, c));
  // A margin far above rounding: the entities placed one by one may land a few units of the
  // last place away from the placed corners.
  const double margin = 1e-9 * std::max({1.0, std::fabs(placed.minX), std::fabs(placed.maxX),
                                         std::fabs(placed.minY), std::fabs(placed.maxY),
                                         placed.maxX - placed.minX, placed.maxY - placed.minY});
  // The margin grows with the coordinates: for a placed box from 0, 0 to 5000, 100 it is 0.000005,
  // so known.maxX must be at least 5000.000005.
  return std::isfinite(margin) && placed.minX - margin >= known.minX &&
         placed.minY - margin >= known.minY && placed.maxX + margin <= known.maxX &&
         placed.maxY + margin <= known.maxY;
}

}  // namespace tessaro::dxfwrite
