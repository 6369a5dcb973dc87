/*
 * Answers box and pick queries by going through the drawing's entities one by one, with no index
 * to keep up to date. The box queries compare bounds only, so a caller that needs the real shape
 * must test further.
 */
#include "tessaro/pointer/candidates.h"

#include <limits>

#include "tessaro/geom/entity_bounds.h"
#include "tessaro/geom/hittest.h"
#include "tessaro/geom/layout/hatch_lines.h"

namespace tessaro::pointer {

namespace {

bool overlaps(const Bounds& a, const Bounds& b) {
  // Boxes that merely touch count as overlapping.
  return !(a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY);
}
bool inside(const Bounds& a, const Bounds& box) {
  return a.minX >= box.minX && a.maxX <= box.maxX && a.minY >= box.minY && a.maxY <= box.maxY;
}

}  // namespace

std::vector<Handle> DrawingCandidates::query(const Bounds& box) const {
  std::vector<Handle> out;
  doc_.forEachEntity([&](const EntityPtr& e) {
    const Bounds b = geom::entityBounds(*e);
    // An entity with empty bounds is reported whatever the box, since it cannot be ruled out here;
    // within() leaves it out.
    if (b.empty() || overlaps(b, box)) out.push_back(e->handle);
  });
  return out;
}

std::vector<Handle> DrawingCandidates::within(const Bounds& box) const {
  std::vector<Handle> out;
  doc_.forEachEntity([&](const EntityPtr& e) {
    const Bounds b = geom::entityBounds(*e);
    if (!b.empty() && inside(b, box)) out.push_back(e->handle);
  });
  return out;
}

std::optional<Handle> DrawingCandidates::pick(Point2 p, double tolerance,
                                              const EntityFilter& filter) const {
  std::optional<Handle> best;
  double bestD = std::numeric_limits<double>::infinity();
  std::optional<Handle> hatch;
  for (const EntityPtr& e : doc_.entitiesInDrawOrder()) {
    if (filter && !filter(*e)) continue;
    const double d = geom::pickDistance(*e, p);
    // Going in draw order with <= gives a tie to the entity drawn later, the one on top.
    if (d <= tolerance && d <= bestD) {
      best = e->handle;
      bestD = d;
    }
    // A hatch containing the point is a fallback, used only when nothing lies within the
    // tolerance. The last one drawn wins.
    if (const auto* hh = e->as<Hatch>(); hh && layout::pointInHatch(*hh, p)) hatch = e->handle;
  }
  return best ? best : hatch;
}

}  // namespace tessaro::pointer
