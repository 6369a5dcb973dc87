// The built-in commands: the command sets of the feature modules, registered together.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "tessaro/engine/command_registry.h"

namespace tessaro {

// A feature module's commands (draw, modify, text...), built when they are registered.
using CommandSet = std::function<std::vector<CommandDef>()>;

// Adds a set to the built-in commands; sets are registered in the order they were added.
void addStandardCommandSet(CommandSet set);
const std::vector<CommandSet>& standardCommandSets();

// Registers every built-in command with the aliases of `profile`; the commands named in
// ANNOTATION_COMMANDS get their `annotation` flag.
void registerStandardCommands(CommandRegistry& engine, std::string_view profile = "es");

}  // namespace tessaro
