/*
 * Builds a wipeout, a solid hatch flagged to cover what it overlaps, from points picked one by one
 * or from an existing closed polyline. The command starts with a point prompt whose keyword hands
 * control to the polyline branch. Both routes reduce their input to a plain list of corner points,
 * and one shared builder turns that list into the hatch. The drawing is touched only at the end,
 * so leaving a prompt early adds nothing.
 */
#include <vector>

#include "draw/draw_routines.h"
#include "draw/draw_support.h"
#include "tessaro/geom/arcs.h"
#include "tessaro/geom/vec.h"

namespace tessaro::draw {

TESSARO_TRANSLATIONS(drawWipeout,
                     {
                         {"Precise primer punto o", "Specify first point or"},
                         {"Designe una polilínea cerrada", "Select a closed polyline"},
                         {"Designe una polilínea cerrada.", "Select a closed polyline."},
                         {"¿Borrar la polilínea?", "Erase polyline?"},
                         {"Precise punto siguiente o", "Specify next point or"},
                         {"Cerrar", "Close"},
                         {"Una cobertura necesita al menos tres puntos.",
                          "A wipeout needs at least three points."},
                         {"cobertura", "wipeout"},
                     });
namespace {

enum class WipeoutOption { Polyline, Undo };
TESSARO_KEYWORDS(WipeoutOption,
                 {
                     {WipeoutOption::Polyline, {"Polilínea", "P"}, {"Polyline", "P"}},
                     {WipeoutOption::Undo, {"desHacer", "H"}, {"Undo", "U"}},
                 });

// The outline is stored without repeating its first point at the end, and all of it goes into a
// single loop.
Hatch wipeoutOf(const std::vector<Point2>& outline) {
  Hatch h;
  HatchLoop loop;
  for (auto p : outline) loop.push_back({p.x, p.y, 0});
  h.loops = std::vector<HatchLoop>{loop};
  h.solid = true;
  h.pattern = "SOLID";
  h.wipeout = true;
  return h;
}

// The polyline's outline with every arc segment replaced by 8 chords.
std::vector<Point2> outlineOf(const LwPolyline& pl) {
  std::vector<Point2> out;
  const auto& v = pl.vertices;
  // The modulo joins the last vertex back to the first, so the outline is treated as closed
  // whatever the polyline's own flag says. Only the start of each segment is pushed, because the
  // next pass adds its end.
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Point2 a{v[i].x, v[i].y};
    const Point2 b{v[(i + 1) % v.size()].x, v[(i + 1) % v.size()].y};
    out.push_back(a);
    if (geom::isStraightBulge(v[i].bulge)) continue;
    auto circle = geom::bulgeCentre(a, b, v[i].bulge);
    if (!circle) continue;
    const double a0 = geom::angleTo(circle->c, a), sweep = 4 * std::atan(v[i].bulge);
    // The sweep is 4·atan(bulge), signed by direction. Bulge 1 gives a half turn, so the seven
    // inner points lie 22.5 degrees apart.
    for (int k = 1; k < 8; ++k)
      out.push_back(geom::polar(circle->c, a0 + sweep * k / 8, circle->r));
  }
  return out;
}

Task<void> fromPolyline(CommandContext& ctx) {
  auto pick = co_await ctx.getEntity("Designe una polilínea cerrada");
  if (!pick.hasValue()) co_return;
  EntityPtr e = ctx.doc().entity(pick.value().handle);
  // pl points into the entity that e holds, so e must stay in scope across the prompt below.
  const LwPolyline* pl = e ? e->as<LwPolyline>() : nullptr;
  if (!pl || !pl->closed || pl->vertices.size() < 3) {
    ctx.log("Designe una polilínea cerrada.");
    co_return;
  }
  const std::vector<YesNo> yesNo{YesNo::Yes, YesNo::No};
  auto erase = co_await ctx.getKeyword("¿Borrar la polilínea?", yesNo, YesNo::No);
  // Leaving this question unanswered drops the whole command, wipeout included; answering No still
  // creates it.
  if (!erase) co_return;
  const Hatch h = wipeoutOf(outlineOf(*pl));
  const EntityProps props{.layer = e->layer};
  // Adding and erasing share one transaction, so they are applied together.
  ctx.doc().transact("cobertura", [&](UcsTransaction& tx) {
    tx.add(h, props);
    if (*erase == YesNo::Yes) tx.remove(e->handle);
  });
}

}  // namespace

Task<void> wipeout(CommandContext& ctx) {
  PointOptions<WipeoutOption> first{.keywords = {WipeoutOption::Polyline}};
  auto a = co_await ctx.getPoint("Precise primer punto o", first);
  if (a.isNone()) co_return;
  if (a.is(WipeoutOption::Polyline)) co_return co_await fromPolyline(ctx);
  if (!a.hasValue()) co_return;
  std::vector<Point2> pts{a.value()};
  for (;;) {
    PointOptions<WipeoutOption> opts{.enterLabel = std::string("Cerrar"),
                                     .base = Point3{pts.back().x, pts.back().y, 0}};
    if (pts.size() >= 2) opts.keywords = {WipeoutOption::Undo};
    // The lambda owns a copy of the points; opts is rebuilt on each pass, so the copy is current.
    opts.preview = [pts](Point3 c) {
      auto draft = pts;
      draft.push_back(geom::xy(c));
      LwPolyline pl;
      for (auto p : draft) pl.vertices.push_back({p.x, p.y, 0});
      pl.closed = true;
      return previewOf(pl);
    };
    auto p = co_await ctx.getPoint("Precise punto siguiente o", opts);
    if (p.isNone()) break;
    if (p.is(WipeoutOption::Undo)) {
      if (pts.size() > 1) pts.pop_back();
      continue;
    }
    // A point equal to the previous one is ignored, which avoids zero-length edges.
    if (p.hasValue() && geom::distance(p.value(), pts.back()) > 0) pts.push_back(p.value());
  }
  if (pts.size() < 3) {
    ctx.log("Una cobertura necesita al menos tres puntos.");
    co_return;
  }
  addOne(ctx, "cobertura", wipeoutOf(pts));
}

}  // namespace tessaro::draw
