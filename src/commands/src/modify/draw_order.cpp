#include <algorithm>

#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/base/counted.h"
#include "tessaro/core/drawing.h"

namespace tessaro::modify {

TESSARO_TRANSLATIONS(
    modifyDrawOrder,
    {
        {"Indique opción de ordenación de objetos", "Enter object ordering option"},
        {"Designe objetos de referencia", "Select reference objects"},
        {"No se ha designado ningún objeto de referencia (distinto de los que se ordenan).",
         "No reference object selected (other than those being ordered)."},
        {"{n} objetos colocados {place}.", "{n} objects placed {place}."},
        {"{n} objeto colocado {place}.", "{n} object placed {place}."},
        {"delante de todo", "in front of everything"},
        {"detrás de todo", "behind everything"},
        {"por encima de los de referencia", "above the reference objects"},
        {"por debajo de los de referencia", "under the reference objects"},
        {"ordenar objetos", "draw order"},
        {"Traer al frente", "Bring to front"},
        {"{n} objetos traídos al frente.", "{n} objects brought to front."},
        {"{n} objeto traído al frente.", "{n} object brought to front."},
        {"{n} sombreados enviados detrás.", "{n} hatches sent to back."},
        {"{n} sombreado enviado detrás.", "{n} hatch sent to back."},
        {"textos al frente", "texts to front"},
        {"sombreados detrás", "hatches to back"},
    });
TESSARO_KEYWORDS(modifyDrawOrder, {
                                      {"Por encima de objetos", {"Above objects", "A"}},
                                      {"Por debajo de objetos", {"Under objects", "U"}},
                                      {"Delante", {"Front", "F"}},
                                      {"Detrás", {"Back", "B"}},
                                      {"Texto", {"Text", "T"}},
                                      {"Cotas", {"Dimensions", "D"}},
                                      {"Ambos", {"Both", "B"}},
                                  });

namespace {

// The editable entities of the space for which `wanted` holds, in insertion order.
std::vector<Handle> editableWhere(CommandContext& ctx, bool (*wanted)(const Entity&)) {
  std::vector<Handle> out;
  const Drawing& doc = ctx.doc().drawing();
  doc.forEachEntity([&](const EntityPtr& e) {
    if (doc.isEditable(*e) && wanted(*e)) out.push_back(e->handle);
  });
  return out;
}

int moveOrder(CommandContext& ctx, std::string_view label, const std::vector<Handle>& handles,
              DrawOrderMove where, const std::vector<Handle>& reference = {}) {
  return ctx.doc().transact(label, [&](UcsTransaction& tx) {
    return tx.world().moveDrawOrder(handles, where, reference);
  });
}

}  // namespace

Task<void> drawOrder(CommandContext& ctx) {
  const std::vector<Handle> chosen = co_await selectObjects(ctx);
  if (chosen.empty()) co_return;
  const std::vector<Keyword> options = {kw("Por encima de objetos", "E"),
                                        kw("Por debajo de objetos", "D"), kw("Delante", "L"),
                                        kw("Detrás", "T")};
  auto option =
      co_await ctx.getKeyword("Indique opción de ordenación de objetos", options, std::string("T"));
  if (!option) co_return;
  DrawOrderMove where = DrawOrderMove::Back;
  const char* place = "detrás de todo";
  std::vector<Handle> reference;
  if (*option == "Delante") {
    where = DrawOrderMove::Front;
    place = "delante de todo";
  } else if (*option != "Detrás") {
    const bool above = *option == "Por encima de objetos";
    where = above ? DrawOrderMove::Above : DrawOrderMove::Under;
    place = above ? "por encima de los de referencia" : "por debajo de los de referencia";
    reference = co_await ctx.getSelection("Designe objetos de referencia");
    std::erase_if(reference, [&](const Handle& h) {
      return std::find(chosen.begin(), chosen.end(), h) != chosen.end();
    });
    if (reference.empty()) {
      ctx.log("No se ha designado ningún objeto de referencia (distinto de los que se ordenan).");
      co_return;
    }
  }
  const int n = moveOrder(ctx, "ordenar objetos", chosen, where, reference);
  ctx.log(counted(std::size_t(n), "{n} objetos colocados {place}.", "{n} objeto colocado {place}.",
                  {{"place", t(place)}}));
}

Task<void> textToFront(CommandContext& ctx) {
  const std::vector<Keyword> options = {kw("Texto", "T"), kw("Cotas", "C"), kw("Ambos", "A")};
  auto option = co_await ctx.getKeyword("Traer al frente", options, std::string("A"));
  if (!option) co_return;
  std::vector<Handle> front;
  if (*option == "Texto")
    front = editableWhere(ctx, [](const Entity& e) { return e.is<Text>() || e.is<MText>(); });
  else if (*option == "Cotas")
    front = editableWhere(ctx, [](const Entity& e) { return e.is<Dimension>() || e.is<Leader>(); });
  else
    front = editableWhere(ctx, [](const Entity& e) {
      return e.is<Text>() || e.is<MText>() || e.is<Dimension>() || e.is<Leader>();
    });
  const int n = front.empty() ? 0 : moveOrder(ctx, "textos al frente", front, DrawOrderMove::Front);
  ctx.log(
      counted(std::size_t(n), "{n} objetos traídos al frente.", "{n} objeto traído al frente."));
}

Task<void> hatchToBack(CommandContext& ctx) {
  const std::vector<Handle> hatches =
      editableWhere(ctx, [](const Entity& e) { return e.is<Hatch>(); });
  const int n =
      hatches.empty() ? 0 : moveOrder(ctx, "sombreados detrás", hatches, DrawOrderMove::Back);
  ctx.log(
      counted(std::size_t(n), "{n} sombreados enviados detrás.", "{n} sombreado enviado detrás."));
  co_return;
}

}  // namespace tessaro::modify
