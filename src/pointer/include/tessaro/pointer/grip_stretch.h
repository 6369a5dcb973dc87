// The stretch of one grip as a command: asks for the new point with the moved entities as
// preview and records the change as one undo step. The entities of the selection that have
// a grip at the same place move with it.
#pragma once

#include <vector>

#include "tessaro/engine/command_registry.h"
#include "tessaro/pointer/grips.h"

namespace tessaro::pointer {

CommandDefPtr gripStretchCommand(Grip grip, std::vector<Handle> selection);

}  // namespace tessaro::pointer
