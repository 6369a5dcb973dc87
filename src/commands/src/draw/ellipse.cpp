/*
 * Draws an ellipse, or an arc of one, from one axis and a distance to the other. Both ways of
 * giving the axis, by its two ends or by centre and one end, come down to a centre and a half-axis
 * vector. ellipseOf turns these and the distance into the record, for the preview as well as the
 * result. In arc mode two angles are then asked for and paramOf turns them into the start and end
 * parameters.
 */
#include <cmath>

#include "draw/draw_routines.h"
#include "draw/draw_support.h"
#include "tessaro/geom/angle.h"

namespace tessaro::draw {

TESSARO_TRANSLATIONS(drawEllipse,
                     {
                         {"Precise punto final de eje de elipse o",
                          "Specify axis endpoint of ellipse or"},
                         {"Precise punto final de eje de arco elíptico o",
                          "Specify axis endpoint of elliptical arc or"},
                         {"Precise centro de elipse", "Specify center of ellipse"},
                         {"Precise punto final de eje", "Specify endpoint of axis"},
                         {"Precise otro punto final del eje", "Specify other endpoint of axis"},
                         {"Precise distancia al otro eje", "Specify distance to other axis"},
                         {"Precise ángulo inicial", "Specify start angle"},
                         {"Precise ángulo final", "Specify end angle"},
                         {"Los ángulos inicial y final no pueden coincidir.",
                          "Start and end angles cannot be the same."},
                     });
namespace {

enum class EllipseOption { Arc, Center };
TESSARO_KEYWORDS(EllipseOption, {
                                    {EllipseOption::Arc, {"Arco", "A"}, {"Arc", "A"}},
                                    {EllipseOption::Center, {"Centro", "C"}, {"Center", "C"}},
                                });

// The ellipse of centre c, axis vector `axis` and distance d to the other axis.
std::optional<Ellipse> ellipseOf(Point2 c, Point2 axis, double d) {
  const double a = geom::length(axis);
  // Written as !(d > 0) so that a NaN distance is refused along with zero and negative ones.
  if (a <= 0 || !(d > 0)) return std::nullopt;
  Ellipse e;
  e.c = c;
  if (d <= a) {
    e.major = axis;
    e.ratio = d / a;
  } else {
    // The major axis must be the longer one, so the ratio never exceeds 1. With axis (3, 0) and d
    // = 6 the roles swap: the major axis is the perpendicular, scaled by 2 to length 6, and the
    // ratio is 0.5.
    e.major = geom::perpendicular(axis) * (d / a);
    e.ratio = a / d;
  }
  return e;
}

// Turns an angle seen from the centre, counted from the major axis, into the ellipse parameter.
// With ratio 0.5, 45 degrees becomes about 63.4, since the point (cos t, 0.5 sin t) has equal
// coordinates there. Multiplying the cosine by the ratio avoids a division and keeps the quadrant.
double paramOf(const Ellipse& e, double theta) {
  return geom::normalizeAngle(std::atan2(std::sin(theta), e.ratio * std::cos(theta)));
}

}  // namespace

Task<void> ellipse(CommandContext& ctx) {
  PointOptions<EllipseOption> first{.keywords = {EllipseOption::Arc, EllipseOption::Center}};
  auto a = co_await ctx.getPoint3("Precise punto final de eje de elipse o", first);
  bool arcMode = false;
  if (a.is(EllipseOption::Arc)) {
    arcMode = true;
    PointOptions<EllipseOption> again{.keywords = {EllipseOption::Center}};
    // Overwrites `a`, so the code below handles both modes alike; Arc is not offered a second
    // time.
    a = co_await ctx.getPoint3("Precise punto final de eje de arco elíptico o", again);
  }
  if (a.isNone()) co_return;
  Point3 centre;
  Point2 axis;
  if (a.is(EllipseOption::Center)) {
    auto c = co_await ctx.getPoint3("Precise centro de elipse");
    if (!c.hasValue()) co_return;
    centre = cleaned(c.value());
    PointOptions opts{.base = centre};
    auto p = co_await ctx.getPoint("Precise punto final de eje", opts);
    if (!p.hasValue()) co_return;
    axis = p.value() - geom::xy(centre);
  } else {
    if (!a.hasValue()) co_return;
    const Point3 end1 = cleaned(a.value());
    PointOptions opts{.base = end1};
    auto p = co_await ctx.getPoint("Precise otro punto final del eje", opts);
    if (!p.hasValue()) co_return;
    centre = {(end1.x + p.value().x) / 2, (end1.y + p.value().y) / 2, end1.z};
    // Half the axis, from the centre to the second end, as in the centre case above.
    axis = p.value() - geom::xy(centre);
  }
  const Point2 c = geom::xy(centre);
  DistanceOptions dopts{.base = centre};
  dopts.preview = [c, axis](Point3 cursor) {
    Preview p;
    if (auto e = ellipseOf(c, axis, geom::distance(c, geom::xy(cursor))))
      p.geometry.push_back(makeEntity(*e));
    p.guides.push_back({c, geom::xy(cursor)});
    return p;
  };
  auto d = co_await ctx.getDistance("Precise distancia al otro eje", dopts);
  if (!d.hasValue()) co_return;
  auto e = ellipseOf(c, axis, d.value());
  if (!e) co_return;
  if (arcMode) {
    AngleOptions sopts{.defaultValue = 0.0};
    auto s = co_await ctx.getAngle("Precise ángulo inicial", sopts);
    if (!s.hasValue()) co_return;
    auto f = co_await ctx.getAngle("Precise ángulo final");
    if (!f.hasValue()) co_return;
    e->start = paramOf(*e, s.value());
    e->end = paramOf(*e, f.value());
    // Compares the parameters, not the typed angles.
    if (std::fabs(e->end - e->start) < 1e-9) {
      ctx.log("Los ángulos inicial y final no pueden coincidir.");
      co_return;
    }
  }
  addOne(ctx, "crear", *e, centre.z);
}

}  // namespace tessaro::draw
