/*
 * Builds the command that runs when a grip is dragged. It gathers the entities that have a grip at
 * the picked place, asks for one point with a live preview, and stores the moved entities in a
 * single transaction. The targets are read before the prompt, and preview and commit both apply
 * moveGrip to those same states, so the stored result matches the last preview for the same point.
 * A vertex keyword given instead of a point hands control to another grip command.
 */
#include "tessaro/pointer/grip_stretch.h"

#include <algorithm>
#include <cmath>

#include "tessaro/base/i18n.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/geom/vec.h"
#include "tessaro/pointer/grip_menu.h"

namespace tessaro::pointer {

TESSARO_TRANSLATIONS(pointerGripStretch,
                     {
                         {"PINZAMIENTOS", "GRIPS"},
                         {"** ESTIRAR **", "** STRETCH **"},
                         {"Precise punto de estiramiento o", "Specify stretch point or"},
                     });
TESSARO_KEYWORDS(pointerGripStretch, {{"Salir", {"Exit", "X"}},
                                      {"Añadir vértice", {"Add vertex", "A"}},
                                      {"Quitar vértice", {"Remove vertex", "R"}},
                                      {"Convertir en línea", {"Convert to line", "L"}},
                                      {"Convertir en arco", {"Convert to arc", "C"}}});

namespace {

// An entity as it stood before the drag, with the grip to move on it. Each cursor position is
// computed from this state, so moves do not add up while the cursor travels.
struct Moved {
  EntityPtr before;
  int index = 0;
};

// The grip's entity and the selected entities with a grip at the grip's place (within
// 1e-9 relative: grips computed through a frame or a plane rarely agree to the last bit).
std::vector<Moved> gripTargets(const Drawing& doc, const Grip& grip,
                               const std::vector<Handle>& selection) {
  std::vector<Moved> out;
  if (auto e = doc.entity(grip.handle)) out.push_back({e, grip.index});
  // The floor of 1.0 keeps the tolerance above zero near the origin; a grip at (3000, 1000) gets
  // 4e-6.
  const double tol = 1e-9 * std::max(1.0, std::fabs(grip.p.x) + std::fabs(grip.p.y));
  for (const Handle& h : selection) {
    // Already placed first in the list above.
    if (h == grip.handle) continue;
    auto e = doc.entity(h);
    if (!e || !doc.isEditable(*e)) continue;
    for (const Grip& g : gripsOf(*e))
      if (geom::distance(g.p, grip.p) <= tol) {
        out.push_back({e, g.index});
        // One grip per entity, the first that matches: two entries would both start from the same
        // state, so neither result would hold both moves.
        break;
      }
  }
  return out;
}

// The vertex edits a polyline grip offers as keywords, with their keys.
std::vector<std::pair<GripAction, Keyword>> vertexKeywords(const Drawing& doc, const Grip& grip) {
  std::vector<std::pair<GripAction, Keyword>> out;
  const EntityPtr e = doc.entity(grip.handle);
  if (!e) return out;
  for (const GripMenuItem& item : gripMenu(*e, grip.index)) {
    switch (item.action) {
      // Stretching is what this command does without a keyword, so it is not offered as one.
      case GripAction::Stretch:
        break;
      case GripAction::AddVertex:
        out.push_back({item.action, kw("Añadir vértice", "A")});
        break;
      case GripAction::RemoveVertex:
        out.push_back({item.action, kw("Quitar vértice", "Q")});
        break;
      case GripAction::ConvertToLine:
        out.push_back({item.action, kw("Convertir en línea", "V")});
        break;
      case GripAction::ConvertToArc:
        out.push_back({item.action, kw("Convertir en arco", "V")});
        break;
    }
  }
  return out;
}

}  // namespace

CommandDefPtr gripStretchCommand(Grip grip, std::vector<Handle> selection) {
  auto def = std::make_shared<CommandDef>();
  def->name = "GRIP";
  def->label = "PINZAMIENTOS";
  // The captures live in the stored function, so the definition must outlive the task it returns.
  def->run = [grip, selection](CommandContext& ctx) -> Task<void> {
    Drawing& doc = ctx.doc().drawing();
    const std::vector<Moved> targets = gripTargets(doc, grip, selection);
    if (targets.empty()) co_return;
    ctx.engine().log("** ESTIRAR **");
    PointOptions opts;
    const auto vertexEdits = vertexKeywords(doc, grip);
    for (const auto& [action, keyword] : vertexEdits) opts.keywords.push_back(keyword);
    opts.keywords.push_back(kw("Salir", "X"));
    opts.base = ctx.doc().toUcs(Point3{grip.p.x, grip.p.y, 0});
    // The targets are copied into the preview, but ctx is held by reference and must outlive the
    // prompt.
    opts.preview = [&ctx, targets](Point3 cursor) {
      const Point3 w = ctx.doc().toWorld(cursor);
      Preview pv;
      for (const auto& m : targets)
        pv.geometry.push_back(
            std::make_shared<const Entity>(moveGrip(*m.before, m.index, {w.x, w.y})));
      return pv;
    };
    auto answer = co_await ctx.getPoint3("Precise punto de estiramiento o", std::move(opts));
    // Keywords are checked before the point, since a vertex edit replaces the stretch altogether.
    for (const auto& [action, keyword] : vertexEdits)
      if (answer.is(keyword.name)) {
        // The local pointer keeps the edit's captures alive until its task has finished.
        const CommandDefPtr edit = gripActionCommand(action, grip, selection);
        co_await edit->run(ctx);
        co_return;
      }
    // Leaving without a point ends here, before a transaction is opened.
    if (!answer.hasValue()) co_return;
    const Point3 w = ctx.doc().toWorld(answer.value());
    doc.transact(ctx.def().label, [&](Transaction& tx) {
      for (const auto& m : targets) tx.put(moveGrip(*m.before, m.index, {w.x, w.y}));
    });
  };
  return def;
}

}  // namespace tessaro::pointer
