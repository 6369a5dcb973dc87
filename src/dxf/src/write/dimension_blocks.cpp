// The anonymous *D blocks that hold the drawn parts of dimensions.
#include "write/plan.h"

namespace tessaro::dxfwrite {

std::vector<BlockItem> dimensionBlockItems(const Entity&) { return {}; }

}  // namespace tessaro::dxfwrite
