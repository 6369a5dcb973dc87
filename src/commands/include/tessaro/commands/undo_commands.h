// U and REDO: one step back or forward in the drawing's undo history.
#pragma once

#include <vector>

#include "tessaro/engine/command_registry.h"

namespace tessaro {

std::vector<CommandDef> undoCommands();

}  // namespace tessaro
