// The draw commands (LINE, PLINE, CIRCLE, ARC, BOUNDARY...), and the defaults they keep
// between runs while the program runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessaro/engine/command_registry.h"
#include "tessaro/engine/keywords.h"

namespace tessaro {

std::vector<CommandDef> drawCommands();

// The justifications MLINE offers; the last one chosen is remembered.
enum class MlineJustification { Top, Zero, Bottom };
const KeywordTable<MlineJustification>& keywordTable(MlineJustification);

// The options of REVCLOUD; the last cloud type chosen (Rectangular or Polygonal) is
// remembered.
enum class RevcloudOption { ArcLength, Object, Rectangular, Polygonal };
const KeywordTable<RevcloudOption>& keywordTable(RevcloudOption);

struct DrawDefaults {
  int polygonSides = 4;
  double circleRadius = 10;
  double donutInner = 0.5;
  double donutOuter = 1;
  std::optional<double> cloudArc;  // none = automatic
  RevcloudOption cloudType = RevcloudOption::Rectangular;
  MlineJustification mlineJustification = MlineJustification::Top;
  double mlineScale = 20;
};

// The remembered values of this program run.
DrawDefaults& drawDefaults();

}  // namespace tessaro
