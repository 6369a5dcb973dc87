/*
 * Swaps an entity for the pieces a command made of it, and gives the extra pieces a place in the
 * draw order just above their source. replace() writes the pieces at once and notes the handles of
 * the new ones in placed_; finish() later turns those notes into draw keys. It fits them into the
 * gaps between existing keys or, if a gap is too narrow, renumbers the whole drawing. Call
 * finish() after the replacements it must cover, because it reads placed_ and then empties it.
 */
#include "tessaro/commands/pieces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "tessaro/core/drawing.h"
#include "tessaro/geom/planarity.h"

namespace tessaro {

Entity withDisplayProps(Entity piece, const Entity& source) {
  piece.layer = source.layer;
  piece.color = source.color;
  piece.linetype = source.linetype;
  piece.ltscale = source.ltscale;
  piece.lineweight = source.lineweight;
  piece.setLayout(source.layout());
  return piece;
}

std::vector<EntityPtr> PieceWriter::replace(const Entity& source, std::vector<Entity> pieces) {
  std::vector<EntityPtr> out;
  if (pieces.empty()) {
    tx_.remove(source.handle);
    return out;
  }
  const bool flat = geom::isFlat(source);
  const double height = flat ? geom::entityHeight(source) : 0;
  // New pieces of a command that works in the XY plane are put at the work height.
  ctx_.heightFrom(source.handle);
  std::vector<Handle> added;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    Entity piece = withDisplayProps(std::move(pieces[i]), source);
    // Height is carried over only between flat records: a piece or a source that is not flat
    // leaves the piece's geometry as given.
    if (flat && geom::isFlat(piece)) piece = geom::withHeight(piece, height);
    // The first piece takes over the source's handle, so finish() can still look up a draw key
    // under it. Three pieces mean one put and two adds.
    if (i == 0) {
      piece.handle = source.handle;
      out.push_back(tx_.put(std::move(piece)));
    } else {
      out.push_back(tx_.add(std::move(piece)));
      added.push_back(out.back()->handle);
    }
  }
  if (!added.empty()) placeAt(source.handle, std::move(added));
  return out;
}

void PieceWriter::placeAt(const Handle& source, std::vector<Handle> added) {
  if (!added.empty()) placed_.emplace_back(source, std::move(added));
}

void PieceWriter::finish() {
  if (placed_.empty()) return;
  Drawing& doc = tx_.doc();
  Transaction& tx = tx_.world();
  // The new pieces are kept out of the neighbours' keys, or a gap could be measured against the
  // very entities about to be moved.
  std::unordered_set<Handle> moving;
  for (const auto& [source, added] : placed_) moving.insert(added.begin(), added.end());
  // The keys of everything else, in draw order.
  std::vector<std::pair<double, Handle>> others;
  for (const EntityPtr& e : doc.entitiesInDrawOrder())
    if (!moving.count(e->handle)) others.emplace_back(doc.drawKey(e->handle), e->handle);
  std::vector<double> keys;
  keys.reserve(others.size());
  for (const auto& o : others) keys.push_back(o.first);
  std::sort(keys.begin(), keys.end());

  struct Slot {
    double lower, step;
  };
  std::vector<Slot> slots;
  bool roomy = true;
  for (const auto& [source, added] : placed_) {
    const double lower = doc.drawKey(source);
    const double n = static_cast<double>(added.size());
    auto above = std::upper_bound(keys.begin(), keys.end(), lower);
    // With nothing above, the step becomes 1. Otherwise the gap is shared out: source key 4, next
    // key 5 and three pieces give a step of 0.25 and keys 4.25, 4.5 and 4.75.
    const double upper = above == keys.end() ? lower + n + 1 : *above;
    const double step = (upper - lower) / (n + 1);
    // The least step grows with the size of the keys, since doubles get coarser: near 1000000 it
    // is about 0.1. The negated comparison also turns down a NaN step.
    if (!std::isfinite(lower) ||
        !(step >= 1e-7 * std::max({1.0, std::fabs(lower), std::fabs(upper)}))) {
      roomy = false;
      break;
    }
    slots.push_back({lower, step});
  }
  if (roomy) {
    for (std::size_t i = 0; i < placed_.size(); ++i)
      for (std::size_t k = 0; k < placed_[i].second.size(); ++k)
        tx.setDrawKey(placed_[i].second[k],
                      slots[i].lower + slots[i].step * static_cast<double>(k + 1));
    placed_.clear();
    return;
  }
  // No room: every entity renumbered in draw order, the placed ones right after their source
  // (a source without a key: at the end).
  struct Item {
    double key;
    std::size_t group;  // 0 for the others, 1 + the placement's index for placed entities
    std::size_t order;
    Handle handle;
  };
  std::vector<Item> items;
  items.reserve(others.size() + moving.size());
  for (std::size_t i = 0; i < others.size(); ++i)
    items.push_back({others[i].first, 0, i, others[i].second});
  for (std::size_t g = 0; g < placed_.size(); ++g) {
    double key = doc.drawKey(placed_[g].first);
    if (!std::isfinite(key)) key = std::numeric_limits<double>::max();
    for (std::size_t k = 0; k < placed_[g].second.size(); ++k)
      items.push_back({key, g + 1, k, placed_[g].second[k]});
  }
  // Pieces carry their source's key, so on a tie group 0 puts the source before them. Keys 1 and 2
  // with two pieces from the first become source 0, pieces 1 and 2, other entity 3.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.group != b.group) return a.group < b.group;
    return a.order < b.order;
  });
  for (std::size_t k = 0; k < items.size(); ++k)
    tx.setDrawKey(items[k].handle, static_cast<double>(k));
  placed_.clear();
}

}  // namespace tessaro
