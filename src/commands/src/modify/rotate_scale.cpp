/*
 * Turns or scales a selection about a base point, in place or as a copy. Both commands share one
 * loop: the main prompt takes the value directly, switches to copying, or goes through a
 * reference, where two answers are combined into the value. Choosing to copy only sets a flag and
 * asks again, so it can be followed by either way of giving the value. The drawing changes once,
 * in the transformSelection call that ends the command. The rotation angle is remembered in
 * modifyDefaults for the next run, while the scale factor always starts from 1.
 */
#include <cmath>

#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/commands/modify_commands.h"
#include "tessaro/engine/numbers.h"
#include "tessaro/geom/matrix2d.h"
#include "tessaro/geom/vec.h"

namespace tessaro::modify {

TESSARO_TRANSLATIONS(modifyRotateScale,
                     {
                         {"Precise ángulo de rotación o", "Specify rotation angle or"},
                         {"Girando una copia de los objetos designados.",
                          "Rotating a copy of the selected objects."},
                         {"Precise el ángulo de referencia", "Specify the reference angle"},
                         {"Precise el nuevo ángulo", "Specify the new angle"},
                         {"Precise factor de escala o", "Specify scale factor or"},
                         {"Escalando una copia de los objetos designados.",
                          "Scaling a copy of the selected objects."},
                         {"Precise longitud de referencia", "Specify reference length"},
                         {"Precise nueva longitud", "Specify new length"},
                         {"Factor de escala: {factor}", "Scale factor: {factor}"},
                         {"El factor de escala debe ser positivo.",
                          "The scale factor must be positive."},
                     });
namespace {

// The options of ROTATE and SCALE.
enum class TurnOption { Copy, Reference };
TESSARO_KEYWORDS(TurnOption, {
                                 {TurnOption::Copy, {"Copiar", "C"}, {"Copy", "C"}},
                                 {TurnOption::Reference, {"Referencia", "R"}, {"Reference", "R"}},
                             });

Point3 at(Point2 p) {
  return {p.x, p.y, 0};
}

}  // namespace

Task<void> rotate(CommandContext& ctx) {
  auto start = co_await selectThenPoint(ctx, "Precise punto base");
  if (!start) co_return;
  const std::vector<Handle> chosen = std::move(start->chosen);
  const Point2 base = start->point;
  // Once set it stays set for the rest of the command, so choosing the option a second time does
  // not go back to changing the originals.
  bool copy = false;
  for (;;) {
    AngleOptions<TurnOption> opts;
    opts.keywords = {TurnOption::Copy, TurnOption::Reference};
    opts.base = at(base);
    // Enter repeats the last rotation applied, including one that came from a reference.
    opts.defaultValue = modifyDefaults().rotateAngle;
    opts.preview = [chosen, base](Point3 c) {
      return movedPreview(chosen, geom::rotation2D(geom::angleTo(base, geom::xy(c)), base));
    };
    auto a = co_await ctx.getAngle("Precise ángulo de rotación o", opts);
    if (a.is(TurnOption::Copy)) {
      copy = true;
      ctx.log("Girando una copia de los objetos designados.");
      continue;
    }
    double rotation = 0;
    if (a.is(TurnOption::Reference)) {
      AngleOptions<> refOpts{.defaultValue = 0.0};
      auto ref = co_await ctx.getAngle("Precise el ángulo de referencia", refOpts);
      // Without an answer here or at the new angle, the main prompt comes back with the copy flag
      // kept.
      if (!ref.hasValue()) continue;
      AngleOptions<> newOpts{.base = at(base), .defaultValue = 0.0};
      const double from = ref.value();
      // The preview subtracts the reference angle just as the final step does, so the objects
      // appear unturned while the cursor lies in the reference direction.
      newOpts.preview = [chosen, base, from](Point3 c) {
        return movedPreview(chosen,
                            geom::rotation2D(geom::angleTo(base, geom::xy(c)) - from, base));
      };
      auto to = co_await ctx.getAngle("Precise el nuevo ángulo", newOpts);
      if (!to.hasValue()) continue;
      // The turn is the difference between the two directions: from 30 to 90 degrees gives 60, and
      // from 90 to 30 gives -60, a turn the other way.
      rotation = to.value() - from;
    } else if (a.hasValue()) {
      rotation = a.value();
    } else {
      continue;
    }
    // Stored only when a rotation is about to be applied; leaving the command earlier keeps the
    // previous default.
    modifyDefaults().rotateAngle = rotation;
    transformSelection(ctx, chosen, geom::rotation2D(rotation, base), copy);
    co_return;
  }
}

Task<void> scale(CommandContext& ctx) {
  auto start = co_await selectThenPoint(ctx, "Precise punto base");
  if (!start) co_return;
  const std::vector<Handle> chosen = std::move(start->chosen);
  const Point2 base = start->point;
  bool copy = false;
  for (;;) {
    DistanceOptions<TurnOption> opts;
    opts.keywords = {TurnOption::Copy, TurnOption::Reference};
    opts.base = at(base);
    opts.defaultValue = 1.0;
    opts.preview = [chosen, base](Point3 c) {
      // The distance from the base to the cursor is itself the factor: a cursor 2 units away shows
      // the selection at double size.
      const double f = geom::distance(base, geom::xy(c));
      // With the cursor on the base point the factor would be 0 and collapse everything to a
      // point, so nothing is drawn.
      if (!(f > 0)) return Preview{};
      return movedPreview(chosen, geom::scaling2D(f, base));
    };
    auto a = co_await ctx.getDistance("Precise factor de escala o", opts);
    if (a.is(TurnOption::Copy)) {
      copy = true;
      ctx.log("Escalando una copia de los objetos designados.");
      continue;
    }
    double factor = 0;
    if (a.is(TurnOption::Reference)) {
      DistanceOptions<> refOpts{.defaultValue = 1.0};
      auto ref = co_await ctx.getDistance("Precise longitud de referencia", refOpts);
      // The reference is a divisor below, so it must be positive; otherwise the command ends with
      // nothing changed.
      if (!ref.hasValue() || !(ref.value() > 0)) co_return;
      const double from = ref.value();
      DistanceOptions<> newOpts{.base = at(base)};
      newOpts.preview = [chosen, base, from](Point3 c) {
        const double f = geom::distance(base, geom::xy(c)) / from;
        if (!(f > 0)) return Preview{};
        return movedPreview(chosen, geom::scaling2D(f, base));
      };
      auto to = co_await ctx.getDistance("Precise nueva longitud", newOpts);
      if (!to.hasValue() || !(to.value() > 0)) co_return;
      // The factor takes the reference length to the new one: 4 to 10 gives 2.5. It is logged
      // because the user never typed it.
      factor = to.value() / from;
      ctx.log(t("Factor de escala: {factor}", {{"factor", formatNumber(factor)}}));
    } else if (a.hasValue()) {
      factor = a.value();
      // Written as a negated comparison so that NaN is refused along with zero and negative
      // values; the prompt then returns.
      if (!(factor > 0) || !std::isfinite(factor)) {
        ctx.log("El factor de escala debe ser positivo.");
        continue;
      }
    } else {
      continue;
    }
    transformSelection(ctx, chosen, geom::scaling2D(factor, base), copy);
    co_return;
  }
}

}  // namespace tessaro::modify
