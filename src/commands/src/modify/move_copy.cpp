/*
 * Moves a selection, or adds copies of it, by a vector taken from two points or from a single one.
 * Both commands gather handles first, then points, and pass a plain translation to
 * transformSelection, so each vector is complete before anything is written. Moving ends after one
 * transform, while copying loops and measures every new copy from the same base point until Enter.
 * The previews build their translations the same way as the final step, so the drawn result
 * matches the written one.
 */
#include <optional>

#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/engine/numbers.h"
#include "tessaro/geom/matrix2d.h"
#include "tessaro/geom/vec.h"

namespace tessaro::modify {

TESSARO_TRANSLATIONS(
    modifyMoveCopy,
    {
        {"Precise punto base o", "Specify base point or"},
        {"Precise punto base", "Specify base point"},
        {"Precise desplazamiento", "Specify displacement"},
        {"Desplazamiento", "Displacement"},
        {"Precise segundo punto o", "Specify second point or"},
        {"Precise segundo punto", "Specify second point"},
        {"usar primer punto como desplazamiento", "use first point as displacement"},
        {"salir", "exit"},
        {"Indique el número de elementos para la matriz", "Enter the number of items to array"},
        {"Requiere un entero mayor que 1.", "Requires an integer greater than 1."},
    });
namespace {

enum class MoveOption { Displacement };
TESSARO_KEYWORDS(MoveOption,
                 {
                     {MoveOption::Displacement, {"Desplazamiento", "D"}, {"Displacement", "D"}},
                 });
enum class CopyOption { Array };
TESSARO_KEYWORDS(CopyOption, {{CopyOption::Array, {"Matriz", "M"}, {"Array", "A"}}});

Point3 at(Point2 p) {
  return {p.x, p.y, 0};
}

// The selection moved by the vector from `base` to the cursor.
PreviewFn dragPreview(const std::vector<Handle>& chosen, Point2 base) {
  return [chosen, base](Point3 c) {
    return movedPreview(chosen, geom::translation2D(geom::xy(c) - base));
  };
}

}  // namespace

Task<void> move(CommandContext& ctx) {
  const std::vector<Handle> chosen = co_await selectObjects(ctx);
  if (chosen.empty()) co_return;
  PointOptions<MoveOption> baseOpts;
  baseOpts.keywords = {MoveOption::Displacement};
  baseOpts.enterLabel = "Desplazamiento";
  auto base = co_await ctx.getPoint("Precise punto base o", baseOpts);
  Point2 displacement;
  if (base.hasValue()) {
    PointOptions<> opts;
    opts.base = at(base.value());
    opts.enterLabel = "usar primer punto como desplazamiento";
    opts.preview = dragPreview(chosen, base.value());
    auto second = co_await ctx.getPoint("Precise segundo punto o", opts);
    // With no second point the base point's own coordinates become the vector: base (5, 3) moves
    // everything by (5, 3), while base (5, 3) and second point (7, 3) move it by (2, 0).
    displacement = second.hasValue() ? second.value() - base.value() : base.value();
  } else {
    // Enter or Desplazamiento: the point given is the displacement itself.
    PointOptions<> opts;
    // Measuring from the origin makes the cursor position itself the vector, as it will be once
    // the point is given.
    opts.preview = dragPreview(chosen, {0, 0});
    auto d = co_await ctx.getPoint("Precise desplazamiento", opts);
    if (!d.hasValue()) throw CancelError();
    displacement = d.value();
  }
  transformSelection(ctx, chosen, geom::translation2D(displacement), false);
}

Task<void> copy(CommandContext& ctx) {
  auto start = co_await selectThenPoint(ctx, "Precise punto base");
  if (!start) co_return;
  const std::vector<Handle> chosen = std::move(start->chosen);
  const Point2 base = start->point;
  // Decides what Enter means in the loop below: before the first copy it uses the base point as
  // displacement, afterwards it only leaves.
  bool copied = false;
  for (;;) {
    PointOptions<CopyOption> opts;
    opts.keywords = {CopyOption::Array};
    opts.base = at(base);
    opts.enterLabel = copied ? "salir" : "usar primer punto como desplazamiento";
    opts.preview = dragPreview(chosen, base);
    auto p = co_await ctx.getPoint("Precise segundo punto o", opts);
    if (p.isNone()) {
      if (!copied) transformSelection(ctx, chosen, geom::translation2D(base), true);
      co_return;
    }
    // The handles stay those of the sources, so a later copy is never made from an earlier one.
    if (p.hasValue()) {
      transformSelection(ctx, chosen, geom::translation2D(p.value() - base), true);
      copied = true;
      continue;
    }
    // Matriz: n − 1 copies evenly spaced towards the point.
    long count = 0;
    for (;;) {
      auto text = co_await ctx.getText("Indique el número de elementos para la matriz", "3");
      const auto n = parseNumber(text.value_or(""));
      // Accepts whole numbers from 2 to 100000; 1 or 2.5 logs the message and asks again.
      if (n && *n >= 2 && *n == double(long(*n)) && *n <= 100000) {
        count = long(*n);
        break;
      }
      ctx.log("Requiere un entero mayor que 1.");
    }
    PointOptions<> arrayOpts;
    arrayOpts.base = at(base);
    // The source records are looked up once here, not on each cursor move, and copiesPreview caps
    // how many copies it draws however large the count is.
    arrayOpts.preview = [sources = editableRecords(ctx, chosen), base, count](Point3 c) {
      std::vector<Matrix2D> steps;
      // The original counts as the first item, so k starts at 1: a count of 4 with a step of (10,
      // 0) gives copies at 10, 20 and 30.
      for (long k = 1; k < count; ++k)
        steps.push_back(geom::translation2D((geom::xy(c) - base) * double(k)));
      return copiesPreview(sources, steps);
    };
    auto to = co_await ctx.getPoint("Precise segundo punto", arrayOpts);
    // Without a point the count is dropped and the second-point prompt returns; copies already
    // made stay.
    if (!to.hasValue()) continue;
    const Point2 step = to.value() - base;
    for (long k = 1; k < count; ++k)
      transformSelection(ctx, chosen, geom::translation2D(step * double(k)), true);
    copied = true;
  }
}

}  // namespace tessaro::modify
