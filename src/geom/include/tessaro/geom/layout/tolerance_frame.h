// The feature control frames of a TOLERANCE: frame lines and box texts.
//
// Frames ("^J" separated) are stacked downwards, each a row of boxes ("%%v" separated) of
// height 2·h whose first row is centred on `p`. A box is as wide as its content plus h,
// at least 2·h. Symbol codes "{\Fgdt;x}" show as their Unicode signs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/geom/primitive.h"

namespace tessaro::layout {

struct ToleranceDisplay {
  std::vector<geom::SegPrim> lines;
  std::vector<Entity> texts;  // TEXT "{handle}:{n}", centred in their boxes
};
// `e` must be a TOLERANCE.
ToleranceDisplay toleranceDisplay(const Entity& e);

// A box's content with its symbol codes replaced by their signs.
std::string toleranceBoxText(std::string_view box);

}  // namespace tessaro::layout
