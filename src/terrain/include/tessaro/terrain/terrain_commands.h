// The terrain commands: POINTSIMPORT (survey points from text files), TINCREATE (the terrain
// mesh, with breaklines), CONTOURS, EARTHWORK (cut and fill against a level, the balanced
// level or a design surface) and PROFILE (a longitudinal profile along an axis). Each makes
// its objects in one transaction labelled with its Spanish name, on the terrain layers.
#pragma once

#include <vector>

#include "tessaro/engine/command_registry.h"

namespace tessaro::terrain {

std::vector<CommandDef> terrainCommands();

}  // namespace tessaro::terrain
