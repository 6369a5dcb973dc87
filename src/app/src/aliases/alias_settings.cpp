/*
 * Works out which aliases a registry should have and how a command is shown to the user. A base
 * set per profile is captured once from a freshly registered engine; applying aliases then
 * rebuilds the registry from that base, the current profile and the user's own aliases, in that
 * order. Labels are read from the resulting registry, so they show shortcuts that really work.
 */
#include "tessaro/app/alias_settings.h"

#include <algorithm>

#include "tessaro/app/alias_profiles.h"

namespace tessaro {

namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "AÑO" has 4 bytes but counts
// as 3.
std::size_t characterCount(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

// Expects the engine to have the Spanish profile, and leaves it on the English one, so
// applyAliases should follow.
AliasBaseSets captureAliasBaseSets(CommandRegistry& engine) {
  AliasBaseSets base;
  base.es = engine.aliasEntries();
  switchAliasProfile(engine, "es", "en");
  base.en = engine.aliasEntries();
  return base;
}

void applyAliases(CommandRegistry& engine, const AliasBaseSets& base, std::string_view profile,
                  const std::map<std::string, std::string>& userAliases) {
  for (const auto& entry : engine.aliasEntries()) engine.unalias(entry.alias);
  for (const auto& entry : profile == "en" ? base.en : base.es)
    engine.alias(entry.alias, entry.command);
  for (const auto& [command, aliases] : ALIAS_PROFILES().profile(profile).entries()) {
    // Profiles may list commands this engine lacks; those get no alias.
    if (!engine.command(command)) continue;
    for (const auto& alias : aliases) engine.alias(alias, command);
  }
  for (const auto& [alias, command] : userAliases) engine.alias(alias, command);
}

// Gives "name (shortcut)", or the typed text when it resolves to nothing. LINEA is too long for a
// shortcut, so LINE shows L.
std::string commandLabel(const CommandRegistry& engine, std::string_view typed,
                         std::string_view profile) {
  const CommandDefPtr def = engine.resolve(typed);
  if (!def) return std::string(typed);
  const bool spanish = profile != "en";
  const std::string& name = spanish && !def->label.empty() ? def->label : def->name;
  auto shown = [&](const std::string& alias) {
    return alias != name && !alias.starts_with("-") && characterCount(alias) <= 3;
  };
  // An alias may have been reassigned since, so the profile's list alone is not enough.
  auto active = [&](const std::string& alias) { return engine.aliasTarget(alias) == def->name; };

  std::string shortcut;
  for (const auto& alias : ALIAS_PROFILES().profile(profile).aliasesOf(def->name)) {
    if (active(alias) && shown(alias)) {
      shortcut = alias;
      break;
    }
  }
  if (shortcut.empty()) {
    for (const auto& entry : engine.aliasEntries()) {
      if (entry.command == def->name && shown(entry.alias)) {
        shortcut = entry.alias;
        break;
      }
    }
  }
  return shortcut.empty() ? name : name + " (" + shortcut + ")";
}

}  // namespace tessaro
