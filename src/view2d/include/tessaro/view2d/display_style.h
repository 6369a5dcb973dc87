// The colours and widths entities are displayed with, and the canvas background.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "tessaro/core/drawing.h"
#include "tessaro/line-renderer/chunk.h"

namespace tessaro::view2d {

using render::Rgba;

inline constexpr std::uint32_t kDarkCanvas = 0x1B1F27;
inline constexpr std::uint32_t kLightCanvas = 0xFFFFFF;
inline constexpr std::uint32_t kPaperSurround = 0x8A8F98;  // (138, 143, 152)
inline constexpr Rgba kUnderConstrained{61, 133, 255, 255};
inline constexpr Rgba kOverConstrained{235, 64, 52, 255};

// The canvas colour of a setting: "auto" follows the theme, otherwise "#rrggbb" (anything
// unreadable also follows the theme).
std::uint32_t backgroundFromSetting(std::string_view setting, bool darkTheme);
// 0.299·R + 0.587·G + 0.114·B below 140.
bool isDarkBackground(std::uint32_t rgb);

// What colours and widths depend on.
struct DisplayContext {
  const Drawing* doc = nullptr;
  std::uint32_t background = kDarkCanvas;
  bool paper = false;     // paper space counts as light, locked layers fade towards white
  bool lwDisplay = true;  // lineweights shown
  const std::map<Handle, std::string>* definition = nullptr;  // "under" / "over"

  bool dark() const { return !paper && isDarkBackground(background); }
  // The background locked geometry fades towards.
  std::uint32_t fadeTarget() const { return paper ? 0xFFFFFF : background; }
};

Rgba rgbaOf(std::uint32_t rgb, std::uint8_t alpha = 255);

// The constraint state colour, else the effective colour converted for the background and
// faded on a locked layer.
Rgba displayColor(const DisplayContext& ctx, const Entity& e);
// A colour of the entity's parts (dimension lines, extension lines): by block is the
// entity's own colour, by layer its layer's.
Rgba partColor(const DisplayContext& ctx, const Entity& e, Color c);
// Negative = world units (wide polylines), positive = CSS pixels.
float displayWidth(const DisplayContext& ctx, const Entity& e);

}  // namespace tessaro::view2d
