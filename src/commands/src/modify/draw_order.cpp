/*
 * Changes which objects are drawn over which others. One routine moves a selection to the front,
 * to the back, or above or under reference objects; the other two gather their objects from the
 * drawing by type and need no selection. All three pass a list of handles to moveOrder, which
 * makes the change in one labelled transaction and returns the number that the closing message
 * reports.
 */
#include <algorithm>

#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/base/counted.h"
#include "tessaro/core/drawing.h"

namespace tessaro::modify {

// The place texts are separate entries because they are translated first and then put into {place}
// of the closing message.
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
namespace {

// Above and Under need reference objects; Front and Back do without them.
enum class OrderOption { Above, Under, Front, Back };
TESSARO_KEYWORDS(OrderOption,
                 {
                     {OrderOption::Above, {"Por encima de objetos", "E"}, {"Above objects", "A"}},
                     {OrderOption::Under, {"Por debajo de objetos", "D"}, {"Under objects", "U"}},
                     {OrderOption::Front, {"Delante", "L"}, {"Front", "F"}},
                     {OrderOption::Back, {"Detrás", "T"}, {"Back", "B"}},
                 });
// Text takes in single-line and multiline texts, and Dimensions takes in leaders as well.
enum class FrontOption { Text, Dimensions, Both };
TESSARO_KEYWORDS(FrontOption, {
                                  {FrontOption::Text, {"Texto", "T"}, {"Text", "T"}},
                                  {FrontOption::Dimensions, {"Cotas", "C"}, {"Dimensions", "D"}},
                                  {FrontOption::Both, {"Ambos", "A"}, {"Both", "B"}},
                              });

// The editable entities of the space for which `wanted` holds, in insertion order.
std::vector<Handle> editableWhere(CommandContext& ctx, bool (*wanted)(const Entity&)) {
  std::vector<Handle> out;
  const Drawing& doc = ctx.doc().drawing();
  doc.forEachEntity([&](const EntityPtr& e) {
    // Entities that may not be edited are left out here, before the move, so the callers need no
    // test of their own.
    if (doc.isEditable(*e) && wanted(*e)) out.push_back(e->handle);
  });
  return out;
}

// The result is the count moveDrawOrder returns, which the messages use instead of the length of
// the list. Front and Back leave the reference list empty.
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
  const std::vector<OrderOption> options{OrderOption::Above, OrderOption::Under, OrderOption::Front,
                                         OrderOption::Back};
  auto option = co_await ctx.getKeyword("Indique opción de ordenación de objetos", options,
                                        OrderOption::Back);
  if (!option) co_return;
  // These starting values already describe Back, so the branches below deal only with the other
  // three options.
  DrawOrderMove where = DrawOrderMove::Back;
  const char* place = "detrás de todo";
  std::vector<Handle> reference;
  if (*option == OrderOption::Front) {
    where = DrawOrderMove::Front;
    place = "delante de todo";
  } else if (*option != OrderOption::Back) {
    const bool above = *option == OrderOption::Above;
    where = above ? DrawOrderMove::Above : DrawOrderMove::Under;
    place = above ? "por encima de los de referencia" : "por debajo de los de referencia";
    reference = co_await ctx.getSelection("Designe objetos de referencia");
    // An object cannot be placed relative to itself, so those being ordered are taken out of the
    // reference. If 5 and 7 are being ordered and 7 and 9 are picked as reference, only 9 remains.
    std::erase_if(reference, [&](const Handle& h) {
      return std::find(chosen.begin(), chosen.end(), h) != chosen.end();
    });
    // Covers both an empty pick and one made up only of the objects being ordered. The command
    // ends before a transaction is opened.
    if (reference.empty()) {
      ctx.log("No se ha designado ningún objeto de referencia (distinto de los que se ordenan).");
      co_return;
    }
  }
  const int n = moveOrder(ctx, "ordenar objetos", chosen, where, reference);
  // The place is still a Spanish key at this point, so it is translated before it goes into the
  // sentence.
  ctx.log(counted(std::size_t(n), "{n} objetos colocados {place}.", "{n} objeto colocado {place}.",
                  {{"place", t(place)}}));
}

// The option only decides which types are gathered; the move is the same for each. Both is the
// union of the other two tests, so a type added to one of them must be added there too.
Task<void> textToFront(CommandContext& ctx) {
  const std::vector<FrontOption> options{FrontOption::Text, FrontOption::Dimensions,
                                         FrontOption::Both};
  auto option = co_await ctx.getKeyword("Traer al frente", options, FrontOption::Both);
  if (!option) co_return;
  std::vector<Handle> front;
  if (*option == FrontOption::Text)
    front = editableWhere(ctx, [](const Entity& e) { return e.is<Text>() || e.is<MText>(); });
  else if (*option == FrontOption::Dimensions)
    front = editableWhere(ctx, [](const Entity& e) { return e.is<Dimension>() || e.is<Leader>(); });
  else
    front = editableWhere(ctx, [](const Entity& e) {
      return e.is<Text>() || e.is<MText>() || e.is<Dimension>() || e.is<Leader>();
    });
  // With nothing to move, no transaction is opened and the message reports 0.
  const int n = front.empty() ? 0 : moveOrder(ctx, "textos al frente", front, DrawOrderMove::Front);
  ctx.log(
      counted(std::size_t(n), "{n} objetos traídos al frente.", "{n} objeto traído al frente."));
}

// Works on the editable hatches without asking anything, and reports 0 when there are none.
Task<void> hatchToBack(CommandContext& ctx) {
  const std::vector<Handle> hatches =
      editableWhere(ctx, [](const Entity& e) { return e.is<Hatch>(); });
  const int n =
      hatches.empty() ? 0 : moveOrder(ctx, "sombreados detrás", hatches, DrawOrderMove::Back);
  ctx.log(
      counted(std::size_t(n), "{n} sombreados enviados detrás.", "{n} sombreado enviado detrás."));
  // Nothing above suspends, so this statement is what makes the function a coroutine and gives it
  // a Task to return.
  co_return;
}

}  // namespace tessaro::modify
