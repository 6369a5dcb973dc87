/*
 * Draws one circle, with the way of fixing it chosen at the first prompt. circle() asks for the
 * centre or a keyword and hands over to one coroutine, which asks for the rest, works out centre
 * and radius, and adds the entity. The flat cases end in makeCircle, while the circle through
 * three points in space writes its own entity with its own OCS. Both paths store the radius in the
 * shared drawDefaults(), from which the later radius and diameter prompts take their offer. A
 * prompt that yields no usable value ends the routine with nothing drawn.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <variant>
#include <vector>

#include "draw/draw_routines.h"
#include "draw/draw_support.h"
#include "draw/plane_circle.h"
#include "draw/tangent_circles.h"
#include "tessaro/commands/draw_commands.h"
#include "tessaro/geom/arcs.h"

namespace tessaro::draw {

// The Spanish strings are the same ones passed to the prompts and the log below, so a wording
// changed here has to change there too.
TESSARO_TRANSLATIONS(drawCircle,
                     {
                         {"Precise punto central para círculo o",
                          "Specify center point for circle or"},
                         {"Precise radio de círculo o", "Specify radius of circle or"},
                         {"Precise diámetro de círculo", "Specify diameter of circle"},
                         {"Precise primer punto final del diámetro del círculo",
                          "Specify first end point of circle's diameter"},
                         {"Precise segundo punto final del diámetro del círculo",
                          "Specify second end point of circle's diameter"},
                         {"Precise primer punto en círculo", "Specify first point on circle"},
                         {"Precise segundo punto en círculo", "Specify second point on circle"},
                         {"Precise tercer punto en círculo", "Specify third point on circle"},
                         {"Los tres puntos están alineados.", "The three points are collinear."},
                         {"Precise punto en objeto para primera tangente de círculo",
                          "Specify point on object for first tangent of circle"},
                         {"Precise punto en objeto para segunda tangente de círculo",
                          "Specify point on object for second tangent of circle"},
                         {"Precise punto en objeto para tercera tangente de círculo",
                          "Specify point on object for third tangent of circle"},
                         {"Designe una línea, un arco, un círculo o una polilínea.",
                          "Select a line, an arc, a circle or a polyline."},
                         {"Precise radio de círculo", "Specify radius of circle"},
                         {"No hay ningún círculo de ese radio tangente a los dos objetos.",
                          "There is no circle of that radius tangent to both objects."},
                         {"No hay ningún círculo tangente a los tres objetos.",
                          "There is no circle tangent to the three objects."},
                     });
namespace {

// ThreePoints and InSpace ask for the same three points and differ only in how the heights are
// used. Diameter is not offered at the first prompt, since it needs a centre.
enum class CircleOption {
  ThreePoints,
  TwoPoints,
  TangentTangentRadius,
  ThreeTangents,
  InSpace,
  Diameter
};
TESSARO_KEYWORDS(CircleOption, {
                                   {CircleOption::ThreePoints, {"3P", "3P"}, {"3P", "3P"}},
                                   {CircleOption::TwoPoints, {"2P", "2P"}, {"2P", "2P"}},
                                   {CircleOption::TangentTangentRadius, {"Ttr", "T"}, {"Ttr", "T"}},
                                   {CircleOption::ThreeTangents, {"Ttt", "TTT"}, {"Ttt", "TTT"}},
                                   {CircleOption::InSpace, {"3P3d", "3D"}, {"3P3d", "3D"}},
                                   {CircleOption::Diameter, {"Diámetro", "D"}, {"Diameter", "D"}},
                               });

// Does not check r: the callers that take a typed distance turn away zero and negative values
// first. The height goes to addOne, which attaches an OCS only when z is not 0. The radius is
// remembered after the circle has been added.
void makeCircle(CommandContext& ctx, Point2 c, double r, double z) {
  addOne(ctx, "crear", Circle{c, r}, z);
  drawDefaults().circleRadius = r;
}

// Gives all three points or none, so a caller never has to deal with a partial set.
Task<std::optional<std::array<Point3, 3>>> threePoints(CommandContext& ctx) {
  static const char* prompts[3] = {"Precise primer punto en círculo",
                                   "Precise segundo punto en círculo",
                                   "Precise tercer punto en círculo"};
  std::array<Point3, 3> pts;
  for (int i = 0; i < 3; ++i) {
    auto p = co_await ctx.getPoint3(prompts[i]);
    if (!p.hasValue()) co_return std::nullopt;
    // Rounding noise in the height is dropped here: at x = 100 a z of 1e-13 becomes exactly 0, and
    // addOne's test for z == 0 then leaves the circle without an OCS.
    pts[i] = cleaned(p.value());
  }
  co_return pts;
}

Task<void> byCentre(CommandContext& ctx, Point3 c3) {
  const Point2 c = geom::xy(c3);
  // A reference into the shared defaults, not a copy, so the offer is read from the same field
  // that makeCircle writes.
  double& remembered = drawDefaults().circleRadius;
  for (;;) {
    DistanceOptions<CircleOption> opts{
        .keywords = {CircleOption::Diameter}, .base = c3, .defaultValue = remembered};
    // The radius shown is the distance in plan, so the height of the cursor does not count.
    opts.preview = [c](Point3 p) { return previewOf(Circle{c, geom::distance(c, geom::xy(p))}); };
    auto r = co_await ctx.getDistance("Precise radio de círculo o", opts);
    if (r.is(CircleOption::Diameter)) {
      // The default is kept as a radius, so it is doubled for the offer and the answer halved: a
      // remembered 5 is offered as 10, and 10 gives radius 5 again.
      DistanceOptions dopts{.base = c3, .defaultValue = 2 * remembered};
      auto d = co_await ctx.getDistance("Precise diámetro de círculo", dopts);
      if (d.hasValue() && d.value() > 0) makeCircle(ctx, c, d.value() / 2, c3.z);
      co_return;
    }
    if (r.isKeyword()) continue;
    if (r.hasValue() && r.value() > 0) makeCircle(ctx, c, r.value(), c3.z);
    co_return;
  }
}

// The first end is taken with its height, which becomes the circle's; the second is taken in plan
// only. Ends at (0, 0) and (6, 8) give d = 10, centre (3, 4) and radius 5. Coinciding ends give d
// = 0 and no circle.
Task<void> byDiameter(CommandContext& ctx) {
  auto a = co_await ctx.getPoint3("Precise primer punto final del diámetro del círculo");
  if (!a.hasValue()) co_return;
  const Point3 a3 = cleaned(a.value());
  PointOptions opts{.base = a3};
  opts.preview = [a3](Point3 b) {
    return previewOf(Circle{geom::midpoint(geom::xy(a3), geom::xy(b)),
                            geom::distance(geom::xy(a3), geom::xy(b)) / 2});
  };
  auto b = co_await ctx.getPoint("Precise segundo punto final del diámetro del círculo", opts);
  if (!b.hasValue()) co_return;
  const double d = geom::distance(geom::xy(a3), b.value());
  if (d <= 0) co_return;
  makeCircle(ctx, geom::midpoint(geom::xy(a3), b.value()), d / 2, a3.z);
}

Task<void> byThreePoints(CommandContext& ctx, bool inSpace) {
  auto pts = co_await threePoints(ctx);
  if (!pts) co_return;
  auto [a, b, c] = *pts;
  if (inSpace) {
    // All three heights count here: the points span the plane, and the result carries centre,
    // radius and the OCS that places them. No result is reported as collinear points.
    auto pc = planeCircle(a, b, c);
    if (!pc) {
      ctx.log("Los tres puntos están alineados.");
      co_return;
    }
    ctx.doc().transact("crear", [&](UcsTransaction& tx) {
      // `e` is a copy of the added entity, so the put is what brings the OCS into the drawing.
      // Both steps share one transaction and so make one change.
      Entity e = *tx.add(Circle{pc->c, pc->r});
      e.setOcs(pc->ocs);
      tx.put(e);
    });
    drawDefaults().circleRadius = pc->r;
    co_return;
  }
  // This is four times the signed area of the triangle in plan, which is 0 when the points are in
  // line. For (0, 0), (4, 0), (0, 3) the area is 6 and den is 24. Points apart only in height also
  // count as collinear here, since z is not used.
  const double den = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  auto circle = std::fabs(den) < 1e-9 ? std::nullopt
                                      : geom::circleThrough(geom::xy(a), geom::xy(b), geom::xy(c));
  if (!circle) {
    ctx.log("Los tres puntos están alineados.");
    co_return;
  }
  // The circle lies flat at the height of the first point; the heights of the other two are
  // ignored.
  makeCircle(ctx, circle->c, circle->r, a.z);
}

// `count` is 2 or 3. Two tangencies leave the radius open, so it is asked for; three fix the
// circle with no further question.
Task<void> byTangents(CommandContext& ctx, int count) {
  static const char* prompts[3] = {"Precise punto en objeto para primera tangente de círculo",
                                   "Precise punto en objeto para segunda tangente de círculo",
                                   "Precise punto en objeto para tercera tangente de círculo"};
  std::vector<TangentTarget> targets;
  double z = 0;
  for (int i = 0; i < count; ++i) {
    EntityOptions opts;
    // Returning nothing accepts the object and returning a text refuses it with that message. The
    // point {0, 0} only fills the argument, because here it matters just whether the object gives
    // a target; the target that is kept is built below from the real pick.
    opts.accept = [&ctx](const Handle& h) -> std::optional<std::string> {
      auto e = ctx.doc().entity(h);
      if (e && tangentTarget(*e, {0, 0})) return std::nullopt;
      return std::string("Designe una línea, un arco, un círculo o una polilínea.");
    };
    auto pick = co_await ctx.getEntity(prompts[i], opts);
    if (!pick.hasValue()) co_return;
    auto e = ctx.doc().entity(pick.value().handle);
    if (!e) co_return;
    auto target = tangentTarget(*e, geom::xy(pick.value().p));
    if (!target) co_return;
    // The first object alone sets the height of the result, and without an OCS it stays 0.
    if (i == 0 && e->ocs()) z = e->ocs()->elevation;
    targets.push_back(*target);
  }
  if (count == 2) {
    DistanceOptions opts{.defaultValue = drawDefaults().circleRadius};
    auto r = co_await ctx.getDistance("Precise radio de círculo", opts);
    // The radius must be positive before the solver is called, and makeCircle then remembers it
    // for the next command.
    if (!r.hasValue() || r.value() <= 0) co_return;
    auto best = circleTangentToTwo(targets[0], targets[1], r.value());
    if (!best) {
      ctx.log("No hay ningún círculo de ese radio tangente a los dos objetos.");
      co_return;
    }
    makeCircle(ctx, best->c, best->r, z);
    co_return;
  }
  auto best = circleTangentToThree(targets[0], targets[1], targets[2]);
  if (!best) {
    ctx.log("No hay ningún círculo tangente a los tres objetos.");
    co_return;
  }
  makeCircle(ctx, best->c, best->r, z);
}

}  // namespace

Task<void> circle(CommandContext& ctx) {
  PointOptions<CircleOption> opts{.keywords = {CircleOption::ThreePoints, CircleOption::TwoPoints,
                                               CircleOption::TangentTangentRadius,
                                               CircleOption::ThreeTangents, CircleOption::InSpace}};
  auto a = co_await ctx.getPoint3("Precise punto central para círculo o", opts);
  if (a.isNone()) co_return;
  // Each keyword branch returns, so only an answer that matched none of them gets to the centre
  // case at the end.
  if (a.is(CircleOption::ThreePoints)) co_return co_await byThreePoints(ctx, false);
  if (a.is(CircleOption::InSpace)) co_return co_await byThreePoints(ctx, true);
  if (a.is(CircleOption::TwoPoints)) co_return co_await byDiameter(ctx);
  if (a.is(CircleOption::TangentTangentRadius)) co_return co_await byTangents(ctx, 2);
  if (a.is(CircleOption::ThreeTangents)) co_return co_await byTangents(ctx, 3);
  if (a.hasValue()) co_await byCentre(ctx, cleaned(a.value()));
}

}  // namespace tessaro::draw
