/*
 * Creates construction lines and rays, which differ here only in a flag on the same entity type. A
 * first prompt fixes either a base point or, for lines, a direction chosen by keyword; a loop then
 * adds one entity for each through point until Enter. Base-and-point input passes through one
 * helper, used for both the live preview and the final entity, so the two agree on geometry.
 * Fixed-direction lines skip that helper, since their direction is already known.
 */
#include <cmath>

#include "draw/draw_routines.h"
#include "draw/draw_support.h"

namespace tessaro::draw {

TESSARO_TRANSLATIONS(drawXline,
                     {
                         {"Precise un punto o", "Specify a point or"},
                         {"Indique ángulo de línea auxiliar", "Enter angle of construction line"},
                         {"Precise punto a atravesar", "Specify through point"},
                         {"Precise punto inicial", "Specify start point"},
                         {"Salir", "Exit"},
                         {"rayo", "ray"},
                     });
namespace {

enum class XlineOption { Horizontal, Vertical, Angle };
TESSARO_KEYWORDS(XlineOption, {
                                  {XlineOption::Horizontal, {"Hor", "H"}, {"Hor", "H"}},
                                  {XlineOption::Vertical, {"Ver", "V"}, {"Ver", "V"}},
                                  {XlineOption::Angle, {"Ang", "A"}, {"Ang", "A"}},
                              });

// The construction line (or ray) from `from` towards `to`; none when they coincide.
std::optional<XLine> lineThrough(Point3 from, Point3 to, bool isRay) {
  const Point3 d = to - from;
  // The tolerance grows with the largest coordinate, because doubles lose absolute precision far
  // from the origin. Near the origin it is 1e-12; at coordinates around 1,000,000 it is 1e-6.
  const double scale = std::max({1.0, std::fabs(from.x), std::fabs(from.y), std::fabs(from.z),
                                 std::fabs(to.x), std::fabs(to.y), std::fabs(to.z)});
  if (geom::length(d) <= 1e-12 * scale) return std::nullopt;
  XLine x;
  x.p = geom::xy(from);
  if (from.z != 0) x.z = from.z;
  const Point3 u = geom::unit(d);
  const Point2 flat{u.x, u.y};
  // The planar direction must stay a unit vector even for a line parallel to Z, where the flat
  // part vanishes and (1, 0) stands in. For a difference of (3, 0, 4), u is (0.6, 0, 0.8), d
  // becomes (1, 0) and dir keeps the full u.
  x.d = geom::length(flat) > 0 ? geom::unit(flat) : Point2{1, 0};
  if (u.z != 0) x.dir = u;
  if (isRay) x.ray = true;
  return x;
}

}  // namespace

Task<void> xline(CommandContext& ctx) {
  PointOptions<XlineOption> first{
      .keywords = {XlineOption::Horizontal, XlineOption::Vertical, XlineOption::Angle}};
  auto a = co_await ctx.getPoint3("Precise un punto o", first);
  if (a.isNone()) co_return;
  if (a.isKeyword()) {
    // Zero already serves the horizontal case, so only the other two keywords change it.
    double angle = 0;
    if (a.is(XlineOption::Vertical)) angle = M_PI / 2;
    if (a.is(XlineOption::Angle)) {
      AngleOptions opts{.defaultValue = 0.0};
      auto r = co_await ctx.getAngle("Indique ángulo de línea auxiliar", opts);
      if (!r.hasValue()) co_return;
      angle = r.value();
    }
    const Point2 d{std::cos(angle), std::sin(angle)};
    for (;;) {
      auto p = co_await ctx.getPoint3("Precise punto a atravesar");
      if (p.isNone()) co_return;
      if (!p.hasValue()) continue;
      const Point3 q = cleaned(p.value());
      XLine x{geom::xy(q), d};
      if (q.z != 0) x.z = q.z;
      addOne(ctx, "crear", x);
    }
  }
  const Point3 base = cleaned(a.value());
  for (;;) {
    PointOptions opts{.base = base};
    opts.preview = [base](Point3 c) {
      auto x = lineThrough(base, c, false);
      // With the cursor on the base point there is no direction, so the preview is empty.
      return x ? previewOf(*x) : Preview{};
    };
    auto p = co_await ctx.getPoint3("Precise punto a atravesar", opts);
    if (p.isNone()) co_return;
    if (!p.hasValue()) continue;
    // A through point that coincides with the base adds nothing and the prompt returns.
    if (auto x = lineThrough(base, cleaned(p.value()), false)) addOne(ctx, "crear", *x);
  }
}

Task<void> ray(CommandContext& ctx) {
  auto a = co_await ctx.getPoint3("Precise punto inicial");
  // Without a start point the command is cancelled by exception, where xline simply ends on Enter.
  if (!a.hasValue()) throw CancelError();
  const Point3 base = cleaned(a.value());
  for (;;) {
    PointOptions opts{.enterLabel = std::string("Salir"), .base = base};
    opts.preview = [base](Point3 c) {
      auto x = lineThrough(base, c, true);
      return x ? previewOf(*x) : Preview{};
    };
    auto p = co_await ctx.getPoint3("Precise punto a atravesar", opts);
    if (p.isNone()) co_return;
    if (!p.hasValue()) continue;
    if (auto x = lineThrough(base, cleaned(p.value()), true)) addOne(ctx, "rayo", *x);
  }
}

}  // namespace tessaro::draw
