#include "tessaro/dxf/solid_acis.h"

#include <array>
#include <map>
#include <memory>
#include <unordered_set>

#include "tessaro/solid-client/acis.h"
#include "tessaro/solid-client/client.h"

namespace tessaro {

namespace {

// A solid as the writer hands it over: its shape text (shared by every copy of the record)
// and its placement.
using SolidKey = std::pair<const std::string*, std::array<double, 16>>;
using Prepared = std::map<SolidKey, std::optional<std::vector<std::string>>>;

SolidKey keyOf(const SolidBody& b) {
  return {b.brep.shared().get(), b.m.m};
}

class Collector {
 public:
  void entities(const std::vector<EntityPtr>& list) {
    for (const EntityPtr& e : list) entity(*e);
  }
  void block(const BlockPtr& b) {
    if (!b || !seen_.insert(b.get()).second) return;
    entities(b->entities);
  }
  std::vector<std::pair<const SolidBody*, bool>> solids;  // with whether it is a region

 private:
  void entity(const Entity& e) {
    if (const Solid3D* s = e.as<Solid3D>()) solids.emplace_back(s, false);
    if (const Region* r = e.as<Region>()) solids.emplace_back(r, true);
    if (const Insert* i = e.as<Insert>()) block(i->block);
  }
  std::unordered_set<const Block*> seen_;
};

std::optional<std::vector<std::string>> facetOne(const SolidBody& b, bool region) {
  try {
    const std::shared_ptr<SolidEngine> engine = solidEngine();
    FacetedAcisOptions options;
    options.m = b.m;
    options.sheet = region;
    options.date = kFacetedAcisDate;
    return engine->get(brepToAcis(*engine, b.brep.get(), options));
  } catch (const std::exception&) {
    return std::nullopt;  // not closed, refused or the engine failed: saved without ACIS
  }
}

}  // namespace

std::function<std::optional<std::vector<std::string>>(const SolidBody&)> facetedSolidAcis(
    const Drawing& doc) {
  Collector c;
  const std::vector<EntityPtr> entities = doc.entitiesInDrawOrder();
  const std::vector<BlockPtr> blocks = doc.blocks();
  c.entities(entities);
  for (const BlockPtr& b : blocks) c.block(b);
  auto prepared = std::make_shared<Prepared>();
  for (const auto& [body, region] : c.solids) {
    const SolidKey key = keyOf(*body);
    if (!prepared->contains(key)) (*prepared)[key] = facetOne(*body, region);
  }
  // The shape texts stay alive with the lookup, so that no other text can take their address.
  auto texts = std::make_shared<std::vector<std::shared_ptr<const std::string>>>();
  for (const auto& [body, region] : c.solids) texts->push_back(body->brep.shared());
  return [prepared, texts](const SolidBody& b) -> std::optional<std::vector<std::string>> {
    const auto it = prepared->find(keyOf(b));
    return it == prepared->end() ? std::nullopt : it->second;
  };
}

}  // namespace tessaro
