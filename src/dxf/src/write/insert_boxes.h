// Inserts whose box is sure to lie inside known extents, told without expanding their block.
#pragma once

#include <unordered_map>

#include "tessaro/core/entity.h"
#include "tessaro/geom/bounds.h"

namespace tessaro::dxfwrite {

// The contents of a block made only of lines, points, circles, arcs, polylines, ellipses,
// 3D faces and polylines, texts and attribute definitions (and inserts of such blocks) lie in
// the block's box, and under a placement that only rotates, scales uniformly and moves them
// their boxes move with them: the insert's box lies in the placed corners of the block's box.
// Each block's box is computed once per object; use one object per thread.
class InsertBoxes {
 public:
  // Whether the box of `insert` certainly lies inside `known` (false when it cannot be told
  // this way: the box must then be computed).
  bool inside(const Entity& insert, const Bounds& known);

 private:
  struct BlockBox {
    bool usable = false;  // made only of the entities above
    Bounds box;
  };
  const BlockBox& boxOf(const Block& block, int depth);
  bool movesWithPlacement(const Entity& e, int depth);

  std::unordered_map<const Block*, BlockBox> blocks_;
};

}  // namespace tessaro::dxfwrite
