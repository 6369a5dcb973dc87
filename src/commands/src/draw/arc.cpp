/*
 * Draws an arc from the points, angles and radii given at the prompts. The first two answers
 * choose the construction, whose coroutine returns an arc or nothing, and a shared last step adds
 * it or logs that the data are not valid. The construction in space adds its own entity, because
 * its arc needs the plane through its three points. Arcs run counter-clockwise from start to end,
 * so a clockwise request is met by swapping the ends.
 */
#include <cmath>

#include "draw/draw_routines.h"
#include "draw/draw_support.h"
#include "draw/plane_circle.h"
#include "tessaro/geom/angle.h"
#include "tessaro/geom/arcs.h"

namespace tessaro::draw {

// The first text of each pair is the one the code below passes to its prompts and logs, so both
// places must be changed together.
TESSARO_TRANSLATIONS(drawArc,
                     {
                         {"Arco no válido con esos datos.", "Invalid arc for those values."},
                         {"Precise punto inicial del arco o", "Specify start point of arc or"},
                         {"Precise punto inicial del arco", "Specify start point of arc"},
                         {"Precise segundo punto del arco o", "Specify second point of arc or"},
                         {"Precise segundo punto del arco", "Specify second point of arc"},
                         {"Precise punto final del arco", "Specify end point of arc"},
                         {"Precise punto final del arco o", "Specify end point of arc or"},
                         {"Precise centro del arco", "Specify center point of arc"},
                         {"Precise centro del arco o", "Specify center point of arc or"},
                         {"Precise ángulo incluido", "Specify included angle"},
                         {"Precise radio del arco", "Specify radius of arc"},
                         {"Los tres puntos están alineados.", "The three points are collinear."},
                     });
namespace {

// One enumeration serves all the prompts of the command; each prompt accepts only those it lists
// in its options.
enum class ArcOption { Center, InSpace, End, Angle, Radius };
TESSARO_KEYWORDS(ArcOption, {
                                {ArcOption::Center, {"Centro", "C"}, {"Center", "C"}},
                                {ArcOption::InSpace, {"3P3d", "3D"}, {"3P3d", "3D"}},
                                {ArcOption::End, {"Final", "F"}, {"End", "E"}},
                                {ArcOption::Angle, {"Ángulo", "A"}, {"Angle", "A"}},
                                {ArcOption::Radius, {"Radio", "R"}, {"Radius", "R"}},
                            });

using geom::angleTo;

// The radius comes from `from` alone, and `to` gives just a direction. With the centre at (0,0),
// from (2,0) to (0,5) gives radius 2 from 0 to π/2.
Arc ccwArc(Point2 c, Point2 from, Point2 to) {
  return Arc{c, geom::distance(c, from), geom::normalizeAngle(angleTo(c, from)),
             geom::normalizeAngle(angleTo(c, to))};
}

// The centre on the chord's perpendicular bisector at signed radius r (left of from→to when
// positive); none when the radius is shorter than half the chord.
std::optional<Point2> bisectorCentre(Point2 from, Point2 to, double r) {
  const double h = geom::distance(from, to) / 2;
  if (h <= 0 || std::fabs(r) < h) return std::nullopt;
  // Pythagoras on half the chord: a chord of 6 and a radius of 5 put the centre 4 from the chord's
  // midpoint. On the left, the counter-clockwise arc from→to is the short one; on the right, with
  // r = -5, it is the long one.
  const double off = std::sqrt(std::max(0.0, r * r - h * h));
  const Point2 left = geom::perpendicular(geom::unit(to - from));
  return geom::midpoint(from, to) + left * (r > 0 ? off : -off);
}

void invalid(CommandContext& ctx) {
  ctx.log("Arco no válido con esos datos.");
}

void store(CommandContext& ctx, std::optional<Arc> a, double z) {
  // Written as a negated comparison so that a NaN radius is refused along with zero and negative
  // ones.
  if (!a || !(a->r > 0) || !std::isfinite(a->r)) return invalid(ctx);
  addOne(ctx, "crear", *a, z);
}

// The end point prompt also takes an included angle. An empty result covers a cancelled prompt as
// well as unusable data, and the caller reports both the same way.
Task<std::optional<Arc>> fromStartAndCentre(CommandContext& ctx, Point2 s, Point3 c3) {
  const Point2 c = geom::xy(c3);
  if (geom::distance(s, c) <= 0) co_return std::nullopt;
  PointOptions<ArcOption> opts{.keywords = {ArcOption::Angle}, .base = c3};
  opts.preview = [s, c](Point3 p) { return previewOf(ccwArc(c, s, geom::xy(p))); };
  auto p = co_await ctx.getPoint("Precise punto final del arco o", opts);
  if (p.is(ArcOption::Angle)) {
    auto a = co_await ctx.getAngle("Precise ángulo incluido");
    if (!a.hasValue() || std::fabs(a.value()) <= 1e-9) co_return std::nullopt;
    const double a0 = angleTo(c, s), r = geom::distance(c, s);
    // A negative angle sweeps clockwise from the start point, so the start becomes the arc's end:
    // a start at 90° with an angle of -30° is stored as 60° to 90°.
    const double lo = a.value() > 0 ? a0 : a0 + a.value();
    const double hi = a.value() > 0 ? a0 + a.value() : a0;
    co_return Arc{c, r, geom::normalizeAngle(lo), geom::normalizeAngle(hi)};
  }
  if (!p.hasValue() || geom::distance(p.value(), c) <= 0) co_return std::nullopt;
  co_return ccwArc(c, s, p.value());
}

// The third prompt decides the method: a centre, a radius or an included angle. The start and end
// points stay on the arc in all three.
Task<std::optional<Arc>> fromStartAndEnd(CommandContext& ctx, Point2 s) {
  auto e = co_await ctx.getPoint("Precise punto final del arco");
  if (!e.hasValue()) co_return std::nullopt;
  const Point2 end = e.value();
  PointOptions<ArcOption> opts{.keywords = {ArcOption::Angle, ArcOption::Radius}};
  auto c = co_await ctx.getPoint("Precise centro del arco o", opts);
  if (c.is(ArcOption::Radius)) {
    auto r = co_await ctx.getDistance("Precise radio del arco");
    if (!r.hasValue()) co_return std::nullopt;
    // The radius keeps its sign: a positive one gives the short arc from start to end, a negative
    // one the long arc.
    auto centre = bisectorCentre(s, end, r.value());
    if (!centre) co_return std::nullopt;
    co_return ccwArc(*centre, s, end);
  }
  if (c.is(ArcOption::Angle)) {
    auto a = co_await ctx.getAngle("Precise ángulo incluido");
    if (!a.hasValue() || std::fabs(a.value()) <= 1e-9) co_return std::nullopt;
    const double sweep = std::fabs(a.value());
    // The chord is 2·r·sin(sweep/2), solved here for r. A chord of 2 with a sweep of 270° gives 2
    // / (2·0.7071), about 1.414.
    const double r = geom::distance(s, end) / (2 * std::sin(sweep / 2));
    const Point2 from = a.value() > 0 ? s : end, to = a.value() > 0 ? end : s;
    // Beyond half a turn the centre must lie on the other side of the chord, which the negative
    // radius asks for. The ends were swapped above for a negative angle, so the arc can still run
    // counter-clockwise.
    auto centre = bisectorCentre(from, to, sweep > geom::kPi ? -r : r);
    if (!centre) co_return std::nullopt;
    co_return ccwArc(*centre, from, to);
  }
  if (!c.hasValue()) co_return std::nullopt;
  const Point2 m = geom::midpoint(s, end);
  const Point2 n = geom::perpendicular(geom::unit(end - s));
  // The picked centre is projected onto the chord's perpendicular bisector, so that both ends are
  // equally far from it. For ends (0,0) and (4,0), a pick at (3,5) gives the centre (2,5).
  const Point2 centre = m + n * geom::dot(c.value() - m, n);
  co_return ccwArc(centre, s, end);
}

Task<void> inSpace(CommandContext& ctx) {
  static const char* prompts[3] = {"Precise punto inicial del arco",
                                   "Precise segundo punto del arco",
                                   "Precise punto final del arco"};
  Point3 p[3];
  for (int i = 0; i < 3; ++i) {
    auto a = co_await ctx.getPoint3(prompts[i]);
    if (!a.hasValue()) co_return;
    p[i] = cleaned(a.value());
  }
  auto pc = planeCircle(p[0], p[1], p[2]);
  if (!pc) {
    ctx.log("Los tres puntos están alineados.");
    co_return;
  }
  // The turn at the second point tells which way the three points run in their plane. For a
  // clockwise turn the ends are swapped; otherwise the arc would cover the other part of the
  // circle and miss the second point.
  const bool ccw = geom::cross(pc->b - pc->a, pc->e - pc->b) > 0;
  const Arc arc = ccw ? ccwArc(pc->c, pc->a, pc->e) : ccwArc(pc->c, pc->e, pc->a);
  // The arc's numbers are coordinates in the plane of the three points, so it needs that plane's
  // OCS to stand where they are. Adding it and setting the OCS share one transaction.
  ctx.doc().transact("crear", [&](UcsTransaction& tx) {
    Entity e = *tx.add(arc);
    e.setOcs(pc->ocs);
    tx.put(e);
  });
}

}  // namespace

Task<void> arc(CommandContext& ctx) {
  PointOptions<ArcOption> first{.keywords = {ArcOption::Center, ArcOption::InSpace}};
  auto a = co_await ctx.getPoint3("Precise punto inicial del arco o", first);
  if (a.isNone()) co_return;
  if (a.is(ArcOption::InSpace)) co_return co_await inSpace(ctx);
  if (a.is(ArcOption::Center)) {
    auto c = co_await ctx.getPoint3("Precise centro del arco");
    if (!c.hasValue()) co_return;
    const Point3 c3 = cleaned(c.value());
    auto s = co_await ctx.getPoint("Precise punto inicial del arco");
    if (!s.hasValue()) co_return;
    auto result = co_await fromStartAndCentre(ctx, s.value(), c3);
    // When the centre is given first, the arc takes the centre's height. The other flat
    // constructions take the height of the start point.
    co_return store(ctx, result, c3.z);
  }
  if (!a.hasValue()) co_return;
  const Point3 s3 = cleaned(a.value());
  const Point2 s = geom::xy(s3);
  PointOptions<ArcOption> second{.keywords = {ArcOption::Center, ArcOption::End}, .base = s3};
  auto b = co_await ctx.getPoint("Precise segundo punto del arco o", second);
  if (b.is(ArcOption::Center)) {
    auto c = co_await ctx.getPoint("Precise centro del arco");
    if (!c.hasValue()) co_return;
    auto result = co_await fromStartAndCentre(ctx, s, {c.value().x, c.value().y, s3.z});
    co_return store(ctx, result, s3.z);
  }
  if (b.is(ArcOption::End)) {
    auto result = co_await fromStartAndEnd(ctx, s);
    co_return store(ctx, result, s3.z);
  }
  if (!b.hasValue()) co_return;
  const Point2 mid = b.value();
  PointOptions third;
  // While the cursor is in line with the first two points no circle passes through them, and the
  // preview stays empty.
  third.preview = [s, mid](Point3 e) {
    auto arc = geom::arcThrough(s, mid, geom::xy(e));
    return arc ? previewOf(Arc{arc->c, arc->r, arc->start, arc->end}) : Preview{};
  };
  auto e = co_await ctx.getPoint("Precise punto final del arco", third);
  if (!e.hasValue()) co_return;
  auto through = geom::arcThrough(s, mid, e.value());
  std::optional<Arc> result;
  // Without a circle through the points the result stays empty, and store logs the message instead
  // of adding an arc.
  if (through) result = Arc{through->c, through->r, through->start, through->end};
  store(ctx, result, s3.z);
}

}  // namespace tessaro::draw
