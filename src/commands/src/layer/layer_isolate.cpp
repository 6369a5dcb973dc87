// LAYISO and LAYUNISO: isolating the layers of some objects, and undoing it.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "layer/layer_routines.h"
#include "tessaro/base/counted.h"
#include "tessaro/core/drawing.h"
#include "tessaro/core/text_case.h"
#include "tessaro/engine/command_engine.h"

namespace tessaro::layertools {

TESSARO_TRANSLATIONS(layerIsolate,
                     {
                         {"Designe objetos de las capas que quiere aislar",
                          "Select objects on the layers to isolate"},
                         {"{n} capas aisladas. CAPADESISO las vuelve a mostrar.",
                          "{n} layers isolated. LAYUNISO shows them again."},
                         {"{n} capa aislada. CAPADESISO la vuelve a mostrar.",
                          "{n} layer isolated. LAYUNISO shows it again."},
                         {"aislar capas", "isolate layers"},
                         {"{n} capas restauradas.", "{n} layers restored."},
                         {"{n} capa restaurada.", "{n} layer restored."},
                         {"No hay ningún aislamiento de CAPAISO que deshacer.",
                          "There is no LAYISO isolation to undo."},
                         {"desaislar capas", "unisolate layers"},
                         {"No se ha designado ningún objeto.", "No objects selected."},
                     });

namespace {

// The on and frozen states LAYISO found, by upper-cased layer name.
struct LayerStates {
  // The first of the pair is on, the second frozen.
  std::map<std::string, std::pair<bool, bool>> onFrozen;
};

// The saved states of each drawing while the program runs. A drawing's entry goes when it
// loads another file or is destroyed.
class IsolationStore {
 public:
  static IsolationStore& instance() {
    static IsolationStore store;
    return store;
  }
  void save(Drawing& doc, LayerStates states) {
    // One listener per drawing is enough, however many times its layers are isolated, so later
    // saves only replace the stored states.
    if (!watched_.count(&doc)) {
      watched_.insert(&doc);
      // The listener lives as long as the drawing; its guard forgets the drawing then.
      auto guard = std::make_shared<Forget>(&doc);
      doc.subscribe([guard, &doc](const DocEvent& ev) {
        // Loading drops the saved states, which describe the previous contents. The drawing stays
        // in watched_ because its listener is still subscribed.
        if (ev.reason == DocReason::Load) IsolationStore::instance().saved_.erase(&doc);
      });
    }
    saved_[&doc] = std::move(states);
  }
  // Taking the states also removes them, so each isolation can be undone once.
  std::optional<LayerStates> take(const Drawing& doc) {
    auto it = saved_.find(&doc);
    if (it == saved_.end()) return std::nullopt;
    LayerStates s = std::move(it->second);
    saved_.erase(it);
    return s;
  }

 private:
  struct Forget {
    const Drawing* doc;
    explicit Forget(const Drawing* d) : doc(d) {}
    // The maps are keyed by address, so both entries must go with the drawing; a later one at the
    // same address would otherwise inherit its states and never be subscribed.
    ~Forget() {
      IsolationStore& s = IsolationStore::instance();
      s.saved_.erase(doc);
      s.watched_.erase(doc);
    }
  };
  std::map<const Drawing*, LayerStates> saved_;
  std::set<const Drawing*> watched_;
};

}  // namespace

// Turns off every layer except those of the chosen objects, after recording how each layer stood.
// The recorded states go to the store, from which unisolate later takes them.
Task<void> isolate(CommandContext& ctx) {
  const std::vector<Handle> chosen =
      co_await ctx.getSelection("Designe objetos de las capas que quiere aislar");
  Drawing& doc = ctx.doc().drawing();
  std::vector<std::string> names;  // the chosen layers, upper-cased, in the order met
  std::string firstName;
  for (const Handle& h : chosen) {
    const EntityPtr e = doc.entity(h);
    if (!e) continue;
    const LayerPtr l = doc.layerOf(*e);
    // When the layer has no record in the table, the name held by the entity is used instead.
    // Upper-casing makes spellings that differ only in case count as one layer.
    const std::string upper = upperName(l ? l->name : e->layer.str());
    if (std::find(names.begin(), names.end(), upper) == names.end()) {
      names.push_back(upper);
      // The original spelling is kept apart from the upper-cased list because it may become the
      // current layer's name.
      if (firstName.empty()) firstName = l ? l->name : e->layer.str();
    }
  }
  if (names.empty()) {
    ctx.log("No se ha designado ningún objeto.");
    co_return;
  }
  LayerStates saved;
  // This must run before the transaction, which overwrites the very states being recorded.
  for (const LayerPtr& l : doc.layers()) saved.onFrozen[upperName(l->name)] = {l->on, l->frozen};
  const std::set<std::string> isolated(names.begin(), names.end());
  doc.transact("aislar capas", [&](Transaction& tx) {
    for (const LayerPtr& l : doc.layers()) {
      Layer changed = *l;
      const bool keep = isolated.count(upperName(l->name)) > 0;
      // Other layers are only turned off and keep their frozen state, while the isolated ones are
      // both turned on and thawed.
      changed.on = keep;
      if (keep) changed.frozen = false;
      if (!(changed == *l)) tx.setLayer(std::move(changed));
    }
    // The current layer must not be one that was just turned off. With objects on Walls and then
    // Doors chosen while layer 0 is current, Walls becomes current.
    if (!isolated.count(upperName(doc.header().clayer)))
      tx.setHeader([&](Header& h) { h.clayer = firstName; });
  });
  // A second isolation replaces the first one's states, so undoing it returns to the first
  // isolation, not to the state before both.
  IsolationStore::instance().save(doc, std::move(saved));
  // The picked objects and any pending selection are dropped before the engine is told to notify.
  ctx.engine().setSelection({});
  ctx.engine().pendingSelection().clear();
  ctx.engine().notify();
  ctx.log(counted(names.size(), "{n} capas aisladas. CAPADESISO las vuelve a mostrar.",
                  "{n} capa aislada. CAPADESISO la vuelve a mostrar."));
}

// Puts back the on and frozen states by layer name. The current layer chosen by isolate is left as
// it is.
Task<void> unisolate(CommandContext& ctx) {
  Drawing& doc = ctx.doc().drawing();
  const auto saved = IsolationStore::instance().take(doc);
  if (!saved) {
    ctx.log("No hay ningún aislamiento de CAPAISO que deshacer.");
    co_return;
  }
  std::size_t restored = 0;
  doc.transact("desaislar capas", [&](Transaction& tx) {
    for (const LayerPtr& l : doc.layers()) {
      auto it = saved->onFrozen.find(upperName(l->name));
      // Layers created or renamed since the isolation have no entry and keep their present state.
      if (it == saved->onFrozen.end()) continue;
      // Counts each layer found in the saved states, even when it already matches and nothing is
      // written.
      ++restored;
      Layer changed = *l;
      changed.on = it->second.first;
      changed.frozen = it->second.second;
      if (!(changed == *l)) tx.setLayer(std::move(changed));
    }
  });
  ctx.log(counted(restored, "{n} capas restauradas.", "{n} capa restaurada."));
}

}  // namespace tessaro::layertools
