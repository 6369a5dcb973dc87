/*
 * Draws a spline fitted through clicked points. The points gather in one vector, and each round
 * previews an open fit through them plus the cursor. Enter finishes the curve open and the close
 * option finishes it closed; both fit the whole list afresh before adding it.
 */
#include <vector>

#include "draw/draw_routines.h"
#include "draw/draw_support.h"
#include "tessaro/geom/curves.h"
#include "tessaro/geom/records.h"

namespace tessaro::draw {

TESSARO_TRANSLATIONS(drawSpline, {
                                     {"Precise primer punto", "Specify first point"},
                                     {"Precise punto siguiente", "Specify next point"},
                                     {"Precise punto siguiente o", "Specify next point or"},
                                     {"Terminar", "Finish"},
                                     {"spline", "spline"},
                                 });
namespace {

enum class SplineOption { Close, Undo };
TESSARO_KEYWORDS(SplineOption, {
                                   {SplineOption::Close, {"Cerrar", "C"}, {"Close", "C"}},
                                   {SplineOption::Undo, {"desHacer", "H"}, {"Undo", "U"}},
                               });

// Gives no value when the fit fails, which callers treat as nothing to show or add.
std::optional<Spline> splineThrough(const std::vector<Point2>& pts, bool closed) {
  auto g = geom::fitSpline(pts, closed);
  if (!g) return std::nullopt;
  return geom::splineRecord(*g);
}

}  // namespace

Task<void> spline(CommandContext& ctx) {
  auto first = co_await ctx.getPoint("Precise primer punto");
  if (!first.hasValue()) throw CancelError();
  std::vector<Point2> pts{first.value()};
  for (;;) {
    PointOptions<SplineOption> opts{.enterLabel = std::string("Terminar"),
                                    .base = Point3{pts.back().x, pts.back().y, 0}};
    // Closing is offered from three points, undoing from two, so the start point cannot be undone.
    if (pts.size() >= 3) opts.keywords.push_back(SplineOption::Close);
    if (pts.size() >= 2) opts.keywords.push_back(SplineOption::Undo);
    // The points are captured by value, so the trial point goes into a copy and not into the real
    // list.
    opts.preview = [pts](Point3 c) {
      auto draft = pts;
      draft.push_back(geom::xy(c));
      auto s = splineThrough(draft, false);
      return s ? previewOf(*s) : Preview{};
    };
    auto a = co_await ctx.getPoint(
        pts.size() == 1 ? "Precise punto siguiente" : "Precise punto siguiente o", opts);
    if (a.isNone() || a.is(SplineOption::Close)) {
      const bool closed = a.is(SplineOption::Close);
      // One point defines no curve, so the command ends without adding an entity.
      if (pts.size() < 2) co_return;
      if (auto s = splineThrough(pts, closed)) addOne(ctx, "spline", *s);
      co_return;
    }
    if (a.is(SplineOption::Undo)) {
      // The size test keeps the first point in place, which the base point of the next round
      // depends on.
      if (pts.size() > 1) pts.pop_back();
      continue;
    }
    // A point equal to the last one is ignored, so the fit does not receive consecutive
    // duplicates.
    if (!a.hasValue() || geom::distance(a.value(), pts.back()) <= 0) continue;
    pts.push_back(a.value());
  }
}

}  // namespace tessaro::draw
