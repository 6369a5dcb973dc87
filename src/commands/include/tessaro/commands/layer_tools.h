// The layer tools that work through objects: LAYISO, LAYUNISO, LAYOFF, LAYON, LAYFRZ,
// LAYTHW, LAYMCUR.
#pragma once

#include <vector>

#include "tessaro/engine/command_registry.h"

namespace tessaro {

std::vector<CommandDef> layerToolCommands();

}  // namespace tessaro
