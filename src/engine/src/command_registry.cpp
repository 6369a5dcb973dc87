/*
 * Stores command definitions by name, and aliases that point to those names. Names pass through
 * the same trimming and upperName() when stored and when looked up, so both sides agree.
 * Definitions are handed out as shared pointers to const, so replacing or removing one leaves it
 * intact for whoever still holds it.
 */
#include "tessaro/engine/command_registry.h"

#include <algorithm>
#include <set>

#include "tessaro/core/text_case.h"
#include "text.h"

namespace tessaro {

using engine_detail::trim;

void CommandRegistry::registerCommand(CommandDef def, const std::vector<std::string>& aliases) {
  def.name = upperName(trim(def.name));
  // Copied because the definition, name included, is moved away on the next line.
  const std::string name = def.name;
  commands_[name] = std::make_shared<const CommandDef>(std::move(def));
  for (const auto& a : aliases) alias(a, name);
}

void CommandRegistry::unregisterCommand(std::string_view name) {
  const std::string key = upperName(trim(name));
  commands_.erase(key);
  // Aliases go with their command, or they would linger in the name list and point at nothing.
  std::erase_if(aliases_, [&](const auto& entry) { return entry.second == key; });
}

void CommandRegistry::alias(std::string_view alias, std::string_view name) {
  auto key = upperName(trim(alias));
  if (key.empty()) return;
  // The target is not checked, so an alias may be made before its command; resolve() finds nothing
  // until that command exists.
  aliases_[std::move(key)] = upperName(trim(name));
}

void CommandRegistry::unalias(std::string_view alias) {
  aliases_.erase(upperName(trim(alias)));
}

std::optional<std::string> CommandRegistry::aliasTarget(std::string_view alias) const {
  auto it = aliases_.find(upperName(trim(alias)));
  if (it == aliases_.end()) return std::nullopt;
  return it->second;
}

std::vector<AliasEntry> CommandRegistry::aliasEntries() const {
  std::vector<AliasEntry> out;
  out.reserve(aliases_.size());
  for (const auto& [a, c] : aliases_) out.push_back({a, c});
  return out;
}

std::vector<CommandDefPtr> CommandRegistry::commandList() const {
  std::vector<CommandDefPtr> out;
  out.reserve(commands_.size());
  for (const auto& [name, def] : commands_) out.push_back(def);
  return out;
}

std::vector<std::string> CommandRegistry::commandNames() const {
  // A set merges a name that is both command and alias into one entry and returns the names
  // sorted.
  std::set<std::string> names;
  for (const auto& [name, def] : commands_) names.insert(name);
  for (const auto& [a, c] : aliases_) names.insert(a);
  return {names.begin(), names.end()};
}

CommandDefPtr CommandRegistry::command(std::string_view name) const {
  auto it = commands_.find(upperName(trim(name)));
  return it == commands_.end() ? nullptr : it->second;
}

CommandDefPtr CommandRegistry::resolve(std::string_view text) const {
  // Leading underscores and dots are dropped in any mix, so "_.LINE" is looked up as LINE.
  std::string_view s = trim(text);
  while (!s.empty() && (s.front() == '_' || s.front() == '.')) s.remove_prefix(1);
  if (s.empty()) return nullptr;
  const std::string key = upperName(s);
  if (auto it = commands_.find(key); it != commands_.end()) return it->second;
  // Reached only if no command has this name, so commands win over aliases. The target is sought
  // among commands alone: an alias of an alias does not resolve.
  if (auto it = aliases_.find(key); it != aliases_.end()) {
    if (auto c = commands_.find(it->second); c != commands_.end()) return c->second;
  }
  return nullptr;
}

}  // namespace tessaro
