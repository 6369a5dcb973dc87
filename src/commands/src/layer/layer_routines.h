// The routines of the layer tools, one per command.
#pragma once

#include "tessaro/base/task.h"
#include "tessaro/engine/command_context.h"

namespace tessaro::layertools {

Task<void> isolate(CommandContext& ctx);
Task<void> unisolate(CommandContext& ctx);
Task<void> off(CommandContext& ctx);
Task<void> on(CommandContext& ctx);
Task<void> freeze(CommandContext& ctx);
Task<void> thaw(CommandContext& ctx);
Task<void> makeCurrent(CommandContext& ctx);

}  // namespace tessaro::layertools
