/*
 * Evaluates, lists and edits the layer filters that a drawing keeps as JSON in its header, and
 * switches layer states in bulk. A filter is turned into a test function that combines its own
 * conditions with those of its ancestors, and filteredLayers runs that test over the layers.
 * Filters refer to their parents by name, compared without regard to case, so saving and deleting
 * also look after the descendants. Changes go through the caller's transaction.
 */
#include "tessaro/core/text_case.h"
#include "tessaro/upkeep/layer_filters.h"

#include <unicode/unistr.h>

#include <functional>
#include <set>

#include "tessaro/upkeep/wildcard.h"

namespace tessaro {

using nlohmann::json;

namespace {


// Returns the first entry with that name, or null. The pointer leads into the drawing's own
// header, so it must not be kept across a header change.
const json* findFilter(const Drawing& doc, std::string_view name) {
  const auto& filters = doc.header().layerFilters;
  if (!filters || !filters->is_array()) return nullptr;
  const std::string key = upperName(name);
  for (const json& f : *filters) {
    if (f.is_object() && f.contains("name") && f["name"].is_string() &&
        upperName(f["name"].get<std::string>()) == key) {
      return &f;
    }
  }
  return nullptr;
}

// An unknown or incomplete colour gives no value, which ruleMatches takes as no condition on
// colour rather than as a mismatch.
std::optional<Color> colorOf(const json& c) {
  if (!c.is_object() || !c.contains("t") || !c["t"].is_string()) return std::nullopt;
  const std::string t = c["t"];
  if (t == "bylayer") return Color::byLayer();
  if (t == "byblock") return Color::byBlock();
  if (t == "aci" && c.contains("i") && c["i"].is_number()) return Color::aci(c["i"].get<int>());
  if (t == "rgb" && c.contains("v") && c["v"].is_number()) return Color::rgb(c["v"].get<std::uint32_t>());
  return std::nullopt;
}

// The conditions present in a rule must all hold. A key that is missing or has the wrong JSON type
// sets no condition, so an empty object matches every layer.
bool ruleMatches(const json& rule, const Layer& l, bool used) {
  if (!rule.is_object()) return false;
  // With "on": false only layers that are off pass; without the key, or with a value that is not a
  // boolean, both states pass.
  auto flag = [&](const char* key, bool value) {
    return !rule.contains(key) || !rule[key].is_boolean() || rule[key].get<bool>() == value;
  };
  if (rule.contains("name") && rule["name"].is_string() && !wildcardListMatch(rule["name"].get<std::string>(), l.name)) return false;
  if (rule.contains("linetype") && rule["linetype"].is_string() &&
      !wildcardListMatch(rule["linetype"].get<std::string>(), l.linetype)) {
    return false;
  }
  if (!flag("on", l.on) || !flag("frozen", l.frozen) || !flag("locked", l.locked) || !flag("plot", l.plot) ||
      !flag("used", used)) {
    return false;
  }
  if (rule.contains("lineweight") && rule["lineweight"].is_number() && rule["lineweight"].get<int>() != l.lineweight) return false;
  if (rule.contains("color")) {
    const auto c = colorOf(rule["color"]);
    if (c && !(*c == l.color)) return false;
  }
  return true;
}

}  // namespace

LayerTest layerFilterPredicate(const Drawing& doc, const json& filter) {
  // Usage is counted once, when the test is built, and shared by its copies. A test kept for later
  // goes on using those counts, so build a new one after entities change.
  auto usage = std::make_shared<std::unordered_map<std::string, std::size_t>>(doc.layerUsage());
  auto usedOf = [usage](const Layer& l) {
    auto it = usage->find(upperName(l.name));
    return it != usage->end() && it->second > 0;
  };
  if (filter.is_string()) {
    const std::string name = filter.get<std::string>();
    const std::string key = upperName(name);
    // Built-in names are tried before stored ones, so a stored filter with the same name cannot be
    // reached by name. A name found nowhere lets every layer through.
    if (key == "*TODAS") return [](const Layer&) { return true; };
    if (key == "*USADAS") return usedOf;
    if (key == "*REFX") return [](const Layer& l) { return l.xref.has_value(); };
    const json* f = findFilter(doc, name);
    if (!f) return [](const Layer&) { return true; };
    return layerFilterPredicate(doc, *f);
  }
  // The chain of parents, followed while they exist and have not been visited.
  std::vector<json> chain;
  std::set<std::string> visited;
  const json* cur = &filter;
  json builtin;
  while (cur && cur->is_object()) {
    const std::string name = cur->value("name", "");
    // Stops at a name already seen, which ends loops between parents. If A has parent B and B has
    // parent A, the chain is A, B and the walk ends on meeting A again.
    if (!visited.insert(upperName(name)).second) break;
    // Filters are copied so that the returned test does not depend on the header they came from.
    chain.push_back(*cur);
    if (!cur->contains("parent") || !(*cur)["parent"].is_string()) break;
    const std::string parent = (*cur)["parent"].get<std::string>();
    const std::string pkey = upperName(parent);
    if (pkey == "*TODAS" || pkey == "*USADAS" || pkey == "*REFX") {
      builtin = parent;
      break;
    }
    cur = findFilter(doc, parent);
  }
  // The recursion goes one level deep, since a built-in name returns from the string branch above.
  LayerTest base = builtin.is_string() ? layerFilterPredicate(doc, builtin) : LayerTest([](const Layer&) { return true; });
  // A layer has to pass the base and each filter in the chain, so a child can only narrow what its
  // parent lets through.
  return [chain, base, usedOf](const Layer& l) {
    if (!base(l)) return false;
    for (const json& f : chain) {
      const std::string kind = f.value("kind", "property");
      // A group without a list, or with an empty one, matches no layer. A property filter without
      // rules is the opposite: it adds no restriction.
      if (kind == "group") {
        bool in = false;
        if (f.contains("layers") && f["layers"].is_array()) {
          const std::string key = upperName(l.name);
          for (const json& n : f["layers"]) in = in || (n.is_string() && upperName(n.get<std::string>()) == key);
        }
        if (!in) return false;
      } else if (f.contains("rules") && f["rules"].is_array() && !f["rules"].empty()) {
        const bool used = usedOf(l);
        bool any = false;
        // Rules are alternatives, so one match is enough, whereas the conditions within a single
        // rule must hold together.
        for (const json& r : f["rules"]) any = any || ruleMatches(r, l, used);
        if (!any) return false;
      }
    }
    return true;
  };
}

LayerTest layerFilterPredicate(const Drawing& doc, std::string_view name) {
  return layerFilterPredicate(doc, json(std::string(name)));
}

std::vector<LayerPtr> filteredLayers(const Drawing& doc, const json& filter, bool invert) {
  const LayerTest test = layerFilterPredicate(doc, filter);
  std::vector<LayerPtr> out;
  for (const LayerPtr& l : doc.layers()) {
    // Comparing with the flag inverts the result when asked: a layer that passes is kept if invert
    // is false and dropped if it is true.
    if (test(*l) != invert) out.push_back(l);
  }
  return out;
}

// Returns the tree as a flat list, each parent directly followed by its descendants, with the
// depth giving the level. For A with child B, whose child is C, and a separate D, the depths are
// 0, 1, 2, 0.
std::vector<LayerFilterNode> layerFilterTree(const Drawing& doc) {
  std::vector<LayerFilterNode> out;
  const auto& filters = doc.header().layerFilters;
  if (!filters || !filters->is_array()) return out;
  const json& list = *filters;
  std::vector<bool> placed(list.size(), false);
  auto nameOf = [&](size_t i) { return upperName(list[i].value("name", "")); };
  std::function<void(const std::string&, int)> children = [&](const std::string& parent, int depth) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (placed[i] || !list[i].is_object()) continue;
      const bool hasParent = list[i].contains("parent") && list[i]["parent"].is_string();
      const std::string p = hasParent ? upperName(list[i]["parent"].get<std::string>()) : "";
      if (p != parent) continue;
      // Marked before descending, so filters that are each other's parents cannot recurse forever
      // or appear twice.
      placed[i] = true;
      out.push_back({list[i], depth});
      children(nameOf(i), depth + 1);
    }
  };
  // Roots: filters without a parent, or whose parent does not exist.
  std::set<std::string> names;
  for (size_t i = 0; i < list.size(); ++i) names.insert(nameOf(i));
  for (size_t i = 0; i < list.size(); ++i) {
    if (placed[i] || !list[i].is_object()) continue;
    const bool hasParent = list[i].contains("parent") && list[i]["parent"].is_string();
    // A parent that is a built-in name is normally not in the stored list, so such a filter is
    // shown as a root.
    if (hasParent && names.count(upperName(list[i]["parent"].get<std::string>()))) continue;
    placed[i] = true;
    out.push_back({list[i], 0});
    children(nameOf(i), 1);
  }
  // What is left belongs to a parent loop or hangs from one, so no root leads to it. It is added
  // at depth 0 to stay visible.
  for (size_t i = 0; i < list.size(); ++i) {
    if (!placed[i] && list[i].is_object()) out.push_back({list[i], 0});
  }
  return out;
}

