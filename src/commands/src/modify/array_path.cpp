/*
 * Places copies of a selection along a curve. The routine asks for the objects and then the path,
 * and loops on one prompt that changes the count, the spacing, the alignment or the base point,
 * with a preview of the current state. An empty answer ends the loop, and pathCopies computes the
 * final matrices from the same state the preview showed. The count and the alignment are
 * remembered for the next run once the copies exist.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "modify/array_layout.h"
#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/commands/modify_commands.h"
#include "tessaro/core/text_case.h"
#include "tessaro/engine/numbers.h"

namespace tessaro::modify {

TESSARO_TRANSLATIONS(
    modifyArrayPath,
    {
        {"Designe la trayectoria (línea, polilínea, arco, círculo, elipse o spline)",
         "Select the path (line, polyline, arc, circle, ellipse or spline)"},
        {"Designe una curva que no esté entre los objetos de la matriz.",
         "Select a curve that is not one of the objects of the array."},
        {"Número de elementos <{count}> ({spacing}{alignment}), o [Distancia/Alinear/Base], o "
         "<Intro> para crearla",
         "Number of items <{count}> ({spacing}{alignment}), or [Distance/Align/Base], or <Enter> "
         "to create it"},
        {"cada {distance}", "every {distance}"},
        {"repartidos", "spread out"},
        {", alineados", ", aligned"},
        {"Distancia entre elementos a lo largo de la trayectoria",
         "Distance between items along the path"},
        {"Los elementos giran con la trayectoria.", "The items turn with the path."},
        {"Los elementos no giran.", "The items do not turn."},
        {"Precise el punto base de los objetos (va sobre la trayectoria)",
         "Specify the base point of the objects (it goes on the path)"},
        {"Escriba un número entero de 2 a 10000, o una opción.",
         "Type an integer from 2 to 10000, or an option."},
        {"No hay sitio en la trayectoria para más elementos.",
         "There is no room on the path for more items."},
        {"Matriz por trayectoria de {n} elementos{alignment}.",
         "Path array of {n} items{alignment}."},
        {", alineados con la curva", ", aligned with the curve"},
    });

namespace {

constexpr int kMaxPathItems = 10000;

// The settings the prompt edits. Without a spacing, the count is spread over the whole path; with
// one, the items stand that far apart.
struct PathState {
  int count = 6;
  std::optional<double> spacing;
  bool align = true;
  Point2 base;
};

// The alignment text brings its own leading comma, so an empty string leaves no stray comma when
// the alignment is off.
std::string pathPrompt(const PathState& s) {
  const std::string spacing =
      s.spacing ? t("cada {distance}", {{"distance", formatNumber(*s.spacing)}}) : t("repartidos");
  return t(
      "Número de elementos <{count}> ({spacing}{alignment}), o [Distancia/Alinear/Base], o "
      "<Intro> para crearla",
      {{"count", s.count},
       {"spacing", spacing},
       {"alignment", s.align ? t(", alineados") : std::string()}});
}

}  // namespace

Task<void> arrayPath(CommandContext& ctx) {
  const std::vector<Handle> chosen = co_await selectObjects(ctx);
  if (chosen.empty()) co_return;
  EntityOptions<> pathOpts;
  // Returning a text refuses the pick and returning none accepts it. Refused are entities that
  // give no curve pieces, curves without length and members of the selection itself.
  pathOpts.accept = [&ctx, &chosen](const Handle& h) -> std::optional<std::string> {
    const EntityPtr e = ctx.doc().entity(h);
    const auto pieces = e ? CurvePieces::of(*e) : std::nullopt;
    if (!pieces || !(pieces->length() > 0) ||
        std::find(chosen.begin(), chosen.end(), h) != chosen.end())
      return "Designe una curva que no esté entre los objetos de la matriz.";
    return std::nullopt;
  };
  std::optional<CurvePieces> path;
  for (;;) {
    auto pick = co_await ctx.getEntity(
        "Designe la trayectoria (línea, polilínea, arco, círculo, elipse o spline)", pathOpts);
    if (!pick.hasValue()) throw CancelError();
    // The filter only gave a verdict, so the pieces are worked out again here; if that yields
    // none, the pick is repeated.
    if (const EntityPtr e = ctx.doc().entity(pick.value().handle)) path = CurvePieces::of(*e);
    if (path) break;
  }
  const double length = path->length();
  PathState state;
  state.count = modifyDefaults().pathCount;
  state.align = modifyDefaults().pathAlign;
  // With the path's start as base, each copy moves by its offset from that start, and the
  // selection need not touch the curve.
  state.base = path->start();
  const std::vector<EntityPtr> sources = editableRecords(ctx, chosen);
  for (;;) {
    TextOptions<> opts;
    // The state is captured by value, so the callback is built anew each round to show the latest
    // settings.
    opts.shown = [sources, path, state](Point3) {
      return copiesPreview(sources,
                           pathCopies(*path, state.count, state.spacing, state.align, state.base));
    };
    const std::string prompt = pathPrompt(state);
    auto answer = co_await ctx.getText(prompt, std::nullopt, opts);
    const std::string word = upperName(answer.value_or(""));
    if (word.empty()) break;
    // Words of both languages are accepted whichever one is in use; the single letters D, A and B
    // happen to serve both.
    if (word == "D" || word == "DISTANCIA" || word == "DISTANCE") {
      // Offers the spacing in force, or the even one of an open path: length 100 with 6 items
      // gives 20. The count can be 1 after a distance longer than the path, hence the lower limit
      // on the divisor.
      DistanceOptions<> dOpts{.defaultValue =
                                  state.spacing.value_or(length / std::max(1, state.count - 1))};
      auto d =
          co_await ctx.getDistance("Distancia entre elementos a lo largo de la trayectoria", dOpts);
      // An unusable distance changes nothing and the main prompt returns. On a length of 100, a
      // distance of 30 gives 4 items, at 0, 30, 60 and 90. The added 1e-9 keeps an item that
      // rounding would push just past the end.
      if (d.hasValue() && d.value() > 0 && std::isfinite(d.value())) {
        state.spacing = d.value();
        // As many as fit, but never more than a typed count may ask for.
        const double items = std::floor(length / d.value() + 1e-9) + 1;
        // The minimum is taken as a double, because a tiny distance could give a number too large
        // for an int.
        state.count = int(std::min(items, double(kMaxPathItems)));
      }
    } else if (word == "A" || word == "ALINEAR" || word == "ALIGN") {
      state.align = !state.align;
      ctx.log(state.align ? "Los elementos giran con la trayectoria." : "Los elementos no giran.");
    } else if (word == "B" || word == "BASE") {
      auto b =
          co_await ctx.getPoint("Precise el punto base de los objetos (va sobre la trayectoria)");
      if (b.hasValue()) state.base = b.value();
    } else if (const auto n = parseNumber(word);
               n && *n == std::floor(*n) && *n >= 2 && *n <= kMaxPathItems) {
      // A typed count drops the fixed spacing, so the items are spread over the path again.
      state.count = int(*n);
      state.spacing.reset();
    } else {
      ctx.log("Escriba un número entero de 2 a 10000, o una opción.");
    }
  }
  const std::vector<Matrix2D> copies =
      pathCopies(*path, state.count, state.spacing, state.align, state.base);
  // Happens when the distance is longer than the path: 150 on a length of 100 leaves a count of 1,
  // the original alone. The remembered settings stay as they were.
  if (copies.empty()) {
    ctx.log("No hay sitio en la trayectoria para más elementos.");
    co_return;
  }
  copySelection(ctx, chosen, copies, "matriz");
  // A count worked out from a distance is remembered too, but the distance is not, so the next run
  // spreads that many items evenly.
  modifyDefaults().pathCount = state.count;
  modifyDefaults().pathAlign = state.align;
  // The original is not among the copies, so one is added for the total.
  ctx.log(t("Matriz por trayectoria de {n} elementos{alignment}.",
            {{"n", copies.size() + 1},
             {"alignment", state.align ? t(", alineados con la curva") : std::string()}}));
}

}  // namespace tessaro::modify
