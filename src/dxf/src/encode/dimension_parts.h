// The drawn parts of dimensions: the contents of their anonymous *D blocks, and what release
// 12 output writes instead of a DIMENSION.
#pragma once

#include <optional>
#include <vector>

#include "tessaro/core/entity.h"

namespace tessaro::dxfenc {

// A filled triangle of an arrowhead (SOLID), which has no entity record of its own.
struct SolidTriangle {
  Point2 a, b, c;
  Color color;
  Name layer = "0";
};

// One object of a block definition or of a drawn entity: an entity record or an arrowhead.
struct BlockItem {
  EntityPtr entity;
  std::optional<SolidTriangle> solid;
};

// The parts in block form: layer "0", linetype ByBlock, lineweight -2, the style's colours.
std::vector<BlockItem> dimensionBlockItems(const Entity& dimension);
// The same parts on the dimension's layer and linetype, in the style's colours (ByBlock read
// as the dimension's colour), for release 12 output.
std::vector<BlockItem> dimensionDrawnParts(const Entity& dimension);

}  // namespace tessaro::dxfenc