// Passing previousName makes this a rename: the entry with the old name is replaced and its
// children are pointed to the new one. Renaming A to B turns a child's parent A into B. If no
// entry has the key, the filter is appended.
void saveLayerFilter(Transaction& tx, json filter, const std::optional<std::string>& previousName) {
  tx.setHeader([&](Header& h) {
    json list = h.layerFilters && h.layerFilters->is_array() ? *h.layerFilters : json::array();
    const std::string newKey = upperName(filter.value("name", ""));
    const std::string oldKey = previousName ? upperName(*previousName) : newKey;
    bool replaced = false;
    for (json& f : list) {
      if (!f.is_object()) continue;
      if (upperName(f.value("name", "")) == oldKey && !replaced) {
        f = filter;
        replaced = true;
      } else if (previousName && f.contains("parent") && f["parent"].is_string() &&
                 upperName(f["parent"].get<std::string>()) == oldKey) {
        f["parent"] = filter.value("name", "");
      }
    }
    if (!replaced) list.push_back(filter);
    h.layerFilters = std::move(list);
  });
}

// Deletes the filter with all its descendants and returns how many entries went, or 0 if the name
// is not there.
int deleteLayerFilter(Transaction& tx, std::string_view name) {
  const auto& filters = tx.doc().header().layerFilters;
  if (!filters || !filters->is_array()) return 0;
  std::set<std::string> gone = {upperName(name)};
  bool grew = true;
  // Repeats until a pass adds no name, because a child may be listed before its parent. With C
  // under B under A, stored as C, B, A, deleting A adds B in the first pass and C in the second;
  // the third adds nothing.
  while (grew) {
    grew = false;
    for (const json& f : *filters) {
      if (!f.is_object() || !f.contains("parent") || !f["parent"].is_string()) continue;
      if (gone.count(upperName(f["parent"].get<std::string>())) && gone.insert(upperName(f.value("name", ""))).second) grew = true;
    }
  }
  json kept = json::array();
  int removed = 0;
  for (const json& f : *filters) {
    if (f.is_object() && gone.count(upperName(f.value("name", "")))) ++removed;
    else kept.push_back(f);
  }
  if (removed == 0) return 0;
  tx.setHeader([&](Header& h) {
    // The field is cleared when no filter remains, instead of storing an empty array.
    if (kept.empty()) h.layerFilters.reset();
    else h.layerFilters = kept;
  });
  return removed;
}

