/*
 * Edits one polyline through a repeating menu: open or close, join, width and reverse. A picked
 * line or arc is first rewritten as a polyline under the same handle, so the menu loop treats both
 * cases alike. The handle is the only state carried between rounds; the record is fetched again
 * after prompts, because a record held across a wait may no longer match the drawing. Each edit
 * changes a copy and writes it in its own transaction, then the menu returns, until Enter or until
 * the entity is gone, not editable or no longer a polyline.
 */
#include <cmath>

#include "modify/join_chain.h"
#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/base/counted.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/vec.h"

namespace tessaro::modify {

TESSARO_TRANSLATIONS(
    modifyPedit,
    {
        {"Designe polilínea", "Select polyline"},
        {"El objeto no es una polilínea, una línea ni un arco.",
         "The object is not a polyline, a line or an arc."},
        {"El objeto designado no es una polilínea. ¿Desea convertirlo en una?",
         "The selected object is not a polyline. Do you want to turn it into one?"},
        {"convertir en polilínea", "convert to polyline"},
        {"editar polilínea", "edit polyline"},
        {"Indique una opción", "Enter an option"},
        {"Una polilínea de un solo segmento no se puede cerrar.",
         "A one-segment polyline cannot be closed."},
        {"Precise grosor nuevo para todos los segmentos", "Specify new width for all segments"},
        {"Abre antes la polilínea para juntarle otros objetos.",
         "Open the polyline first to join other objects to it."},
        {"Designe objetos para juntar", "Select objects to join"},
        {"No se ha unido ningún objeto: sus extremos deben coincidir con los de la polilínea.",
         "No object was joined: their ends must meet those of the polyline."},
        {"{n} segmentos añadidos a la polilínea.", "{n} segments added to the polyline."},
        {"{n} segmento añadido a la polilínea.", "{n} segment added to the polyline."},
    });
namespace {

enum class PeditOption { Open, Close, Join, Width, Reverse };
TESSARO_KEYWORDS(PeditOption, {
                                  {PeditOption::Open, {"Abrir", "A"}, {"Open", "O"}},
                                  {PeditOption::Close, {"Cerrar", "C"}, {"Close", "C"}},
                                  {PeditOption::Join, {"Juntar", "J"}, {"Join", "J"}},
                                  {PeditOption::Width, {"Grosor", "G"}, {"Width", "W"}},
                                  {PeditOption::Reverse, {"Invertir", "I"}, {"Reverse", "R"}},
                              });

// The open two-vertex polyline of width 0 that a LINE or an ARC becomes.
LwPolyline asPolyline(const Entity& e) {
  LwPolyline pl;
  if (auto v = chainVertices(e)) pl.vertices = std::move(*v);
  return pl;
}

// Writes the polyline's new fields under its handle.
void rewrite(CommandContext& ctx, const Entity& e, LwPolyline pl, std::string_view label) {
  ctx.doc().transact(label, [&](UcsTransaction& tx) {
    // Copying the whole entity first keeps its handle and properties; set then replaces only the
    // geometry, which is how a line can turn into a polyline in place.
    Entity out = e;
    out.set(std::move(pl));
    tx.put(std::move(out));
  });
}

}  // namespace

Task<void> pedit(CommandContext& ctx) {
  EntityOptions<> opts;
  opts.accept = chainKindCheck(ctx, "El objeto no es una polilínea, una línea ni un arco.");
  auto pick = co_await ctx.getEntity("Designe polilínea", opts);
  if (!pick.hasValue()) co_return;
  const Handle handle = pick.value().handle;
  EntityPtr e = ctx.doc().entity(handle);
  if (!e) co_return;
  if (!e->is<LwPolyline>()) {
    const std::vector<YesNo> yesNo{YesNo::Yes, YesNo::No};
    auto convert = co_await ctx.getKeyword(
        "El objeto designado no es una polilínea. ¿Desea convertirlo en una?", yesNo, YesNo::Yes);
    // Declining leaves the line or arc as it was and ends the command.
    if (convert != YesNo::Yes) co_return;
    // The conversion is written before the menu opens, so it stands even if no option is chosen
    // afterwards.
    rewrite(ctx, *e, asPolyline(*e), "convertir en polilínea");
  }
  for (;;) {
    e = editable(ctx, handle);
    if (!e || !e->is<LwPolyline>()) co_return;
    const LwPolyline& pl = e->get<LwPolyline>();
    // Only the choice that would change something is offered: a closed polyline can be opened, an
    // open one closed.
    const std::vector<PeditOption> options{pl.closed ? PeditOption::Open : PeditOption::Close,
                                           PeditOption::Join, PeditOption::Width,
                                           PeditOption::Reverse};
    auto option = co_await ctx.getKeyword("Indique una opción", options);
    if (!option) co_return;
    // Read again after the prompt, so the edit starts from the current record and not from the one
    // used to build the menu.
    e = editable(ctx, handle);
    if (!e || !e->is<LwPolyline>()) co_return;
    LwPolyline edited = e->get<LwPolyline>();
    if (*option == PeditOption::Close || *option == PeditOption::Open) {
      // Two vertices make a single segment, and closing it would only run back over itself, so at
      // least three are needed.
      if (*option == PeditOption::Close && edited.vertices.size() < 3) {
        ctx.log("Una polilínea de un solo segmento no se puede cerrar.");
        continue;
      }
      edited.closed = *option == PeditOption::Close;
      rewrite(ctx, *e, std::move(edited), "editar polilínea");
    } else if (*option == PeditOption::Width) {
      DistanceOptions<> wOpts{.defaultValue = edited.width};
      auto w = co_await ctx.getDistance("Precise grosor nuevo para todos los segmentos", wOpts);
      // Zero is a valid width; a negative or non-finite value, or no answer, returns to the menu
      // with nothing written.
      if (!w.hasValue() || !(w.value() >= 0) || !std::isfinite(w.value())) continue;
      e = editable(ctx, handle);
      if (!e) co_return;
      // The copy made before the width prompt is replaced, so only the width changes and the other
      // fields come from the current record.
      edited = e->get<LwPolyline>();
      edited.width = w.value();
      rewrite(ctx, *e, std::move(edited), "editar polilínea");
    } else if (*option == PeditOption::Reverse) {
      // The width and the closed flag stay as they are; only the vertex list is replaced.
      edited.vertices = reversedPolyline(edited.vertices, edited.closed);
      rewrite(ctx, *e, std::move(edited), "editar polilínea");
    } else if (*option == PeditOption::Join) {
      // A closed polyline has no free ends for other objects to meet, so this is refused before
      // any objects are asked for.
      if (edited.closed) {
        ctx.log("Abre antes la polilínea para juntarle otros objetos.");
        continue;
      }
      const std::vector<Handle> chosen = co_await ctx.getSelection("Designe objetos para juntar");
      e = editable(ctx, handle);
      if (!e) co_return;
      const JoinedChain chain = joinChain(*chainVertices(*e), joinCandidates(ctx, chosen, handle));
      // An empty list means that nothing was attached, so no transaction is opened and the menu
      // returns.
      if (chain.joined.empty()) {
        ctx.log(
            "No se ha unido ningún objeto: sus extremos deben coincidir con los de la "
            "polilínea.");
        continue;
      }
      // The chain takes over the width of the edited polyline, whatever the joined objects had.
      writeChain(ctx, *e, chain, e->get<LwPolyline>().width, false, "juntar");
      ctx.log(counted(chain.joined.size(), "{n} segmentos añadidos a la polilínea.",
                      "{n} segmento añadido a la polilínea."));
    }
  }
}

}  // namespace tessaro::modify
