// The two command-alias profiles: Spanish (command names typed in Spanish, LINEA,
// CIRCULO...) and English (the short English aliases, L, C...), and the registration of
// commands with them.
#pragma once

#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaro/engine/command_registry.h"

namespace tessaro {

// One profile: command name -> aliases, in the order of the table (the order in which the
// aliases are applied, so a later command takes a shared alias).
class AliasProfile {
 public:
  using Entry = std::pair<std::string, std::vector<std::string>>;

  AliasProfile() = default;
  explicit AliasProfile(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  const std::vector<Entry>& entries() const { return entries_; }
  // The aliases of a command (by exact upper-case name); empty when it has none.
  const std::vector<std::string>& aliasesOf(std::string_view command) const;
  // The command that owns an alias (case-insensitive), or empty.
  std::string ownerOf(std::string_view alias) const;

  // Adds aliases to a command's list (a new command goes to the end), without duplicates.
  void add(const std::string& command, const std::vector<std::string>& aliases);

 private:
  std::vector<Entry> entries_;
};

struct AliasProfiles {
  AliasProfile es;
  AliasProfile en;
  // "en" gives the English profile, anything else the Spanish one.
  const AliasProfile& profile(std::string_view code) const;
};

// Both profiles, with the same command keys (the built-in table plus what extensions add).
const AliasProfiles& ALIAS_PROFILES();

// Aliases an extension brings for its commands, by profile code ("es", "en").
using ExtraAliases = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

// An extension's alias is taken by another command; the message is the Spanish sentence.
class AliasConflictError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Merges `extra` into both profiles. An alias that already belongs to another command of a
// profile (case-insensitive) fails the whole call with AliasConflictError
// "El alias {a} ya es de {b} en el perfil {c}." and leaves the profiles unchanged.
void addAliasProfiles(const ExtraAliases& extra);

// The text and dimension commands, registered with their `annotation` flag on.
inline constexpr std::array<std::string_view, 17> ANNOTATION_COMMANDS = {
    "TEXT",        "MTEXT",       "DIMLINEAR",   "DIMALIGNED", "DIMRADIUS", "DIMDIAMETER",
    "DIMANGULAR",  "DIMCONTINUE", "DIMBASELINE", "LEADER",     "MLEADER",   "TABLE",
    "DIMORDINATE", "DIMARC",      "DIMJOGGED",   "QDIM",       "TOLERANCE"};
bool isAnnotationCommand(std::string_view name);

// Registers each command with the aliases of `profile` for its name.
void registerCommands(CommandRegistry& engine, const std::vector<CommandDef>& commands,
                      std::string_view profile = "es");

// Moves the engine from one profile's aliases to another's: every alias of `from` that still
// points to its command is removed, then every alias of `to` is added in table order.
void switchAliasProfile(CommandRegistry& engine, std::string_view from, std::string_view to);

}  // namespace tessaro
