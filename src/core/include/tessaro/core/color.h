// Colour values: by layer, by block, an index of the 256-entry palette, or a true colour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

enum class ColorType : std::uint8_t { ByLayer, ByBlock, Aci, Rgb };

// Four bytes: the kind in the top byte, the index or 0xRRGGBB below it.
class Color {
 public:
  constexpr Color() = default;  // bylayer
  static constexpr Color byLayer() { return Color(ColorType::ByLayer, 0); }
  static constexpr Color byBlock() { return Color(ColorType::ByBlock, 0); }
  static constexpr Color aci(int i) {
    return Color(ColorType::Aci, static_cast<std::uint32_t>(i) & 0xFFu);
  }
  static constexpr Color rgb(std::uint32_t v) { return Color(ColorType::Rgb, v & 0xFFFFFFu); }
  static constexpr Color rgb(int r, int g, int b) {
    return rgb((static_cast<std::uint32_t>(r & 0xFF) << 16) |
               (static_cast<std::uint32_t>(g & 0xFF) << 8) | static_cast<std::uint32_t>(b & 0xFF));
  }

  constexpr ColorType t() const { return static_cast<ColorType>(bits_ >> 24); }
  constexpr int i() const { return t() == ColorType::Aci ? static_cast<int>(bits_ & 0xFFu) : 0; }
  constexpr std::uint32_t v() const { return t() == ColorType::Rgb ? (bits_ & 0xFFFFFFu) : 0; }
  constexpr bool isByLayer() const { return t() == ColorType::ByLayer; }
  constexpr bool isByBlock() const { return t() == ColorType::ByBlock; }
  constexpr bool isAci() const { return t() == ColorType::Aci; }
  constexpr bool isRgb() const { return t() == ColorType::Rgb; }

  // Equal when the kind is equal and, for indexed and true colours, the value.
  friend constexpr bool operator==(Color a, Color b) { return a.bits_ == b.bits_; }

 private:
  constexpr Color(ColorType t, std::uint32_t value)
      : bits_((static_cast<std::uint32_t>(t) << 24) | value) {}
  std::uint32_t bits_ = 0;
};

// The palette entry of an index 0–255 as 0xRRGGBB (index outside → 0xFFFFFF).
std::uint32_t aciRgb(int index);

// 0xRRGGBB to draw a colour with; ACI 7 (and unresolved bylayer/byblock) is white on a dark
// background and black on a light one.
std::uint32_t colorToRgb(Color c, bool darkBackground = true);

// "Rojo", "Color 30", "PorCapa", "PorBloque", "12,34,56".
std::string colorText(Color c);

// Colour typed by the user: "1".."255" or "R,G,B" / "R;G;B" with channels 0–255.
std::optional<Color> parseColor(std::string_view text);

// The default answer text of a colour prompt: index, "R,G,B", or "7" for bylayer/byblock.
std::string colorDefaultText(Color c);

// "{prompt} (número de color 1–255 o R,G,B)".
std::string colorPrompt(std::string_view prompt);
// Sentence logged when a typed colour is refused.
std::string colorRefusedMessage();

// The index of the palette entry nearest to an RGB value (1–255).
int nearestAci(std::uint32_t rgb);

}  // namespace tessaro
