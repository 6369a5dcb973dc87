// Named groups of entities, kept in the drawing header's `groups` list as
// {name, handles, description?, selectable?}; names compare without case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/core/drawing.h"
#include "tessaro/core/handle.h"

namespace tessaro {

bool hasGroup(const Drawing& doc, std::string_view name);
// "{prefix}{n}" with the first n ≥ 1 that no group uses.
std::string freeGroupName(const Drawing& doc, std::string_view prefix);
// Appends a group to the header.
void addGroup(Transaction& tx, std::string name, const std::vector<Handle>& handles,
              std::optional<std::string> description = std::nullopt);
std::size_t groupCount(const Drawing& doc);

}  // namespace tessaro
