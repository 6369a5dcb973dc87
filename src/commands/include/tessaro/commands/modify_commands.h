// The modify commands (ERASE, MOVE, COPY, ROTATE, SCALE, MIRROR, STRETCH, the arrays,
// EXPLODE, JOIN, PEDIT, REVERSE, OVERKILL, the draw-order, property and group tools), and
// the values they remember between runs while the program runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessaro/core/types.h"
#include "tessaro/engine/command_registry.h"
#include "tessaro/engine/keywords.h"

namespace tessaro {

std::vector<CommandDef> modifyCommands();

// The kinds of array (the options of -ARRAY, the `kind` of the ARRAY dialog).
enum class ArrayKind { Rectangular, Polar };
const KeywordTable<ArrayKind>& keywordTable(ArrayKind);

// The ARRAY dialog's settings.
struct ArraySettings {
  ArrayKind kind = ArrayKind::Rectangular;
  int rows = 3;
  int cols = 4;
  int count = 6;
  double fill = 360;  // degrees
  bool rotate = true;
  std::optional<Point2> center;
};

// The properties MATCHPROP copies.
struct MatchSwitches {
  bool layer = true;
  bool color = true;
  bool linetype = true;
  bool ltscale = true;
  bool lineweight = true;
  bool width = true;
};

struct ModifyDefaults {
  double rotateAngle = 0;  // radians
  ArraySettings array;
  int pathCount = 6;
  bool pathAlign = true;
  MatchSwitches match;
};

// The remembered values of this program run.
ModifyDefaults& modifyDefaults();

}  // namespace tessaro
