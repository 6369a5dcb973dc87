// Grip editing as a command, started by a click on a grip: the modes stretch, move,
// rotate, scale and mirror in turn (Enter passes to the next), with a base point (the
// grip's place unless changed) and a copy mode that repeats the operation on copies.
// Stretching moves the grip of every entity of the set that has one at the clicked place;
// the other modes transform the whole set. Each operation is one undo step.
#pragma once

#include <vector>

#include "tessaro/engine/command_registry.h"
#include "tessaro/pointer/grips.h"

namespace tessaro::pointer {

// The set is the grip's entity and, when that entity is selected, the whole selection.
CommandDefPtr gripEditCommand(Grip grip, std::vector<Handle> selection);

}  // namespace tessaro::pointer
