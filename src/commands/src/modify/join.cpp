/*
 * Joins a picked line, arc or open polyline with the selected objects whose ends touch it, leaving
 * one object in their place. The source is picked and checked first, then the candidates are
 * turned into vertex lists, chained by joinChain and written back in one transaction. The result
 * goes into the source's record, while the objects taken in are removed and those that did not
 * touch stay as they were. joinCandidates and writeChain are declared in the chain header so that
 * other commands can use them.
 */
#include <algorithm>

#include "modify/join_chain.h"
#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/base/counted.h"
#include "tessaro/commands/pieces.h"

namespace tessaro::modify {

TESSARO_TRANSLATIONS(
    modifyJoin,
    {
        {"Designe objeto de origen", "Select source object"},
        {"Solo se pueden juntar líneas, arcos y polilíneas abiertas.",
         "Only lines, arcs and open polylines can be joined."},
        {"Una polilínea cerrada no se puede juntar con nada.",
         "A closed polyline cannot be joined to anything."},
        {"Designe objetos para juntarlos con el de origen", "Select objects to join to the source"},
        {"No se ha unido ningún objeto: sus extremos deben coincidir con los del objeto de origen.",
         "No object was joined: their ends must meet those of the source object."},
        {"{n} objetos unidos al de origen.", "{n} objects joined to the source."},
        {"{n} objeto unido al de origen.", "{n} object joined to the source."},
        {"juntar", "join"},
    });

// The candidates of `chosen` a chain may take: lines, arcs and open polylines other than the
// source, with their vertex lists.
std::vector<std::pair<Handle, std::vector<BulgePoint>>> joinCandidates(
    CommandContext& ctx, const std::vector<Handle>& chosen, const Handle& source) {
  std::vector<std::pair<Handle, std::vector<BulgePoint>>> out;
  for (const Handle& h : chosen) {
    // The source is often part of the selection and must not meet itself. A line from (0,0) to
    // (10,0) would match its own end, be appended backwards and come out as a closed chain of two
    // vertices.
    if (h == source) continue;
    // Objects that are gone or not editable are passed over silently, because joining would have
    // to remove them.
    const EntityPtr e = editable(ctx, h);
    if (!e) continue;
    if (auto v = chainVertices(*e)) out.emplace_back(h, std::move(*v));
  }
  return out;
}

// The chain as one record: a LINE when `asLine` and it is straight, else a polyline of `width`.
Entity chainRecord(const JoinedChain& chain, double width, bool asLine) {
  // A straight chain keeps just its two ends: (0,0), (5,0), (10,0) becomes one segment from (0,0)
  // to (10,0), and the middle vertex is dropped even when the result is a polyline.
  if (isStraightChain(chain)) {
    const BulgePoint& a = chain.vertices.front();
    const BulgePoint& b = chain.vertices.back();
    if (asLine) return Entity(Line{{a.x, a.y}, {b.x, b.y}});
    return Entity(LwPolyline{{{a.x, a.y, 0}, {b.x, b.y, 0}}, false, width});
  }
  return Entity(LwPolyline{chain.vertices, chain.closed, width});
}

// Replaces the source by the chain and removes what it took in, in one transaction.
void writeChain(CommandContext& ctx, const Entity& source, const JoinedChain& chain, double width,
                bool asLine, std::string_view label) {
  ctx.doc().transact(label, [&](UcsTransaction& tx) {
    PieceWriter pieces(ctx, tx);
    pieces.replace(source, {chainRecord(chain, width, asLine)});
    // Just the candidates the chain really used are listed in joined, so selected objects that did
    // not touch survive.
    for (const Handle& h : chain.joined) tx.remove(h);
    pieces.finish();
  });
}

Task<void> join(CommandContext& ctx) {
  EntityOptions<> opts;
  opts.accept = chainKindCheck(ctx, "Solo se pueden juntar líneas, arcos y polilíneas abiertas.");
  auto pick = co_await ctx.getEntity("Designe objeto de origen", opts);
  if (!pick.hasValue()) co_return;
  const EntityPtr source = ctx.doc().entity(pick.value().handle);
  if (!source) co_return;
  // Checked before the second prompt, so the user is not asked for objects that could never be
  // joined. chainVertices also gives no list for a closed polyline.
  if (const auto* pl = source->as<LwPolyline>(); pl && pl->closed) {
    ctx.log("Una polilínea cerrada no se puede juntar con nada.");
    co_return;
  }
  const std::vector<Handle> chosen =
      co_await ctx.getSelection("Designe objetos para juntarlos con el de origen");
  // The source is read again after the selection, this time through editable, so it must still
  // exist and be editable. The candidates are read the same way, which puts both sides in the same
  // coordinates before their ends are compared.
  const EntityPtr now = editable(ctx, source->handle);
  if (!now) co_return;
  const JoinedChain chain =
      joinChain(*chainVertices(*now), joinCandidates(ctx, chosen, now->handle));
  if (chain.joined.empty()) {
    ctx.log(
        "No se ha unido ningún objeto: sus extremos deben coincidir con los del objeto de "
        "origen.");
    co_return;
  }
  // The chain has one width, that of the source. A line or arc has none and gives 0, and the
  // widths of joined polylines are not kept.
  const auto* pl = now->as<LwPolyline>();
  writeChain(ctx, *now, chain, pl ? pl->width : 0, true, "juntar");
  ctx.log(counted(chain.joined.size(), "{n} objetos unidos al de origen.",
                  "{n} objeto unido al de origen."));
}

}  // namespace tessaro::modify
