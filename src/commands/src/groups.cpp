/*
 * Keeps named groups as a JSON array in the drawing header, each entry holding a name, its handles
 * as strings and perhaps a description. Lookups treat a missing or non-array value as no groups,
 * and adding one replaces such a value with a fresh array.
 */
#include "tessaro/commands/groups.h"

#include "tessaro/core/text_case.h"

namespace tessaro {

bool hasGroup(const Drawing& doc, std::string_view name) {
  const auto& groups = doc.header().groups;
  if (!groups || !groups->is_array()) return false;
  const std::string wanted = upperName(name);
  // Entries without a string name are skipped, and names compare without regard to case.
  for (const auto& g : *groups)
    if (g.is_object() && g.contains("name") && g["name"].is_string() &&
        upperName(g["name"].get<std::string>()) == wanted)
      return true;
  return false;
}

std::string freeGroupName(const Drawing& doc, std::string_view prefix) {
  for (int n = 1;; ++n) {
    std::string name = std::string(prefix) + std::to_string(n);
    if (!hasGroup(doc, name)) return name;
  }
}

// Appends without looking for the name, so a caller needing uniqueness checks hasGroup or takes a
// freeGroupName first.
void addGroup(Transaction& tx, std::string name, const std::vector<Handle>& handles,
              std::optional<std::string> description) {
  nlohmann::json members = nlohmann::json::array();
  for (const Handle& h : handles) members.push_back(h.str());
  nlohmann::json group = {{"name", std::move(name)}, {"handles", std::move(members)}};
  if (description) group["description"] = *description;
  tx.setHeader([&](Header& h) {
    if (!h.groups || !h.groups->is_array()) h.groups = nlohmann::json::array();
    h.groups->push_back(group);
  });
}

std::size_t groupCount(const Drawing& doc) {
  const auto& groups = doc.header().groups;
  return groups && groups->is_array() ? groups->size() : 0;
}

}  // namespace tessaro
