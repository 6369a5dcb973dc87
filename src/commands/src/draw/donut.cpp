/*
 * Draws filled rings of one inside and outside diameter at as many centres as are picked. donut()
 * asks for the two diameters, checks them, remembers them in the shared defaults, then loops over
 * centres until the prompt is left empty. donutAt builds the shape for both the preview and the
 * drawing, so the two agree.
 */
#include <algorithm>

#include "draw/draw_routines.h"
#include "draw/draw_support.h"
#include "tessaro/commands/draw_commands.h"

namespace tessaro::draw {

TESSARO_TRANSLATIONS(
    drawDonut,
    {
        {"Precise diámetro interior de la arandela", "Specify inside diameter of donut"},
        {"Precise diámetro exterior de la arandela", "Specify outside diameter of donut"},
        {"El diámetro interior no puede ser negativo.", "The inside diameter cannot be negative."},
        {"El diámetro exterior debe ser mayor que el interior.",
         "The outside diameter must be larger than the inside one."},
        {"Precise centro de la arandela", "Specify center of donut"},
        {"arandela", "donut"},
    });

namespace {

// A closed polyline of two half circles (bulge 1) drawn with width. For diameters 10 and 20, r is
// 7.5 and the width 5, so the band runs from radius 5 to 10.
LwPolyline donutAt(Point2 c, double inner, double outer) {
  const double r = (inner + outer) / 4;
  return LwPolyline{{{c.x - r, c.y, 1}, {c.x + r, c.y, 1}}, true, (outer - inner) / 2};
}

}  // namespace

Task<void> donut(CommandContext& ctx) {
  DrawDefaults& remembered = drawDefaults();
  DistanceOptions iopts{.defaultValue = remembered.donutInner};
  auto in = co_await ctx.getDistance("Precise diámetro interior de la arandela", iopts);
  if (!in.hasValue()) co_return;
  const double inner = in.value();
  if (inner < 0) {
    ctx.log("El diámetro interior no puede ser negativo.");
    co_return;
  }
  // For a positive inner diameter the offer is always valid: with inner 3 and a remembered outer
  // of 1 it is 6.
  DistanceOptions oopts{.defaultValue = std::max(remembered.donutOuter, 2 * inner)};
  auto out = co_await ctx.getDistance("Precise diámetro exterior de la arandela", oopts);
  if (!out.hasValue()) co_return;
  const double outer = out.value();
  if (outer <= inner) {
    ctx.log("El diámetro exterior debe ser mayor que el interior.");
    co_return;
  }
  // Stored only once both values have passed, so a refused pair leaves the defaults alone.
  remembered.donutInner = inner;
  remembered.donutOuter = outer;
  for (;;) {
    PointOptions opts{.enterLabel = std::string("Salir")};
    opts.preview = [inner, outer](Point3 c) {
      return previewOf(donutAt(geom::xy(c), inner, outer));
    };
    auto c = co_await ctx.getPoint("Precise centro de la arandela", opts);
    if (c.isNone()) co_return;
    if (c.hasValue()) addOne(ctx, "arandela", donutAt(c.value(), inner, outer));
  }
}

}  // namespace tessaro::draw