// Returns the number of layers that really changed. Unknown names, repeats and layers already in
// the wanted state are passed over.
int switchLayers(Transaction& tx, const std::vector<std::string>& layers, LayerSwitch action) {
  const Drawing& doc = tx.doc();
  const std::string current = upperName(doc.header().clayer);
  int count = 0;
  std::set<std::string> done;
  for (const std::string& name : layers) {
    const LayerPtr l = doc.layer(name);
    if (!l || !done.insert(upperName(l->name)).second) continue;
    const bool isCurrent = upperName(l->name) == current;
    Layer n = *l;
    switch (action) {
      case LayerSwitch::Off:
        // The current layer is never turned off or frozen here. Inside the switch, continue moves
        // on to the next name, so nothing is stored or counted.
        if (isCurrent) continue;
        n.on = false;
        break;
      case LayerSwitch::On:
        n.on = true;
        break;
      case LayerSwitch::Freeze:
        if (isCurrent) continue;
        n.frozen = true;
        break;
      case LayerSwitch::Thaw:
        n.frozen = false;
        break;
      case LayerSwitch::Lock:
        // The lock state of layers that come from an external reference is left as it is, for
        // locking and unlocking alike.
        if (l->xref) continue;
        n.locked = true;
        break;
      case LayerSwitch::Unlock:
        if (l->xref) continue;
        n.locked = false;
        break;
    }
    if (n == *l) continue;
    tx.setLayer(std::move(n));
    ++count;
  }
  return count;
}

}  // namespace tessaro
