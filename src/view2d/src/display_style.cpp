/*
 * Settles the canvas colour and the colour and line width each entity is drawn with under a
 * DisplayContext. Constraint-state colours win outright; other colours are resolved for a dark or
 * light canvas and then faded when the entity's layer is locked.
 */
#include "tessaro/view2d/display_style.h"

#include <algorithm>
#include <charconv>

namespace tessaro::view2d {

std::uint32_t backgroundFromSetting(std::string_view setting, bool darkTheme) {
  const std::uint32_t theme = darkTheme ? kDarkCanvas : kLightCanvas;
  // The length test sends "auto" and "#fff" to the theme canvas, and the end check below rejects a
  // bad last digit, as in "#12345g".
  if (setting.size() != 7 || setting[0] != '#') return theme;
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(setting.data() + 1, setting.data() + 7, v, 16);
  if (ec != std::errc() || end != setting.data() + 7) return theme;
  return v;
}

bool isDarkBackground(std::uint32_t rgb) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return 0.299 * r + 0.587 * g + 0.114 * b < 140;
}

Rgba rgbaOf(std::uint32_t rgb, std::uint8_t alpha) {
  return {std::uint8_t((rgb >> 16) & 0xFF), std::uint8_t((rgb >> 8) & 0xFF),
          std::uint8_t(rgb & 0xFF), alpha};
}

namespace {

Rgba shown(const DisplayContext& ctx, const Entity& e, Color c) {
  Rgba out = rgbaOf(colorToRgb(c, ctx.dark()));
  const LayerPtr layer = ctx.doc ? ctx.doc->layer(e.layer.str()) : nullptr;
  if (layer && layer->locked) {
    const Rgba bg = rgbaOf(ctx.fadeTarget());
    // Halfway to the fade target in integers: 255 against 33 gives 144. Alpha stays as it was.
    for (int i = 0; i < 3; ++i) out[i] = std::uint8_t((int(out[i]) + int(bg[i])) / 2);
  }
  return out;
}

}  // namespace

Rgba displayColor(const DisplayContext& ctx, const Entity& e) {
  if (ctx.definition) {
    auto it = ctx.definition->find(e.handle);
    if (it != ctx.definition->end()) {
      if (it->second == "under") return kUnderConstrained;
      if (it->second == "over") return kOverConstrained;
    }
  }
  return shown(ctx, e, ctx.doc ? ctx.doc->effectiveColor(e) : e.color);
}

Rgba partColor(const DisplayContext& ctx, const Entity& e, Color c) {
  if (c.isByBlock()) return displayColor(ctx, e);
  if (c.isByLayer()) {
    // The probe keeps its default colour, so the entity's own colour cannot leak in; the handle
    // still finds a constraint state.
    Entity probe;
    probe.layer = e.layer;
    probe.handle = e.handle;
    return displayColor(ctx, probe);
  }
  return shown(ctx, e, c);
}

float displayWidth(const DisplayContext& ctx, const Entity& e) {
  // A negative width is in drawing units: a polyline 0.5 wide returns -0.5 whatever its
  // lineweight.
  if (const auto* pl = e.as<LwPolyline>(); pl && pl->width > 0) return -float(pl->width);
  if (e.is<Point>()) return 3;
  if (ctx.lwDisplay && ctx.doc) {
    const int lw = ctx.doc->effectiveLineweight(e);
    // A lineweight of 50 gives 2; thin ones such as 13 are held at 1.
    if (lw > 0) return std::max(1.0f, float(lw) * 0.04f);
  }
  return 1;
}

}  // namespace tessaro::view2d
