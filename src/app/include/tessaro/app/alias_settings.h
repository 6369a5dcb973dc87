// The aliases the engine uses, from the chosen profile and the user's own aliases.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/engine/command_registry.h"

namespace tessaro {

// The engine's aliases right after the built-in commands were registered, per profile.
struct AliasBaseSets {
  std::vector<AliasEntry> es;
  std::vector<AliasEntry> en;
};

// Call once after the built-in commands were registered with the Spanish profile: copies
// the engine's aliases as the Spanish set, switches the engine to the English profile and
// copies them again as the English set. The engine is left on the English profile.
AliasBaseSets captureAliasBaseSets(CommandRegistry& engine);

// Replaces every alias of the engine: the base set of `profile`, then the profile's table
// aliases of the commands registered now (commands added later by extensions), then the
// user's aliases (alias -> command name), which take over any alias of the same name.
void applyAliases(CommandRegistry& engine, const AliasBaseSets& base, std::string_view profile,
                  const std::map<std::string, std::string>& userAliases);

// The name a command is shown by (ribbon, help, tooltips): the Spanish label with the
// Spanish profile, the English name otherwise, followed by a short alias in parentheses
// when one is active ("COPIA (CO)"). A text that names no command is returned as it is.
std::string commandLabel(const CommandRegistry& engine, std::string_view typed,
                         std::string_view profile);

}  // namespace tessaro
