/*
 * Keeps entity boxes in an R-tree for window queries and for picking under the cursor. An indexed
 * entity is either in the tree and bounds_ together, or in unbounded_ alone when it has no bounds,
 * and edits must keep the three in step. A full load goes through rebuild, single changes through
 * update. Picking narrows the candidates by box first and then measures each against the entity
 * itself.
 */
#include "tessaro/view2d/spatial_index.h"

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <limits>

#include "tessaro/geom/entity_bounds.h"
#include "tessaro/geom/hittest.h"
#include "tessaro/geom/layout/hatch_lines.h"

namespace tessaro::view2d {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using BPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using BBox = bg::model::box<BPoint>;
using Item = std::pair<BBox, Handle>;

// Keeps the Boost types inside this source. The unique_ptr needs the complete type to delete it,
// which is why the destructor and the moves are defaulted below this definition.
struct SpatialIndex::Tree {
  bgi::rtree<Item, bgi::quadratic<9>> rtree;
};

namespace {
BBox boxOf(const Bounds& b) {
  return BBox(BPoint(b.minX, b.minY), BPoint(b.maxX, b.maxY));
}
// Raw entities get no entry, so queries and picks never return them.
bool indexed(const Entity& e) {
  return !e.is<Raw>();
}
}  // namespace

SpatialIndex::SpatialIndex() : tree_(std::make_unique<Tree>()) {}
SpatialIndex::~SpatialIndex() = default;
SpatialIndex::SpatialIndex(SpatialIndex&&) noexcept = default;
SpatialIndex& SpatialIndex::operator=(SpatialIndex&&) noexcept = default;

void SpatialIndex::clear() {
  tree_->rtree.clear();
  bounds_.clear();
  unbounded_.clear();
}

void SpatialIndex::rebuild(const Drawing& doc) {
  clear();
  std::vector<Item> items;
  items.reserve(doc.entityCount());
  doc.forEachEntity([&](const EntityPtr& e) {
    if (!indexed(*e)) return;
    const Bounds b = geom::entityBounds(*e);
    if (b.empty()) {
      unbounded_.insert(e->handle);
      return;
    }
    bounds_.emplace(e->handle, b);
    items.emplace_back(boxOf(b), e->handle);
  });
  // Building from the whole range lets Boost pack the tree, which is faster than inserting one by
  // one.
  tree_->rtree = bgi::rtree<Item, bgi::quadratic<9>>(items.begin(), items.end());
}

void SpatialIndex::remove(const Handle& h) {
  if (auto it = bounds_.find(h); it != bounds_.end()) {
    // The tree removes by equal value, so the box must come from the stored bounds; the entity may
    // have changed since it was inserted.
    tree_->rtree.remove(Item(boxOf(it->second), h));
    bounds_.erase(it);
  }
  unbounded_.erase(h);
}

// A null entity only removes the old entry.
void SpatialIndex::update(const Handle& h, const Entity* e) {
  remove(h);
  if (!e || !indexed(*e)) return;
  insert(h, geom::entityBounds(*e));
}

// Expects no entry for the handle: emplace would keep the old bounds while the tree gained a
// second item.
void SpatialIndex::insert(const Handle& h, const Bounds& b) {
  if (b.empty()) {
    unbounded_.insert(h);
    return;
  }
  bounds_.emplace(h, b);
  tree_->rtree.insert(Item(boxOf(b), h));
}

std::vector<Handle> SpatialIndex::queryBounded(const Bounds& box) const {
  std::vector<Handle> out;
  if (box.empty()) return out;
  for (auto it = tree_->rtree.qbegin(bgi::intersects(boxOf(box))); it != tree_->rtree.qend(); ++it)
    out.push_back(it->second);
  return out;
}

// Entities without bounds could be anywhere, so they are added to each result, even for an empty
// box.
std::vector<Handle> SpatialIndex::query(const Bounds& box) const {
  std::vector<Handle> out = queryBounded(box);
  out.insert(out.end(), unbounded_.begin(), unbounded_.end());
  return out;
}

// Returns only entities whose box lies fully inside, borders included. Those without bounds can't
// be shown to fit and are left out.
std::vector<Handle> SpatialIndex::within(const Bounds& box) const {
  std::vector<Handle> out;
  if (box.empty()) return out;
  for (auto it = tree_->rtree.qbegin(bgi::covered_by(boxOf(box))); it != tree_->rtree.qend(); ++it)
    out.push_back(it->second);
  return out;
}

// A handle that isn't indexed and one without bounds both give a default Bounds.
Bounds SpatialIndex::boundsOf(const Handle& h) const {
  auto it = bounds_.find(h);
  return it == bounds_.end() ? Bounds{} : it->second;
}

std::size_t SpatialIndex::size() const {
  return bounds_.size() + unbounded_.size();
}

std::optional<Handle> SpatialIndex::pick(const Drawing& doc, Point2 p, double tolerance,
                                         const std::function<bool(const Entity&)>& filter) const {
  const Bounds box{p.x - tolerance, p.y - tolerance, p.x + tolerance, p.y + tolerance};
  // Candidates in draw order, so that the later one wins a tie.
  const std::vector<Handle> candidates = doc.sortByDrawOrder(query(box));
  std::optional<Handle> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  std::optional<Handle> hatch;
  double hatchKey = -std::numeric_limits<double>::infinity();
  for (const Handle& h : candidates) {
    const EntityPtr e = doc.entity(h);
    if (!e || (filter && !filter(*e))) continue;
    const double d = geom::pickDistance(*e, p);
    if (d <= bestDistance) {
      bestDistance = d;
      best = h;
    }
    if (const auto* hh = e->as<Hatch>(); hh && layout::pointInHatch(*hh, p)) {
      const double key = doc.drawKey(h);
      // Among overlapping hatches the one with the highest draw key is kept, and on equal keys the
      // later candidate.
      if (!hatch || key >= hatchKey) {
        hatch = h;
        hatchKey = key;
      }
    }
  }
  if (best && bestDistance <= tolerance) return best;
  return hatch;
}

}  // namespace tessaro::view2d
