// Replacing an edited entity by the pieces it becomes (EXPLODE, JOIN, TRIM, BREAK, ...).
//
// The first piece is written back under the source's handle, the further pieces are added
// as new entities; every piece takes the source's five display properties (layer, colour,
// linetype, linetype scale, lineweight), its space and, when the source lies flat in the
// UCS, its height. The new entities stand right after the source in the draw order. An
// empty list removes the source. Pieces are given in UCS coordinates, in the plane of the
// source.
//
//   PieceWriter pieces(ctx, tx);
//   pieces.replace(*source, {first, second});
//   pieces.finish();  // the new pieces take their places in the draw order
#pragma once

#include <utility>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/engine/ucs_drawing.h"

namespace tessaro {

// `piece` with the display properties and the space of `source`.
Entity withDisplayProps(Entity piece, const Entity& source);

class PieceWriter {
 public:
  PieceWriter(CommandContext& ctx, UcsTransaction& tx) : ctx_(ctx), tx_(tx) {}

  // Replaces `source` (a UCS record) by `pieces`; returns the stored pieces (UCS records).
  std::vector<EntityPtr> replace(const Entity& source, std::vector<Entity> pieces);
  // Entities already added that take `source`'s place in the draw order, in their order
  // (the source itself is removed, or stays below them).
  void placeAt(const Handle& source, std::vector<Handle> added);
  // Gives every placed entity its draw key: the keys between the source's and the next
  // one, or, when that gap is too narrow, every entity renumbered 0, 1, 2, ... in draw order.
  void finish();

 private:
  CommandContext& ctx_;
  UcsTransaction& tx_;
  std::vector<std::pair<Handle, std::vector<Handle>>> placed_;
};

}  // namespace tessaro
