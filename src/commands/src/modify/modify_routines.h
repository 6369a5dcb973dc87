// The routines of the modify commands, one per command.
#pragma once

#include "tessaro/base/task.h"
#include "tessaro/engine/command_context.h"

namespace tessaro::modify {

// These routines are coroutines, and a coroutine stores a reference parameter as a reference. The
// context passed in must therefore stay alive until the task has finished, not just until the call
// returns.
Task<void> erase(CommandContext& ctx);
Task<void> move(CommandContext& ctx);
Task<void> copy(CommandContext& ctx);
Task<void> rotate(CommandContext& ctx);
Task<void> scale(CommandContext& ctx);
Task<void> mirror(CommandContext& ctx);
Task<void> stretch(CommandContext& ctx);
Task<void> array(CommandContext& ctx);
Task<void> arrayTyped(CommandContext& ctx);
Task<void> arrayPath(CommandContext& ctx);
Task<void> explode(CommandContext& ctx);
Task<void> join(CommandContext& ctx);
Task<void> pedit(CommandContext& ctx);
Task<void> reverse(CommandContext& ctx);
Task<void> overkill(CommandContext& ctx);
Task<void> drawOrder(CommandContext& ctx);
Task<void> textToFront(CommandContext& ctx);
Task<void> hatchToBack(CommandContext& ctx);
Task<void> matchProp(CommandContext& ctx);
Task<void> selectSimilar(CommandContext& ctx);
Task<void> group(CommandContext& ctx);
Task<void> ungroup(CommandContext& ctx);
// A routine declared here becomes a command only once it is also entered, with its names, in the
// list that modifyCommands returns.
Task<void> pickStyle(CommandContext& ctx);

}  // namespace tessaro::modify
