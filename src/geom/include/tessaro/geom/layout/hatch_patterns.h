// The built-in hatch pattern table and the line families a pattern gives at a scale and
// angle.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/core/entity.h"

namespace tessaro::layout {

// One line family as defined: angle in degrees, base point, offset (along, across) and
// dashes (positive dash, negative gap, 0 dot; empty = continuous).
struct PatternDef {
  double angle = 0;
  Point2 base;
  Point2 offset;
  std::vector<double> dashes;
};

struct HatchPattern {
  std::string name;
  std::string description;       // Spanish; shown through translate()
  std::vector<PatternDef> defs;  // none = solid fill
  bool solid() const { return defs.empty(); }
};

const std::vector<HatchPattern>& builtinPatterns();

// Case-insensitive lookup by name.
const HatchPattern* findPattern(std::string_view name);

// The families after scale k and hatch angle α (radians), as stored in a HATCH's `lines`.
std::vector<HatchLine> patternFamilies(const HatchPattern& pattern, double scale, double angle);

}  // namespace tessaro::layout
