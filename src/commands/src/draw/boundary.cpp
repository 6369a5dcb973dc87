/*
 * Asks for internal points until Enter and draws the contour found around each as closed
 * polylines. The entities to search are gathered once, before the first prompt, so panning or
 * zooming during the command does not change them. Each new polyline joins that list, so later
 * picks take it into account.
 */
#include <vector>

#include "draw/draw_routines.h"
#include "draw/draw_support.h"
#include "tessaro/commands/contours.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/geom/entity_bounds.h"

namespace tessaro::draw {

TESSARO_TRANSLATIONS(drawBoundary,
                     {
                         {"Designe punto interno", "Pick internal point"},
                         {"Terminar", "Finish"},
                         {"No se ha encontrado un contorno cerrado alrededor de ese punto.",
                          "No closed boundary was found around that point."},
                         {"CONTORNO ha creado {n} polilíneas.", "BOUNDARY created {n} polylines."},
                         {"contorno", "boundary"},
                     });

namespace {

// Boxes that only touch count as overlapping, while an empty box overlaps nothing.
bool overlaps(const Bounds& a, const Bounds& b) {
  return !a.empty() && !b.empty() && a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY &&
         b.minY <= a.maxY;
}

// The visible entities over the view (all visible ones when the view is unknown), in the UCS.
std::vector<EntityPtr> candidates(CommandContext& ctx) {
  Drawing& doc = ctx.doc().drawing();
  std::optional<Bounds> view;
  // The engine's callback may be unset, and then no entity is left out for its position.
  if (ctx.engine().visibleArea) view = ctx.engine().visibleArea();
  std::vector<EntityPtr> out;
  for (const auto& e : doc.entities()) {
    if (!doc.isVisible(*e)) continue;
    // The bounds are taken from the entity as the drawing stores it, before the conversion to the
    // UCS, because they are compared with the view's box.
    if (view && !overlaps(geom::entityBounds(*e), *view)) continue;
    out.push_back(ctx.doc().toUcs(e));
  }
  return out;
}

}  // namespace

Task<void> boundary(CommandContext& ctx) {
  std::vector<EntityPtr> found = candidates(ctx);
  std::size_t made = 0;
  for (;;) {
    PointOptions opts{.enterLabel = std::string("Terminar")};
    auto p = co_await ctx.getPoint("Designe punto interno", opts);
    if (p.isNone()) break;
    // An answer that is neither a point nor Enter asks again.
    if (!p.hasValue()) continue;
    auto contour = findContour(found, p.value());
    if (!contour) {
      ctx.log("No se ha encontrado un contorno cerrado alrededor de ese punto.");
      continue;
    }
    ctx.doc().transact("contorno", [&](UcsTransaction& tx) {
      // The outer contour and its islands are added in one transaction per pick.
      for (const auto& loop : contour->loops) found.push_back(tx.add(LwPolyline{loop, true, 0}));
    });
    // Islands count too: a contour with two islands adds 3.
    made += contour->loops.size();
  }
  if (made > 0) ctx.log(t("CONTORNO ha creado {n} polilíneas.", {{"n", made}}));
}

}  // namespace tessaro::draw
