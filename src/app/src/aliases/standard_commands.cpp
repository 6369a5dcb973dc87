/*
 * Keeps the list of command sets and registers them all with an engine. The list starts with the
 * built-in sets and grows through additions, which affect only later registrations.
 */
#include "tessaro/app/standard_commands.h"

#include "tessaro/app/alias_profiles.h"
#include "tessaro/commands/draw_commands.h"
#include "tessaro/commands/layer_tools.h"
#include "tessaro/commands/modify_commands.h"
#include "tessaro/commands/undo_commands.h"
#include "tessaro/geodata/geodata_commands.h"
#include "tessaro/terrain/terrain_commands.h"

namespace tessaro {

namespace {

// The feature modules' command sets, in registration order. A module with commands adds
// its set here, e.g. `drawCommands`.
std::vector<CommandSet> builtInSets() {
  return {drawCommands,           modifyCommands, layerToolCommands, undoCommands,
          terrain::terrainCommands, [] { return geodata::geodataCommands(); }};
}

// Built on first use, so a set can be added at any time, and it then follows the built-in ones.
std::vector<CommandSet>& sets() {
  static std::vector<CommandSet> all = builtInSets();
  return all;
}

}  // namespace

void addStandardCommandSet(CommandSet set) {
  sets().push_back(std::move(set));
}

const std::vector<CommandSet>& standardCommandSets() {
  return sets();
}

// Each set is called anew and yields its own definitions. The annotation flag must be set before
// registering, because the engine is given the definition at that point; a flag that is already
// set is kept.
void registerStandardCommands(CommandRegistry& engine, std::string_view profile) {
  for (const auto& set : sets()) {
    std::vector<CommandDef> commands = set();
    for (auto& def : commands)
      if (isAnnotationCommand(def.name)) def.annotation = true;
    registerCommands(engine, commands, profile);
  }
}

}  // namespace tessaro
