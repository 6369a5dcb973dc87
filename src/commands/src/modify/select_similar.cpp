/*
 * Selects every editable entity of the drawing that shares a type, layer and block name with one
 * of the chosen references. The references are reduced to a set of text keys, each entity of the
 * drawing is looked up in that set, and the matches become the engine's selection.
 */
#include <unordered_set>

#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/base/counted.h"
#include "tessaro/core/drawing.h"
#include "tessaro/core/text_case.h"
#include "tessaro/engine/command_engine.h"

namespace tessaro::modify {

TESSARO_TRANSLATIONS(modifySelectSimilar,
                     {
                         {"Designe objetos de referencia", "Select reference objects"},
                         {"{n} objetos similares seleccionados (por {criteria}).",
                          "{n} similar objects selected (by {criteria})."},
                         {"{n} objeto similar seleccionado (por {criteria}).",
                          "{n} similar object selected (by {criteria})."},
                         {"tipo", "type"},
                         {"capa", "layer"},
                         {"nombre de bloque", "block name"},
                     });

namespace {

// What an entity is matched on: its type, its layer and, for an INSERT, its block.
std::string similarityKey(const Entity& e) {
  std::string key(e.typeName());
  key += '|';
  key += upperName(e.layer.str());
  // An INSERT whose block is missing is matched on type and layer alone.
  if (const auto* in = e.as<Insert>(); in && in->block) {
    key += '|';
    key += upperName(in->block->name);
  }
  return key;
}

}  // namespace

Task<void> selectSimilar(CommandContext& ctx) {
  const std::vector<Handle> refs = co_await ctx.getSelection("Designe objetos de referencia");
  std::unordered_set<std::string> wanted;
  bool blocks = false;
  // The key holds no coordinates, so these UCS records compare correctly with the ones read
  // straight from the drawing below.
  for (const EntityPtr& e : editableRecords(ctx, refs)) {
    wanted.insert(similarityKey(*e));
    blocks = blocks || e->is<Insert>();
  }
  // With no usable reference the command ends before setSelection, so the current selection is not
  // replaced.
  if (wanted.empty()) co_return;
  std::vector<Handle> similar;
  const Drawing& doc = ctx.doc().drawing();
  doc.forEachEntity([&](const EntityPtr& e) {
    // An entity has to match one whole key: references on layers A and B with different types do
    // not also select A's type on layer B.
    if (doc.isEditable(*e) && wanted.count(similarityKey(*e))) similar.push_back(e->handle);
  });
  ctx.engine().setSelection(similar);
  std::string criteria = t("tipo") + ", " + t("capa");
  // The block name is mentioned as soon as one reference is an INSERT, even if the others are of
  // different types.
  if (blocks) criteria += ", " + t("nombre de bloque");
  ctx.log(counted(similar.size(), "{n} objetos similares seleccionados (por {criteria}).",
                  "{n} objeto similar seleccionado (por {criteria}).", {{"criteria", criteria}}));
}

}  // namespace tessaro::modify
