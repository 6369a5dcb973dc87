/*
 * Answers picking and window selection for one entity: the distance from a point, whether it lies
 * wholly in a window, and whether it touches one. Text boxes count as solid for the distance,
 * while the crossing test works on primitives after a cheaper bounds test has failed.
 */
#include "tessaro/geom/hittest.h"

#include "derived.h"
#include "tilted.h"
#include "tessaro/geom/bounds.h"
#include "tessaro/geom/closest.h"
#include "tessaro/geom/entity_bounds.h"
#include "tessaro/geom/entity_primitives.h"
#include "tessaro/geom/intersect.h"

namespace tessaro::geom {

namespace {

// The text boxes that count as filled for picking.
std::vector<derived::Quad> pickBoxes(const Entity& e) {
  std::vector<derived::Quad> boxes;
  const bool tilted = hasTiltedPlane(e);
  // Boxes of a tilted entity are laid out flat in its own plane, then mapped to the drawing by the
  // plane matrix below.
  const Entity flat = tilted ? inPlane(e) : e;
  if (isTextKind(e.type()) || e.type() == EntityType::Attrib) {
    if (auto box = derived::textBox(flat)) boxes.push_back(*box);
  } else if (e.type() == EntityType::Dimension) {
    for (const derived::Quad& q : derived::annotation(flat).boxes) boxes.push_back(q);
  }
  if (tilted) {
    const Matrix2D m = ocsPlaneMatrix(*e.ocs());
    for (auto& q : boxes)
      for (Point2& p : q) p = apply(m, p);
  }
  return boxes;
}

}  // namespace

double pickDistance(const Entity& e, Point2 p) {
  for (const derived::Quad& q : pickBoxes(e))
    if (derived::insideQuad(q, p)) return 0;
  return distanceTo(primitivesOf(e), p);
}

bool insideWindow(const Entity& e, const Bounds& window) {
  return containsBounds(window, entityBounds(e));
}

bool crossesWindow(const Entity& e, const Bounds& window) {
  if (insideWindow(e, window)) return true;
  const Point2 c[4] = {{window.minX, window.minY},
                       {window.maxX, window.minY},
                       {window.maxX, window.maxY},
                       {window.minX, window.maxY}};
  const Primitives prims = primitivesOf(e);
  std::vector<Point2> hits;
  for (const Primitive& prim : prims) {
    // Catches a primitive wholly inside the window, which crosses no edge. A circle that surrounds
    // the window without touching it gives false.
    if (containsPoint(window, firstPoint(prim))) return true;
    for (int i = 0; i < 4; ++i) {
      hits.clear();
      appendIntersections(hits, prim, SegPrim{c[i], c[(i + 1) % 4]});
      if (!hits.empty()) return true;
    }
  }
  return false;
}

}  // namespace tessaro::geom
