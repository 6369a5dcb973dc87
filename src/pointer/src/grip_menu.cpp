/*
 * Lists the edits a polyline grip offers and builds the command for a chosen one. gripMenu only
 * reads the entity; the vertex edit commands fetch the polyline again when they run, compute a
 * changed one and hand it to store. Stretching goes to gripEditCommand, whose own keywords lead
 * back here for the vertex edits.
 */
#include "tessaro/pointer/grip_menu.h"

#include "tessaro/base/i18n.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/geom/arcs.h"
#include "tessaro/pointer/grip_edit.h"
#include "tessaro/pointer/polyline_grips.h"

namespace tessaro::pointer {

TESSARO_TRANSLATIONS(pointerGripMenu,
                     {
                         {"Estirar vértice", "Stretch vertex"},
                         {"Añadir vértice", "Add vertex"},
                         {"Quitar vértice", "Remove vertex"},
                         {"Estirar", "Stretch"},
                         {"Convertir en línea", "Convert to line"},
                         {"Convertir en arco", "Convert to arc"},
                         {"Precise el nuevo vértice", "Specify the new vertex"},
                         {"Precise punto medio del arco", "Specify the arc's midpoint"},
                         {"La polilínea necesita al menos dos vértices.",
                          "The polyline needs at least two vertices."},
                         {"añadir vértice", "add vertex"},
                         {"quitar vértice", "remove vertex"},
                         {"convertir en línea", "convert to line"},
                         {"convertir en arco", "convert to arc"},
                     });

// Grip indices run over the n vertices first and then over the segments, segment i - n starting at
// vertex i - n. An open polyline with 4 vertices has vertex grips 0 to 3 and segment grips 4 to 6;
// closing it adds 7. Other indices and other entities get an empty menu.
std::vector<GripMenuItem> gripMenu(const Entity& e, int index) {
  const LwPolyline* pl = e.as<LwPolyline>();
  if (!pl || index < 0) return {};
  const std::size_t n = pl->vertices.size();
  const std::size_t i = std::size_t(index);
  std::vector<GripMenuItem> out;
  const auto add = [&](GripAction a, const char* label) { out.push_back({a, t(label)}); };
  if (i < n) {
    add(GripAction::Stretch, "Estirar vértice");
    add(GripAction::AddVertex, "Añadir vértice");
    // Removal has to leave two vertices, so it needs at least three; the command tests this again
    // when it runs.
    if (n > 2) add(GripAction::RemoveVertex, "Quitar vértice");
  } else if (n >= 2 && i - n < (pl->closed ? n : n - 1)) {
    add(GripAction::Stretch, "Estirar");
    add(GripAction::AddVertex, "Añadir vértice");
    // A segment's bulge is kept at the vertex it starts from, hence i - n.
    if (geom::isStraightBulge(pl->vertices[i - n].bulge))
      add(GripAction::ConvertToArc, "Convertir en arco");
    else
      add(GripAction::ConvertToLine, "Convertir en línea");
  }
  return out;
}

namespace {

CommandDefPtr gripCommand(std::function<Task<void>(CommandContext&)> run) {
  auto def = std::make_shared<CommandDef>();
  def->name = "GRIP";
  def->label = "PINZAMIENTOS";
  def->run = std::move(run);
  return def;
}

// The grip's polyline as it is now (none when it is gone or no longer a polyline).
EntityPtr polylineOf(CommandContext& ctx, const Grip& grip) {
  EntityPtr e = ctx.doc().drawing().entity(grip.handle);
  return e && e->is<LwPolyline>() ? e : nullptr;
}

void store(CommandContext& ctx, const char* label, const Entity& before, const Entity& after) {
  // An edit that changed nothing opens no transaction.
  if (after == before) return;
  ctx.doc().drawing().transact(label, [&](Transaction& tx) { tx.put(after); });
}

// An edit through a point asked for with the edited polyline as preview.
CommandDefPtr pointEdit(Grip grip, const char* prompt, const char* label,
                        Entity (*edit)(const Entity&, int, Point2)) {
  // prompt and label are captured as bare pointers, so the texts must outlive the command, as
  // string literals do.
  return gripCommand([grip, prompt, label, edit](CommandContext& ctx) -> Task<void> {
    const EntityPtr before = polylineOf(ctx, grip);
    if (!before) co_return;
    PointOptions opts;
    opts.base = ctx.doc().toUcs(Point3{grip.p.x, grip.p.y, 0});
    // Preview and result both apply edit to the same before, so the stored polyline is what the
    // preview showed for that point.
    opts.preview = [&ctx, before, grip, edit](Point3 cursor) {
      const Point3 w = ctx.doc().toWorld(cursor);
      Preview pv;
      pv.geometry.push_back(std::make_shared<const Entity>(edit(*before, grip.index, {w.x, w.y})));
      return pv;
    };
    auto answer = co_await ctx.getPoint3(prompt, std::move(opts));
    if (!answer.hasValue()) co_return;
    const Point3 w = ctx.doc().toWorld(answer.value());
    store(ctx, label, *before, edit(*before, grip.index, {w.x, w.y}));
  });
}

}  // namespace

CommandDefPtr gripActionCommand(GripAction action, Grip grip, std::vector<Handle> selection) {
  switch (action) {
    case GripAction::Stretch:
      // Leaves the switch for gripEditCommand below, the one case that uses the selection.
      // vertexKeywords leaves Stretch out, so the two commands do not call each other in a circle.
      break;
    case GripAction::AddVertex:
      return pointEdit(grip, "Precise el nuevo vértice", "añadir vértice", &addPolylineVertex);
    case GripAction::ConvertToArc:
      return pointEdit(grip, "Precise punto medio del arco", "convertir en arco",
                       &bendPolylineSegment);
    case GripAction::ConvertToLine:
      return gripCommand([grip](CommandContext& ctx) -> Task<void> {
        if (const EntityPtr before = polylineOf(ctx, grip))
          store(ctx, "convertir en línea", *before, straightenPolylineSegment(*before, grip.index));
        co_return;
      });
    case GripAction::RemoveVertex:
      return gripCommand([grip](CommandContext& ctx) -> Task<void> {
        const EntityPtr before = polylineOf(ctx, grip);
        if (!before) co_return;
        // The polyline may have changed since the menu was built, so the count is taken from the
        // current one; removing from fewer than 3 would leave under two vertices.
        if (before->get<LwPolyline>().vertices.size() < 3)
          ctx.log("La polilínea necesita al menos dos vértices.");
        else
          store(ctx, "quitar vértice", *before, removePolylineVertex(*before, grip.index));
        co_return;
      });
  }
  return gripEditCommand(grip, std::move(selection));
}

}  // namespace tessaro::pointer
