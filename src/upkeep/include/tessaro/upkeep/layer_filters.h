// Layer filters of the header (`layerFilters`), bulk layer switches.
//
// A filter is {name, kind: "property" | "group", parent?, rules: [...], layers: [...]}. The
// names "*TODAS" (all layers), "*USADAS" (layers with entities) and "*REFX" (xref layers)
// are built in. A rule sets any of: name and linetype (wildcard lists), on, frozen, locked,
// plot, lineweight, color ({t, i?, v?}) and used.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaro/core/drawing.h"

namespace tessaro {

using LayerTest = std::function<bool(const Layer&)>;

// The test of a filter given by name (built-in or in the header) or as a record. An unknown
// name passes every layer.
LayerTest layerFilterPredicate(const Drawing& doc, std::string_view name);
LayerTest layerFilterPredicate(const Drawing& doc, const nlohmann::json& filter);

// The drawing's layers (in their listing order) that pass, or with `invert` that fail.
std::vector<LayerPtr> filteredLayers(const Drawing& doc, const nlohmann::json& filter, bool invert);

struct LayerFilterNode {
  nlohmann::json filter;
  int depth = 0;
};
// Children under their parents with their depth, then every filter not reached at depth 0.
std::vector<LayerFilterNode> layerFilterTree(const Drawing& doc);

// Saves a filter, replacing the one of the same name (or of `previousName`, renaming its
// children's parent).
void saveLayerFilter(Transaction& tx, nlohmann::json filter,
                     const std::optional<std::string>& previousName = std::nullopt);
// Deletes a filter and its descendants; returns how many went.
int deleteLayerFilter(Transaction& tx, std::string_view name);

enum class LayerSwitch { Off, On, Freeze, Thaw, Lock, Unlock };
// Switches the named layers; skips xref layers for lock and unlock and the current layer for
// off and freeze; records only layers that change and returns how many did.
int switchLayers(Transaction& tx, const std::vector<std::string>& layers, LayerSwitch action);

}  // namespace tessaro
