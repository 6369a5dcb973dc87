// The view's spatial index: an R-tree of entity bounds keyed by handle, plus the entities
// without bounds (construction lines), which every query returns.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tessaro/core/drawing.h"

namespace tessaro::view2d {

class SpatialIndex {
 public:
  SpatialIndex();
  ~SpatialIndex();
  SpatialIndex(SpatialIndex&&) noexcept;
  SpatialIndex& operator=(SpatialIndex&&) noexcept;

  // Bulk load of every entity except RAW records.
  void rebuild(const Drawing& doc);
  void clear();
  // Replaces the entity's item (null removes it).
  void update(const Handle& h, const Entity* e);
  void remove(const Handle& h);
  // Stores an item with given bounds (empty bounds: an unbounded item).
  void insert(const Handle& h, const Bounds& b);

  // Handles whose bounds overlap the box, then the unbounded ones.
  std::vector<Handle> query(const Bounds& box) const;
  // Only the bounded ones (no construction lines).
  std::vector<Handle> queryBounded(const Bounds& box) const;
  // Handles whose bounds lie inside the box.
  std::vector<Handle> within(const Bounds& box) const;
  const std::unordered_set<Handle>& unbounded() const { return unbounded_; }
  // The stored bounds (empty when none).
  Bounds boundsOf(const Handle& h) const;
  std::size_t size() const;

  // Among the entities near the point that pass the filter, the nearest within the
  // tolerance (the later one on a tie); otherwise the topmost HATCH whose area contains it.
  std::optional<Handle> pick(const Drawing& doc, Point2 p, double tolerance,
                             const std::function<bool(const Entity&)>& filter = {}) const;

 private:
  struct Tree;
  std::unique_ptr<Tree> tree_;
  std::unordered_map<Handle, Bounds> bounds_;
  std::unordered_set<Handle> unbounded_;
};

}  // namespace tessaro::view2d
