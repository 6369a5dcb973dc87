/*
 * Creates rectangular and polar arrays, either from a dialog or from typed prompts. The dialog
 * routine loops: it draws the preview with the same check that later judges the accepted value,
 * and opens the dialog again after a refusal or a centre pick. The typed routine asks one question
 * at a time and applies its own limits. Both take a list of matrices from the layout functions,
 * which leave out the original, and hand it to copySelection. Only the dialog routine uses the
 * remembered settings, updating them once the copies are made.
 */
#include <cmath>
#include <numbers>

#include "modify/array_layout.h"
#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/commands/modify_commands.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/engine/numbers.h"

namespace tessaro {

TESSARO_KEYWORDS(ArrayKind,
                 {
                     {ArrayKind::Rectangular, {"Rectangular", "R"}, {"Rectangular", "R"}},
                     {ArrayKind::Polar, {"Polar", "P"}, {"Polar", "P"}},
                 });

}  // namespace tessaro

namespace tessaro::modify {

// The Spanish text is the key, so rewording it means changing it both here and where it is used.
// Names in braces must be the same in both languages, since t fills them in by name.
TESSARO_TRANSLATIONS(
    modifyArray,
    {
        {"Ajuste la matriz en el cuadro de diálogo (Intro acepta)",
         "Set up the array in the dialog box (Enter accepts)"},
        {"Precise punto central de la matriz", "Specify center point of array"},
        {"Filas y columnas deben ser enteros entre 1 y 10000.",
         "Rows and columns must be integers from 1 to 10000."},
        {"La matriz necesita al menos dos elementos.", "The array needs at least two items."},
        {"Demasiados elementos (máximo 100000).", "Too many items (at most 100000)."},
        {"El número de elementos debe ser un entero entre 2 y 10000.",
         "The number of items must be an integer from 2 to 10000."},
        {"El ángulo a rellenar debe estar entre −360° y 360°, y no ser 0.",
         "The angle to fill must be between −360° and 360°, and not 0."},
        {"Matriz de {rows} × {cols} creada.", "{rows} × {cols} array created."},
        {"Matriz polar de {count} elementos creada.", "Polar array of {count} items created."},
        {"matriz", "array"},
        {"Indique un tipo de matriz", "Enter the type of array"},
        {"Número de filas", "Number of rows"},
        {"Número de columnas", "Number of columns"},
        {"Requiere un número entero entre {min} y 10000.",
         "Requires an integer from {min} to 10000."},
        {"Distancia entre filas", "Distance between rows"},
        {"Distancia entre columnas", "Distance between columns"},
        {"Número de elementos (incluido el original)", "Number of items (including the original)"},
        {"Ángulo a rellenar (+ antihorario, − horario)",
         "Angle to fill (+ counterclockwise, − clockwise)"},
        {"¿Girar los objetos al copiarlos?", "Rotate the objects as they are copied?"},
    });
namespace {

// Applies to rows, columns and polar items alike. Two sides within it multiply to at most
// 100,000,000, which fits even a 32-bit long.
constexpr int kMaxSide = 10000;
// Limits the whole rectangular array: 400 × 250 is just accepted, while 401 × 250 is refused
// although each side is within its own limit.
constexpr long kMaxItems = 100000;

// A whole number from the dialog's value; none for anything else.
std::optional<long> wholeNumber(const DialogValue& v, const char* key) {
  if (!v.contains(key) || !v[key].is_number()) return std::nullopt;
  const double x = v[key].get<double>();
  // 3.0 passes and 3.5 does not. The bound of 1e9 keeps the cast below in range even where long
  // has 32 bits.
  if (!std::isfinite(x) || x != std::floor(x) || std::fabs(x) > 1e9) return std::nullopt;
  return long(x);
}
// Fractions are kept; none tells the caller to use a default or to refuse.
std::optional<double> number(const DialogValue& v, const char* key) {
  if (!v.contains(key) || !v[key].is_number()) return std::nullopt;
  const double x = v[key].get<double>();
  if (!std::isfinite(x)) return std::nullopt;
  return x;
}

// The dialog's `kind`: "Rectangular" or "Polar" (anything else reads as rectangular).
constexpr const char* kKindTexts[] = {"Rectangular", "Polar"};
ArrayKind kindOf(const DialogValue& v) {
  // The comparison is exact, so "polar" in small letters reads as rectangular.
  if (v.contains("kind") && v["kind"].is_string() && v["kind"].get<std::string>() == kKindTexts[1])
    return ArrayKind::Polar;
  return ArrayKind::Rectangular;
}

// The dialog's value, checked: the copies' matrices, or the refusal.
struct Checked {
  std::vector<Matrix2D> copies;
  // A Spanish message key; empty means the value was accepted, and only then are the copies filled
  // in.
  std::string refusal;
  bool polar = false;
  long rows = 0, cols = 0, count = 0;
};

// Stops at the first broken rule, leaving the copies empty. The preview and the final creation
// both go through here, so they agree on what is valid.
Checked check(const DialogValue& v, const ArrayBox& box) {
  Checked c;
  c.polar = kindOf(v) == ArrayKind::Polar;
  if (!c.polar) {
    const auto rows = wholeNumber(v, "rows"), cols = wholeNumber(v, "cols");
    if (!rows || !cols || *rows < 1 || *rows > kMaxSide || *cols < 1 || *cols > kMaxSide) {
      c.refusal = "Filas y columnas deben ser enteros entre 1 y 10000.";
      return c;
    }
    if (*rows * *cols < 2) {
      c.refusal = "La matriz necesita al menos dos elementos.";
      return c;
    }
    // Comes after the limits on each side, which keep this product from overflowing.
    if (*rows * *cols > kMaxItems) {
      c.refusal = "Demasiados elementos (máximo 100000).";
      return c;
    }
    c.rows = *rows;
    c.cols = *cols;
    // A missing distance is not refused: the default from the selection replaces it, 15 for a box
    // 10 wide. Zero and negative distances pass unchanged.
    c.copies =
        rectangularCopies(int(*rows), int(*cols), number(v, "dx").value_or(defaultSpacing(box.w)),
                          number(v, "dy").value_or(defaultSpacing(box.h)));
    return c;
  }
  const auto count = wholeNumber(v, "count");
  if (!count || *count < 2 || *count > kMaxSide) {
    c.refusal = "El número de elementos debe ser un entero entre 2 y 10000.";
    return c;
  }
  const auto fill = number(v, "fill");
  // The dialog gives degrees. Unlike the distances, a missing angle has no default and is refused;
  // −360 and 360 themselves are accepted.
  if (!fill || *fill == 0 || std::fabs(*fill) > 360) {
    c.refusal = "El ángulo a rellenar debe estar entre −360° y 360°, y no ser 0.";
    return c;
  }
  Point2 centre = box.centre;
  if (v.contains("center") && v["center"].is_array() && v["center"].size() == 2 &&
      v["center"][0].is_number() && v["center"][1].is_number())
    centre = {v["center"][0].get<double>(), v["center"][1].get<double>()};
  c.count = *count;
  // Degrees become radians here, so 90 is passed as about 1.5708. A missing rotate counts as on.
  c.copies = polarCopies(int(*count), *fill* std::numbers::pi / 180, centre,
                         v.value("rotate", true), box.centre);
  return c;
}

std::string rectangularDone(long rows, long cols) {
  return t("Matriz de {rows} × {cols} creada.", {{"rows", rows}, {"cols", cols}});
}
std::string polarDone(long count) {
  return t("Matriz polar de {count} elementos creada.", {{"count", count}});
}

// An integer from `min` to 10000 (Enter: the default).
Task<long> askWhole(CommandContext& ctx, const char* prompt, long fallback, long min) {
  for (;;) {
    auto text = co_await ctx.getText(prompt, formatNumber(double(fallback)));
    const auto n = parseNumber(text.value_or(""));
    // The range is tested before the cast, so 2.5 or 20000 brings the question back instead of
    // being cut to fit.
    if (n && *n == std::floor(*n) && *n >= min && *n <= kMaxSide) co_return long(*n);
    ctx.log(t("Requiere un número entero entre {min} y 10000.", {{"min", min}}));
  }
}

}  // namespace

Task<void> array(CommandContext& ctx) {
  const std::vector<Handle> chosen = co_await selectObjects(ctx);
  if (chosen.empty()) co_return;
  // The editable records serve the box and the preview; the copying itself starts from the chosen
  // handles.
  const std::vector<EntityPtr> sources = editableRecords(ctx, chosen);
  const ArrayBox box = arrayBox(sources);
  ArraySettings& remembered = modifyDefaults().array;
  // Without a remembered centre, the proposal lies left of the selection by twice its larger side:
  // a 10 × 4 box centred on (5, 2) gives (−15, 2).
  const Point2 centre =
      remembered.center.value_or(Point2{box.centre.x - 2 * std::max(box.w, box.h), box.centre.y});
  // The kind's text is found by the enum's number, so kKindTexts must keep the order of ArrayKind.
  // The distances are not remembered but follow the size of this selection.
  DialogValue value = {
      {"kind", kKindTexts[int(remembered.kind)]},
      {"rows", remembered.rows},
      {"cols", remembered.cols},
      {"dx", defaultSpacing(box.w)},
      {"dy", defaultSpacing(box.h)},
      {"count", remembered.count},
      {"fill", remembered.fill},
      {"rotate", remembered.rotate},
      {"center", {centre.x, centre.y}},
      {"pickCenter", false},
  };
  // The value lives outside the loop, so each reopening starts from what the user last entered.
  for (;;) {
    // The copies of the value the dialog holds, drawn while it is open (none while invalid).
    auto current = std::make_shared<DialogValue>(value);
    // Both callbacks share one value through the pointer. It is stored before notify, so a redraw
    // that follows sees the new one.
    const std::function<void(const DialogValue&)> preview = [current, &ctx](const DialogValue& v) {
      *current = v;
      ctx.engine().notify();
    };
    const PreviewFn shown = [current, sources, box](Point3) {
      const Checked c = check(*current, box);
      return c.refusal.empty() ? copiesPreview(sources, c.copies) : Preview{};
    };
    value = co_await ctx.getDialog(
        "array", "Ajuste la matriz en el cuadro de diálogo (Intro acepta)", value, preview, shown);
    // The flag is cleared before the dialog reopens; left set, it would send the next round
    // straight back to the point prompt. Without a point, the earlier centre stays.
    if (value.value("pickCenter", false)) {
      value["pickCenter"] = false;
      auto p = co_await ctx.getPoint("Precise punto central de la matriz");
      if (p.hasValue()) value["center"] = {p.value().x, p.value().y};
      continue;
    }
    const Checked c = check(value, box);
    if (!c.refusal.empty()) {
      ctx.log(c.refusal);
      continue;
    }
    copySelection(ctx, chosen, c.copies, "matriz");
    // The defaults change only after the copies are made and only for the kind used, so a refused
    // value leaves them alone.
    remembered.kind = c.polar ? ArrayKind::Polar : ArrayKind::Rectangular;
    if (c.polar) {
      remembered.count = int(c.count);
      remembered.fill = value["fill"].get<double>();
      remembered.rotate = value.value("rotate", true);
      // When the centre is not a pair of numbers, check used the box centre for this array, and
      // the remembered centre keeps its earlier value.
      const auto& at = value["center"];
      if (at.is_array() && at.size() == 2 && at[0].is_number() && at[1].is_number())
        remembered.center = Point2{at[0].get<double>(), at[1].get<double>()};
      ctx.log(polarDone(c.count));
    } else {
      remembered.rows = int(c.rows);
      remembered.cols = int(c.cols);
      ctx.log(rectangularDone(c.rows, c.cols));
    }
    co_return;
  }
}

Task<void> arrayTyped(CommandContext& ctx) {
  const std::vector<Handle> chosen = co_await selectObjects(ctx);
  if (chosen.empty()) co_return;
  const ArrayBox box = arrayBox(editableRecords(ctx, chosen));
  const std::vector<ArrayKind> kinds{ArrayKind::Rectangular, ArrayKind::Polar};
  auto kind = co_await ctx.getKeyword("Indique un tipo de matriz", kinds, ArrayKind::Rectangular);
  if (kind == ArrayKind::Polar) {
    auto at = co_await ctx.getPoint("Precise punto central de la matriz");
    if (!at.hasValue()) throw CancelError();
    const long count = co_await askWhole(ctx, "Número de elementos (incluido el original)", 6, 2);
    // This angle is in radians, so it goes to polarCopies without the conversion the dialog's
    // degrees need. The default is a full counterclockwise turn.
    AngleOptions<> fillOpts{.defaultValue = 2 * std::numbers::pi};
    auto fill = co_await ctx.getAngle("Ángulo a rellenar (+ antihorario, − horario)", fillOpts);
    // No angle, or an angle of zero, ends the command quietly with nothing created, whereas a
    // missing centre cancels it.
    if (!fill.hasValue() || fill.value() == 0 || !std::isfinite(fill.value())) co_return;
    const std::vector<YesNo> yesNo{YesNo::Yes, YesNo::No};
    auto turn = co_await ctx.getKeyword("¿Girar los objetos al copiarlos?", yesNo, YesNo::Yes);
    copySelection(ctx, chosen,
                  polarCopies(int(count), fill.value(), at.value(), turn != YesNo::No, box.centre),
                  "matriz");
    ctx.log(polarDone(count));
    co_return;
  }
  const long rows = co_await askWhole(ctx, "Número de filas", 3, 1);
  const long cols = co_await askWhole(ctx, "Número de columnas", 4, 1);
  if (rows * cols < 2) {
    ctx.log("La matriz necesita al menos dos elementos.");
    co_return;
  }
  if (rows * cols > kMaxItems) {
    ctx.log("Demasiados elementos (máximo 100000).");
    co_return;
  }
  // A distance is asked only along a side with more than one item. With a single row, r stays 0 in
  // rectangularCopies, so a dy of 0 has no effect.
  double dy = 0, dx = 0;
  if (rows > 1) {
    DistanceOptions<> opts{.defaultValue = defaultSpacing(box.h)};
    auto d = co_await ctx.getDistance("Distancia entre filas", opts);
    if (!d.hasValue()) throw CancelError();
    dy = d.value();
  }
  if (cols > 1) {
    DistanceOptions<> opts{.defaultValue = defaultSpacing(box.w)};
    auto d = co_await ctx.getDistance("Distancia entre columnas", opts);
    if (!d.hasValue()) throw CancelError();
    dx = d.value();
  }
  copySelection(ctx, chosen, rectangularCopies(int(rows), int(cols), dx, dy), "matriz");
  ctx.log(rectangularDone(rows, cols));
}

}  // namespace tessaro::modify
