// The registry of commands and their aliases.
//
// Commands are stored under their upper-case English name; aliases are upper-case words
// that point to a command name. resolve() turns what the user typed into a command:
// "line", "_LINE", ".L" and "LINEA" (with the Spanish aliases) all reach LINE.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/base/task.h"

namespace tessaro {

class CommandContext;

struct CommandDef {
  std::string name;   // upper-case English name, the registry key
  std::string label;  // Spanish display name (history, undo list)
  std::function<Task<void>(CommandContext&)> run;
  bool planeXY = false;     // works in the XY plane of the current UCS
  bool annotation = false;  // the drawing's annotation mode is on while it runs
  bool silent = false;      // neither logged nor announced to command listeners
};

using CommandDefPtr = std::shared_ptr<const CommandDef>;

struct AliasEntry {
  std::string alias;
  std::string command;
  bool operator==(const AliasEntry&) const = default;
};

class CommandRegistry {
 public:
  // Stores `def` under its upper-cased name (replacing a command of that name) and points
  // each alias to it; an alias that pointed elsewhere now points here.
  void registerCommand(CommandDef def, const std::vector<std::string>& aliases = {});
  // Removes the command and every alias that points to it.
  void unregisterCommand(std::string_view name);
  void alias(std::string_view alias, std::string_view name);
  void unalias(std::string_view alias);

  // The command an alias points to (upper-case), if the alias exists.
  std::optional<std::string> aliasTarget(std::string_view alias) const;
  std::vector<AliasEntry> aliasEntries() const;        // sorted by alias
  std::vector<CommandDefPtr> commandList() const;      // sorted by name
  std::vector<std::string> commandNames() const;       // names and aliases, sorted
  CommandDefPtr command(std::string_view name) const;  // by exact name, case-insensitive
  // Trims, upper-cases and strips leading "_" and "." characters, then looks the text up
  // as a command name and then as an alias. Null when nothing matches.
  CommandDefPtr resolve(std::string_view text) const;

 private:
  std::map<std::string, CommandDefPtr> commands_;
  std::map<std::string, std::string> aliases_;
};

}  // namespace tessaro
