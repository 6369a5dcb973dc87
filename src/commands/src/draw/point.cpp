/*
 * Adds one point entity per answer until the prompt is ended with Enter.
 */
#include "draw/draw_routines.h"
#include "draw/draw_support.h"

namespace tessaro::draw {

TESSARO_TRANSLATIONS(drawPoint, {{"Precise un punto", "Specify a point"}});

Task<void> point(CommandContext& ctx) {
  for (;;) {
    auto a = co_await ctx.getPoint3("Precise un punto");
    if (a.isNone()) co_return;
    if (!a.hasValue()) continue;
    const Point3 p = cleaned(a.value());
    Point rec{geom::xy(p), std::nullopt};
    // A point at height zero keeps its z unset rather than storing 0.
    if (p.z != 0) rec.z = p.z;
    addOne(ctx, "crear", rec);
  }
}

}  // namespace tessaro::draw
