// The draw commands (LINE, PLINE, CIRCLE, ARC, BOUNDARY...), and the defaults they keep
// between runs while the program runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessaro/engine/command_registry.h"

namespace tessaro {

std::vector<CommandDef> drawCommands();

struct DrawDefaults {
  int polygonSides = 4;
  double circleRadius = 10;
  double donutInner = 0.5;
  double donutOuter = 1;
  std::optional<double> cloudArc;  // none = automatic
  std::string cloudType = "Rectangular";
  std::string mlineJustification = "Superior";
  double mlineScale = 20;
};

// The remembered values of this program run.
DrawDefaults& drawDefaults();

}  // namespace tessaro
