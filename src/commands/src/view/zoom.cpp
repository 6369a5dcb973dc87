// ZOOM: extents, a window, the previous view, or a scale factor.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "tessaro/base/i18n.h"
#include "tessaro/commands/view_commands.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/engine/numbers.h"

namespace tessaro {

TESSARO_TRANSLATIONS(
    zoomCommand,
    {
        {"Zoom", "Zoom"},
        {"Precise una esquina de la ventana o", "Specify a corner of the window or"},
        {"Extensión", "Extents"},
        {"Precise primera esquina", "Specify first corner"},
        {"Precise esquina opuesta", "Specify opposite corner"},
        {"Factor de escala (nX: respecto a la vista actual; n: respecto a la extensión)",
         "Scale factor (nX: relative to the current view; n: relative to the extents)"},
        {"Se requiere un número positivo, o un número seguido de X.",
         "A positive number, or a number followed by X, is required."},
        {"No hay vista anterior.", "There is no previous view."},
        {"La ventana no tiene área: sus esquinas comparten una X o una Y.",
         "The window has no area: its corners share an X or a Y."},
        {"ZOOM necesita una ventana de dibujo.", "ZOOM needs a drawing window."},
    });

// Drops trailing blanks, takes a final x or X as the relative mark, and reads the rest as the
// number: "2X " gives 2 relative to the view, "2" gives 2 relative to the extents.
std::optional<ZoomFactor> parseZoomFactor(std::string_view text) {
  // The cast matters because std::isspace is undefined for negative values, which a plain char can
  // hold for non-ASCII text.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  ZoomFactor f;
  if (!text.empty() && (text.back() == 'x' || text.back() == 'X')) {
    f.relative = true;
    text.remove_suffix(1);
  }
  const std::optional<double> n = parseNumber(text);
  // Zero must be refused because zoomAbsolute divides by the factor. The finite test also stops
  // NaN, which would pass the comparison with zero.
  if (!n || !std::isfinite(*n) || *n <= 0) return std::nullopt;
  f.value = *n;
  return f;
}

namespace {

enum class ZoomOption { Extents, Previous, Window, Scale };
TESSARO_KEYWORDS(ZoomOption, {
                                 {ZoomOption::Extents, {"Extensión", "E"}, {"Extents", "E"}},
                                 {ZoomOption::Previous, {"Previo", "P"}, {"Previous", "P"}},
                                 {ZoomOption::Window, {"Ventana", "V"}, {"Window", "W"}},
                                 {ZoomOption::Scale, {"eScala", "S"}, {"Scale", "S"}},
                             });

// The drawing an empty extents stands for.
constexpr Bounds kEmptyExtents{0, 0, 420, 297};

// n relative to the extents: the current centre kept, the extents' size (with the margin
// of an extents zoom) divided by n.
void zoomAbsolute(ViewCamera& view, double n) {
  Bounds e = view.extents();
  if (e.empty()) e = kEmptyExtents;
  const Bounds v = view.visibleBBox();
  const double cx = (v.minX + v.maxX) / 2, cy = (v.minY + v.maxY) / 2;
  // Half the window's width: extents 420 wide with n = 2 give 420 * 1.1 / 2 / 2 = 115.5, a window
  // 231 wide. The 1e-9 floor keeps the size above zero when the extents are a point or a straight
  // line along an axis.
  const double hw = std::max(e.maxX - e.minX, 1e-9) * 1.1 / n / 2;
  const double hh = std::max(e.maxY - e.minY, 1e-9) * 1.1 / n / 2;
  view.zoomWindow({cx - hw, cy - hh}, {cx + hw, cy + hh});
}

Task<void> zoomWindowFrom(CommandContext& ctx, ViewCamera& view, Point2 first) {
  const Point3 a{first.x, first.y, 0};
  auto b = co_await ctx.getPoint("Precise esquina opuesta", {.base = a});
  if (!b.hasValue()) co_return;
  const Point3 wa = ctx.doc().toWorld(a);
  const Point3 wb = ctx.doc().toWorld(Point3{b.value().x, b.value().y, 0});
  // Compared after the conversion to world coordinates, since corners that differ in both axes of
  // a turned coordinate system can still line up in the world's.
  if (wa.x == wb.x || wa.y == wb.y) {
    ctx.log("La ventana no tiene área: sus esquinas comparten una X o una Y.");
    co_return;
  }
  view.zoomWindow({wa.x, wa.y}, {wb.x, wb.y});
}

// Asks again until the text parses; an empty or absent answer leaves the view as it was.
Task<void> zoomScale(CommandContext& ctx, ViewCamera& view) {
  for (;;) {
    auto text = co_await ctx.getText(
        "Factor de escala (nX: respecto a la vista actual; n: respecto a la extensión)");
    if (!text || text->empty()) co_return;
    const std::optional<ZoomFactor> f = parseZoomFactor(*text);
    if (!f) {
      ctx.log("Se requiere un número positivo, o un número seguido de X.");
      continue;
    }
    if (f->relative)
      view.zoomBy(f->value);
    else
      zoomAbsolute(view, f->value);
    co_return;
  }
}

// The view is fetched when the command runs, not when it is registered, so both an empty source
// and a null view end with a message. The source is taken by value, which gives the coroutine its
// own copy across its suspensions.
Task<void> zoom(CommandContext& ctx, ViewSource source) {
  ViewCamera* view = source ? source() : nullptr;
  if (!view) {
    ctx.log("ZOOM necesita una ventana de dibujo.");
    co_return;
  }
  PointOptions<ZoomOption> opts{.keywords = {ZoomOption::Extents, ZoomOption::Previous,
                                             ZoomOption::Window, ZoomOption::Scale},
                                .enterLabel = "Extensión"};
  auto a = co_await ctx.getPoint("Precise una esquina de la ventana o", opts);
  // An answer of none counts as the extents option, in line with the label given for Enter. An
  // answer that matches no branch leaves the view alone.
  if (a.isNone() || a.is(ZoomOption::Extents)) {
    view->zoomExtents();
  } else if (a.is(ZoomOption::Previous)) {
    if (!view->zoomPrevious()) ctx.log("No hay vista anterior.");
  } else if (a.is(ZoomOption::Window)) {
    auto first = co_await ctx.getPoint("Precise primera esquina");
    // From here the Window option follows the same path as a corner picked directly at the first
    // prompt.
    if (first.hasValue()) co_await zoomWindowFrom(ctx, *view, first.value());
  } else if (a.is(ZoomOption::Scale)) {
    co_await zoomScale(ctx, *view);
  } else if (a.hasValue()) {
    co_await zoomWindowFrom(ctx, *view, a.value());
  }
}

}  // namespace

std::vector<CommandDef> viewCommands(ViewSource view) {
  CommandDef def;
  def.name = "ZOOM";
  def.label = "Zoom";
  // The closure owns the source, so the command definition can outlive this call.
  def.run = [view = std::move(view)](CommandContext& ctx) { return zoom(ctx, view); };
  return {def};
}

}  // namespace tessaro
