// The geometric relations a file keeps: those whose entities are all written.
#include "write/plan.h"

namespace tessaro::dxfwrite {

namespace {

// Whether every entity the relation refers to ({"h": handle} under any of its fields) exists.
bool referencesExist(const nlohmann::json& relation,
                     const std::function<bool(const Handle&)>& exists) {
  for (const auto& [key, value] : relation.items()) {
    if (key == "dim" || !value.is_object()) continue;
    auto h = value.find("h");
    if (h != value.end() && h->is_string() && !exists(Handle(h->get<std::string>()))) return false;
  }
  return true;
}

}  // namespace

nlohmann::json liveRelations(const nlohmann::json& relations,
                             const std::function<bool(const Handle&)>& exists) {
  if (!relations.is_array()) return relations;
  nlohmann::json out = nlohmann::json::array();
  for (const nlohmann::json& r : relations) {
    if (!r.is_object()) {
      out.push_back(r);
      continue;
    }
    if (!referencesExist(r, exists)) continue;
    nlohmann::json kept = r;
    if (auto dim = kept.find("dim");
        dim != kept.end() && dim->is_string() && !exists(Handle(dim->get<std::string>())))
      kept.erase(dim);
    out.push_back(std::move(kept));
  }
  return out;
}

}  // namespace tessaro::dxfwrite
