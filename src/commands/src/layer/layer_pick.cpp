// The layer tools that act on the layer of a picked object, and on every layer.
#include "layer/layer_routines.h"
#include "tessaro/base/counted.h"
#include "tessaro/core/drawing.h"

namespace tessaro::layertools {

TESSARO_TRANSLATIONS(layerPick,
                     {
                         {"Designe un objeto de la capa que quiere desactivar",
                          "Select an object on the layer to turn off"},
                         {"Salir", "Exit"},
                         {"Capa {name} desactivada.", "Layer {name} turned off."},
                         {"La capa {name} es la actual y se ha desactivado.",
                          "Layer {name} is the current layer and has been turned off."},
                         {"desactivar capa", "turn layer off"},
                         {"Designe un objeto de la capa que quiere inutilizar",
                          "Select an object on the layer to freeze"},
                         {"La capa {name} es la actual y no se puede inutilizar.",
                          "Layer {name} is the current layer and cannot be frozen."},
                         {"Capa {name} inutilizada.", "Layer {name} frozen."},
                         {"inutilizar capa", "freeze layer"},
                         {"{n} capas activadas.", "{n} layers turned on."},
                         {"{n} capa activada.", "{n} layer turned on."},
                         {"activar capas", "turn layers on"},
                         {"{n} capas reutilizadas.", "{n} layers thawed."},
                         {"{n} capa reutilizada.", "{n} layer thawed."},
                         {"reutilizar capas", "thaw layers"},
                         {"Designe un objeto cuya capa será la actual",
                          "Select an object whose layer will become current"},
                         {"{name} es ahora la capa actual.", "{name} is now the current layer."},
                         {"capa actual", "current layer"},
                     });

namespace {

// The layer record of a picked object (none when the layer is missing from the table).
LayerPtr pickedLayer(CommandContext& ctx, const Handle& h) {
  const EntityPtr e = ctx.doc()->entity(h);
  // Null covers both an entity that no longer resolves and a layer without a record; callers treat
  // the two alike.
  return e ? ctx.doc()->layerOf(*e) : nullptr;
}

bool isCurrent(const Drawing& doc, const Layer& l) {
  // Compares the records the table returns rather than the text, so the table's own rule for
  // matching names decides.
  return doc.layer(doc.header().clayer) == doc.layer(l.name);
}

// Every layer changed by `change` (which says whether it changed it), in one transaction.
std::size_t changeAll(CommandContext& ctx, std::string_view label, bool (*change)(Layer&)) {
  // Works in two passes: altered copies are gathered first and written afterwards, so the layer
  // list is not modified while it is being walked. Being a plain function pointer, change can only
  // be a function or a lambda without captures.
  Drawing& doc = ctx.doc().drawing();
  std::vector<Layer> changed;
  for (const LayerPtr& l : doc.layers()) {
    Layer copy = *l;
    if (change(copy)) changed.push_back(std::move(copy));
  }
  // When no layer needed changing, no transaction is opened at all.
  if (!changed.empty())
    doc.transact(label, [&](Transaction& tx) {
      for (Layer& l : changed) tx.setLayer(std::move(l));
    });
  // Moving the layers out leaves the vector's length intact, so the count is still right here.
  return changed.size();
}

}  // namespace

// Turns off one layer per pick and asks again until the prompt ends without an object. Unlike
// freeze, it accepts the current layer and only words the message differently.
Task<void> off(CommandContext& ctx) {
  for (;;) {
    EntityOptions<> opts;
    // Requests that objects on locked layers can be picked too, since the tool alters the layer
    // and not the object.
    opts.allowLocked = true;
    opts.enterLabel = "Salir";
    auto pick = co_await ctx.getEntity("Designe un objeto de la capa que quiere desactivar", opts);
    if (!pick.hasValue()) co_return;
    const LayerPtr l = pickedLayer(ctx, pick.value().handle);
    // A pick without a layer record is passed over and the prompt returns.
    if (!l) continue;
    Layer changed = *l;
    changed.on = false;
    // Each pick has its own transaction, so layers turned off earlier in the loop stay off if the
    // command is then ended.
    ctx.doc().drawing().transact("desactivar capa", [&](Transaction& tx) { tx.setLayer(changed); });
    ctx.log(t(isCurrent(ctx.doc().drawing(), *l)
                  ? "La capa {name} es la actual y se ha desactivado."
                  : "Capa {name} desactivada.",
              {{"name", l->name}}));
  }
}

Task<void> freeze(CommandContext& ctx) {
  for (;;) {
    auto pick = co_await ctx.getEntity("Designe un objeto de la capa que quiere inutilizar");
    if (!pick.hasValue()) co_return;
    const LayerPtr l = pickedLayer(ctx, pick.value().handle);
    if (!l) continue;
    // The test comes before any change, so the current layer is never frozen here; the loop goes
    // on to let another object be picked.
    if (isCurrent(ctx.doc().drawing(), *l)) {
      ctx.log(t("La capa {name} es la actual y no se puede inutilizar.", {{"name", l->name}}));
      continue;
    }
    Layer changed = *l;
    changed.frozen = true;
    ctx.doc().drawing().transact("inutilizar capa", [&](Transaction& tx) { tx.setLayer(changed); });
    ctx.log(t("Capa {name} inutilizada.", {{"name", l->name}}));
  }
}

Task<void> on(CommandContext& ctx) {
  // Returning false for a layer already on keeps it out of both the transaction and the reported
  // count. The frozen flag is untouched, so a frozen layer stays frozen.
  const std::size_t n = changeAll(ctx, "activar capas", [](Layer& l) {
    if (l.on) return false;
    l.on = true;
    return true;
  });
  ctx.log(counted(n, "{n} capas activadas.", "{n} capa activada."));
  // Nothing is awaited in this function, so this statement is what makes it a coroutine able to
  // return a Task.
  co_return;
}

Task<void> thaw(CommandContext& ctx) {
  // The counterpart of on for the frozen flag: a layer that is off is thawed but stays off.
  const std::size_t n = changeAll(ctx, "reutilizar capas", [](Layer& l) {
    if (!l.frozen) return false;
    l.frozen = false;
    return true;
  });
  ctx.log(counted(n, "{n} capas reutilizadas.", "{n} capa reutilizada."));
  co_return;
}

// Takes a single pick and does not loop. A cancelled pick or an object without a layer record ends
// the command with the current layer unchanged.
Task<void> makeCurrent(CommandContext& ctx) {
  auto pick = co_await ctx.getEntity("Designe un objeto cuya capa será la actual");
  if (!pick.hasValue()) co_return;
  const LayerPtr l = pickedLayer(ctx, pick.value().handle);
  if (!l) co_return;
  ctx.doc().drawing().transact("capa actual", [&](Transaction& tx) {
    // The name comes from the layer record rather than the entity, so the header gets the spelling
    // used in the table.
    tx.setHeader([&](Header& h) { h.clayer = l->name; });
  });
  ctx.log(t("{name} es ahora la capa actual.", {{"name", l->name}}));
}

}  // namespace tessaro::layertools
