// Associativity upkeep: keeps associated dimensions attached to the geometry they measure.
//
// Install it once per Drawing; every transact and amend then runs it on its changes and
// records the corrections in the same transaction:
//
//   installAssociativityUpkeep(doc);
#pragma once

#include <optional>
#include <set>
#include <vector>

#include "tessaro/core/drawing.h"
#include "tessaro/core/entity.h"

namespace tessaro {

void installAssociativityUpkeep(Drawing& doc);

// The upkeep step itself (what the installed hook runs).
void associativityUpkeep(Transaction& tx, const std::vector<Change>& changes);

// The references of one dimension: curve kinds bind the measured circle or arc through
// `p2`, point kinds bind each bindable point to a snap point (or an intersection) of the
// candidates; `preferred` entities are tried first. Absent when nothing binds.
std::optional<DimAssoc> computeDimReferences(const Drawing& doc, const Entity& dim,
                                             const std::set<Handle>& preferred,
                                             const std::vector<EntityPtr>& candidates);

// The current point of a reference, or nothing when it no longer resolves. `near` picks the
// intersection nearest to it.
std::optional<Point2> resolveSnapRef(const Drawing& doc, const SnapRef& ref, Point2 near);

// The dimension moved to follow new positions of its bound points (p1, p2, center; absent =
// unchanged), or of its curve for the curve kinds. Nothing when nothing moves.
struct BoundPoints {
  std::optional<Point2> p1, p2, center;
};
std::optional<Entity> followDimReferences(const Drawing& doc, const Entity& dim,
                                          const BoundPoints& moved);

}  // namespace tessaro
