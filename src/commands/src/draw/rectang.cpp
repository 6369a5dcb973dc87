/*
 * Draws a rectangle as a closed four-vertex polyline from a first corner and either the opposite
 * corner or typed dimensions. The loop keeps asking for the second corner, while the rotation
 * option changes the angle used by the following rounds. The dimensions option asks for two
 * lengths and then a point that only selects the side on which the rectangle lies. Both ways end
 * in the same helper, which works out the two remaining corners.
 */
#include <cmath>

#include "draw/draw_routines.h"
#include "draw/draw_support.h"

namespace tessaro::draw {

TESSARO_TRANSLATIONS(drawRectang,
                     {
                         {"Precise primer punto de esquina", "Specify first corner point"},
                         {"Precise otro punto de esquina o", "Specify other corner point or"},
                         {"Precise otro punto de esquina", "Specify other corner point"},
                         {"Precise ángulo de rotación", "Specify rotation angle"},
                         {"Precise longitud de rectángulos", "Specify length for rectangles"},
                         {"Precise anchura de rectángulos", "Specify width for rectangles"},
                         {"El valor debe ser positivo y distinto de cero.",
                          "Value must be positive and nonzero."},
                     });
namespace {

enum class RectangOption { Dimensions, Rotation };
TESSARO_KEYWORDS(RectangOption,
                 {
                     {RectangOption::Dimensions, {"Dimensiones", "D"}, {"Dimensions", "D"}},
                     {RectangOption::Rotation, {"Rotación", "R"}, {"Rotation", "R"}},
                 });

// The rectangle from `a` to the opposite corner `b`, its sides along the rotated axes.
LwPolyline rectangle(Point2 a, Point2 b, double rot) {
  // Turning `b` back about `a` makes the sides parallel to the axes, so the other corners just mix
  // coordinates and are then turned forward again. With a = (0,0), b = (0,2) and 45 degrees, local
  // is about (1.41,1.41) and the other corners land on (1,1) and (-1,1).
  const Point2 local = geom::rotateAbout(b, a, -rot);
  const Point2 c1{local.x, a.y}, c3{a.x, local.y};
  LwPolyline pl;
  for (Point2 p : {a, geom::rotateAbout(c1, a, rot), b, geom::rotateAbout(c3, a, rot)})
    pl.vertices.push_back({p.x, p.y, 0});
  pl.closed = true;
  return pl;
}

}  // namespace

Task<void> rectang(CommandContext& ctx) {
  auto first = co_await ctx.getPoint3("Precise primer punto de esquina");
  if (!first.hasValue()) throw CancelError();
  const Point3 a3 = cleaned(first.value());
  const Point2 a = geom::xy(a3);
  double rot = 0;
  for (;;) {
    PointOptions<RectangOption> opts{
        .keywords = {RectangOption::Dimensions, RectangOption::Rotation}};
    opts.base = a3;
    // The angle is captured by value, and the options are rebuilt each round, so a new rotation
    // shows in the next preview.
    opts.preview = [a, rot](Point3 c) { return previewOf(rectangle(a, geom::xy(c), rot)); };
    auto p = co_await ctx.getPoint("Precise otro punto de esquina o", opts);
    // Enter has no meaning here, since a rectangle needs its second corner; the prompt repeats.
    if (p.isNone()) continue;
    if (p.is(RectangOption::Rotation)) {
      AngleOptions ropts{.base = a3, .defaultValue = rot};
      auto r = co_await ctx.getAngle("Precise ángulo de rotación", ropts);
      if (r.hasValue()) rot = r.value();
      continue;
    }
    if (p.is(RectangOption::Dimensions)) {
      double size[2] = {0, 0};
      const char* prompts[2] = {"Precise longitud de rectángulos",
                                "Precise anchura de rectángulos"};
      for (int i = 0; i < 2; ++i) {
        // Each size is asked until it is positive. The sign of each direction is chosen later by
        // the picked point, so the sizes themselves must carry none.
        for (;;) {
          auto d = co_await ctx.getDistance(prompts[i]);
          if (d.hasValue() && d.value() > 0) {
            size[i] = d.value();
            break;
          }
          ctx.log("El valor debe ser positivo y distinto de cero.");
        }
      }
      auto q = co_await ctx.getPoint("Precise otro punto de esquina");
      // Without a point the sizes are dropped and the corner prompt starts again, with the
      // rotation kept.
      if (!q.hasValue()) continue;
      // The point is compared in the unrotated frame, where left and right of `a` follow the
      // rectangle's own sides. With a = (0,0), sizes 4 and 2, no rotation and a click at (-1,5),
      // the corner is (-4,2); a point level with `a` counts as the positive side.
      const Point2 local = geom::rotateAbout(q.value(), a, -rot);
      const Point2 corner{a.x + (local.x < a.x ? -size[0] : size[0]),
                          a.y + (local.y < a.y ? -size[1] : size[1])};
      // The helper expects the corner in drawing coordinates, so it is turned forward before the
      // call.
      addOne(ctx, "crear", rectangle(a, geom::rotateAbout(corner, a, rot), rot), a3.z);
      co_return;
    }
    if (!p.hasValue()) continue;
    addOne(ctx, "crear", rectangle(a, p.value(), rot), a3.z);
    co_return;
  }
}

}  // namespace tessaro::draw
