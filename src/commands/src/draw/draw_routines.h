// The routines of the draw commands, one per command.
#pragma once

#include "tessaro/base/task.h"
#include "tessaro/engine/command_context.h"

namespace tessaro::draw {

// A routine written as a coroutine keeps only the reference to `ctx`, so the context must outlive
// the returned task.
Task<void> line(CommandContext& ctx);
Task<void> xline(CommandContext& ctx);
Task<void> ray(CommandContext& ctx);
Task<void> pline(CommandContext& ctx);
Task<void> rectang(CommandContext& ctx);
Task<void> polygon(CommandContext& ctx);
Task<void> circle(CommandContext& ctx);
Task<void> arc(CommandContext& ctx);
Task<void> point(CommandContext& ctx);
Task<void> ellipse(CommandContext& ctx);
Task<void> spline(CommandContext& ctx);
Task<void> donut(CommandContext& ctx);
Task<void> revcloud(CommandContext& ctx);
// Shares its curve pick, block question and marker placing with measure; a change to those helpers
// touches both commands.
Task<void> divide(CommandContext& ctx);
Task<void> measure(CommandContext& ctx);
Task<void> boundary(CommandContext& ctx);
Task<void> wipeout(CommandContext& ctx);
Task<void> mline(CommandContext& ctx);

}  // namespace tessaro::draw
