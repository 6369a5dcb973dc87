/*
 * Runs the stretch command as one coroutine: two corners fix a window, the flat, editable objects
 * that cross it are gathered, and a base and a second point give the displacement. The preview and
 * the final transaction pass the same records and window through geom::stretchEntity, so both
 * follow the same rule for which points move. The drawing's entities are written only in that last
 * transaction, and a prompt that brings no value throws CancelError before it.
 */
#include <algorithm>
#include <unordered_set>

#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/base/counted.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/geom/bounds.h"
#include "tessaro/geom/hittest.h"
#include "tessaro/geom/planarity.h"
#include "tessaro/geom/stretch.h"
#include "tessaro/geom/vec.h"

namespace tessaro::modify {

TESSARO_TRANSLATIONS(
    modifyStretch,
    {
        {"Designe los objetos a estirar con una ventana de captura: solo se mueven los puntos "
         "que queden dentro.",
         "Select the objects to stretch with a crossing window: only the points inside it move."},
        {"Precise primera esquina de la ventana", "Specify first corner of the window"},
        {"Precise esquina opuesta", "Specify opposite corner"},
        {"estirar", "stretch"},
    });

namespace {

// At most this many objects are drawn stretched while the second point is asked.
constexpr std::size_t kStretchPreview = 300;

std::vector<std::pair<Point2, Point2>> rectangle(Point2 a, Point2 b) {
  // The two corners not given: a = (0, 0) and b = (4, 3) make c = (4, 0) and d = (0, 3), and the
  // four sides form a closed loop.
  const Point2 c{b.x, a.y}, d{a.x, b.y};
  return {{a, c}, {c, b}, {b, d}, {d, a}};
}

}  // namespace

Task<void> stretch(CommandContext& ctx) {
  // Objects chosen beforehand narrow the set; the window still says which points move.
  std::vector<Handle> preselected = ctx.engine().selection();
  if (!preselected.empty()) ctx.engine().setSelection({});

  ctx.log(
      "Designe los objetos a estirar con una ventana de captura: solo se mueven los puntos que "
      "queden dentro.");
  auto first = co_await ctx.getPoint("Precise primera esquina de la ventana");
  if (!first.hasValue()) throw CancelError();
  const Point2 a = first.value();
  PointOptions<> cornerOpts;
  cornerOpts.preview = [a](Point3 c) {
    Preview p;
    p.guides = rectangle(a, geom::xy(c));
    return p;
  };
  auto second = co_await ctx.getPoint("Precise esquina opuesta", cornerOpts);
  if (!second.hasValue()) throw CancelError();
  const Bounds window = geom::windowOf(a, second.value());

  // The editable, visible objects whose linework lies in or crosses the window.
  Drawing& doc = ctx.doc().drawing();
  // An empty set means no narrowing, so with no earlier selection all the entities are candidates.
  const std::unordered_set<Handle> narrowed(preselected.begin(), preselected.end());
  std::vector<EntityPtr> objects;
  for (const EntityPtr& e : ctx.doc().entities()) {
    if (!narrowed.empty() && !narrowed.count(e->handle)) continue;
    // Editability is asked of the Drawing's own record, found by handle, while flatness and
    // crossing are tested on the record that is stretched later.
    const EntityPtr world = doc.entity(e->handle);
    if (!world || !doc.isEditable(*world) || !geom::isFlat(*e)) continue;
    if (geom::crossesWindow(*e, window)) objects.push_back(e);
  }
  if (objects.empty()) {
    sayNothingSelected(ctx);
    co_return;
  }
  ctx.log(counted(objects.size(), "{n} objetos designados.", "{n} objeto designado."));
  auto& lit = ctx.engine().pendingSelection();
  lit.clear();
  for (const EntityPtr& e : objects) lit.push_back(e->handle);
  ctx.engine().notify();

  auto from = co_await ctx.getPoint("Precise punto base");
  if (!from.hasValue()) throw CancelError();
  const Point2 base = from.value();
  PointOptions<> toOpts;
  toOpts.base = Point3{base.x, base.y, 0};
  // Caps the cost of each preview: of 1000 objects the first 300 are drawn, while the transaction
  // below still goes through all of them.
  const std::vector<EntityPtr> shown(
      objects.begin(), objects.begin() + std::ptrdiff_t(std::min(objects.size(), kStretchPreview)));
  toOpts.preview = [shown, window, base](Point3 c) {
    Preview p;
    const Point2 d = geom::xy(c) - base;
    for (const EntityPtr& e : shown)
      if (auto moved = geom::stretchEntity(*e, window, d))
        p.geometry.push_back(std::make_shared<const Entity>(std::move(*moved)));
    return p;
  };
  auto to = co_await ctx.getPoint("Precise segundo punto", toOpts);
  if (!to.hasValue()) throw CancelError();
  // The displacement is a difference of points: from (2, 1) to (5, 1) it is (3, 0).
  const Point2 d = to.value() - base;
  ctx.doc().transact("estirar", [&](UcsTransaction& tx) {
    for (const EntityPtr& e : objects) {
      if (!doc.entity(e->handle)) continue;  // gone since it was chosen
      if (auto moved = geom::stretchEntity(*e, window, d)) tx.put(std::move(*moved));
    }
  });
}

}  // namespace tessaro::modify
