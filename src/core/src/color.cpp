/*
 * Converts colours between palette index, RGB and text. The palette is computed once, on first
 * use, and read through aciRgb(), which serves both display conversion and the search for the
 * nearest index. parseColor() reads typed numbers, while colorText() gives translated names for
 * display and colorDefaultText() gives plain numbers.
 */
#include "tessaro/core/color.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "tessaro/base/i18n.h"
#include "text_util.h"

namespace tessaro {

TESSARO_TRANSLATIONS(
    coreColors,
    {
        {"Rojo", "Red"},
        {"Amarillo", "Yellow"},
        {"Verde", "Green"},
        {"Cian", "Cyan"},
        {"Azul", "Blue"},
        {"Magenta", "Magenta"},
        {"Blanco", "White"},
        {"Gris", "Grey"},
        {"Gris claro", "Light grey"},
        {"Color {i}", "Color {i}"},
        {"PorCapa", "ByLayer"},
        {"PorBloque", "ByBlock"},
        {"{prompt} (número de color 1–255 o R,G,B)", "{prompt} (color number 1–255 or R,G,B)"},
        {"Escriba un número de color de 1 a 255, o tres números de 0 a 255 separados por comas "
         "(rojo, verde, azul).",
         "Enter a color number from 1 to 255, or three numbers from 0 to 255 separated by commas "
         "(red, green, blue)."},
    });

namespace {

std::array<std::uint32_t, 256> buildPalette() {
  std::array<std::uint32_t, 256> p{};
  const std::uint32_t first[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                   0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
  for (int i = 0; i < 10; ++i) p[static_cast<std::size_t>(i)] = first[i];
  const double values[5] = {255, 204, 153, 127, 76};
  for (int n = 10; n <= 249; ++n) {
    // The integer division is needed: ten consecutive indices share one hue, in steps of 15
    // degrees. Index 34 gives 2 * 15 = 30.
    const double h = ((n - 10) / 10) * 15.0;
    // The last digit picks the shade: k / 2 selects the brightness and an odd k halves the
    // saturation. Index 34 has k = 4, so brightness 153 at full saturation.
    const int k = (n - 10) % 10;
    const double v = values[k / 2];
    const double s = (k % 2 == 0) ? 1.0 : 0.5;
    // Usual HSV to RGB conversion. For index 34, c = 153, x = 153 * 0.5 = 76.5 and m = 0, which
    // gives 153, 76, 0.
    const double c = v * s;
    const double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1));
    const double m = v - c;
    double r, g, b;
    if (h < 60)
      r = c, g = x, b = 0;
    else if (h < 120)
      r = x, g = c, b = 0;
    else if (h < 180)
      r = 0, g = c, b = x;
    else if (h < 240)
      r = 0, g = x, b = c;
    else if (h < 300)
      r = x, g = 0, b = c;
    else
      r = c, g = 0, b = x;
    // Truncates rather than rounds, so 76.5 becomes 76; rounding would shift palette entries by
    // one.
    auto ch = [&](double q) { return static_cast<std::uint32_t>(std::floor(q + m)); };
    p[static_cast<std::size_t>(n)] = (ch(r) << 16) | (ch(g) << 8) | ch(b);
  }
  const std::uint32_t last[6] = {0x333333, 0x505050, 0x696969, 0x828282, 0xBEBEBE, 0xFFFFFF};
  for (int i = 0; i < 6; ++i) p[static_cast<std::size_t>(250 + i)] = last[i];
  return p;
}

const std::array<std::uint32_t, 256>& palette() {
  static const std::array<std::uint32_t, 256> p = buildPalette();
  return p;
}

// One to three digits forming a number in [lo, hi].
std::optional<int> smallNumber(std::string_view s, int lo, int hi) {
  // The length limit also bounds v at 999, so the sum below cannot overflow.
  if (s.empty() || s.size() > 3) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

}  // namespace

std::uint32_t aciRgb(int index) {
  if (index < 0 || index > 255) return 0xFFFFFF;
  return palette()[static_cast<std::size_t>(index)];
}

std::uint32_t colorToRgb(Color c, bool darkBackground) {
  switch (c.t()) {
    case ColorType::Rgb:
      return c.v();
    case ColorType::Aci:
      // Index 7 contrasts with the background, so its fixed palette entry is bypassed here.
      if (c.i() == 7) return darkBackground ? 0xFFFFFF : 0x000000;
      return aciRgb(c.i());
    // ByLayer and ByBlock carry no colour of their own; callers that want the layer's colour must
    // resolve it first.
    default:
      return darkBackground ? 0xFFFFFF : 0x000000;
  }
}

std::string colorText(Color c) {
  switch (c.t()) {
    case ColorType::ByLayer:
      return t("PorCapa");
    case ColorType::ByBlock:
      return t("PorBloque");
    case ColorType::Rgb: {
      const std::uint32_t v = c.v();
      return std::to_string((v >> 16) & 0xFF) + "," + std::to_string((v >> 8) & 0xFF) + "," +
             std::to_string(v & 0xFF);
    }
    case ColorType::Aci:
      break;
  }
  static const char* const names[] = {nullptr, "Rojo",    "Amarillo", "Verde", "Cian",
                                      "Azul",  "Magenta", "Blanco",   "Gris",  "Gris claro"};
  const int i = c.i();
  if (i >= 1 && i <= 9) return t(names[i]);
  return t("Color {i}", {{"i", i}});
}

// Tries a single index first, then exactly three channels split by commas or semicolons, with
// spaces trimmed: "12; 0,255" gives 12, 0, 255. An empty part, as in "1,,3", is refused by
// smallNumber().
std::optional<Color> parseColor(std::string_view text) {
  const std::string_view s = text_util::trim(text);
  if (auto i = smallNumber(s, 1, 255)) return Color::aci(*i);
  int channels[3];
  int n = 0;
  std::size_t pos = 0;
  while (true) {
    std::size_t sep = s.find_first_of(",;", pos);
    std::string_view part = text_util::trim(
        s.substr(pos, sep == std::string_view::npos ? std::string_view::npos : sep - pos));
    // Tested before the write below, so a fourth part cannot run past channels.
    if (n == 3) return std::nullopt;
    auto v = smallNumber(part, 0, 255);
    if (!v) return std::nullopt;
    channels[n++] = *v;
    if (sep == std::string_view::npos) break;
    pos = sep + 1;
  }
  if (n != 3) return std::nullopt;
  return Color::rgb(channels[0], channels[1], channels[2]);
}

std::string colorDefaultText(Color c) {
  switch (c.t()) {
    case ColorType::Aci:
      return std::to_string(c.i());
    case ColorType::Rgb: {
      const std::uint32_t v = c.v();
      return std::to_string((v >> 16) & 0xFF) + "," + std::to_string((v >> 8) & 0xFF) + "," +
             std::to_string(v & 0xFF);
    }
    default:
      // parseColor() has no text for ByLayer or ByBlock, so index 7 is offered in their place.
      return "7";
  }
}

std::string colorPrompt(std::string_view prompt) {
  return t("{prompt} (número de color 1–255 o R,G,B)", {{"prompt", std::string(prompt)}});
}

std::string colorRefusedMessage() {
  return t(
      "Escriba un número de color de 1 a 255, o tres números de 0 a 255 separados por comas "
      "(rojo, verde, azul).");
}

// Smallest squared RGB distance over indices 1 to 255; index 0 is not a candidate. The strict
// comparison keeps the lowest index on a tie, so white gives 7 although 255 is white too.
int nearestAci(std::uint32_t rgb) {
  const int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
            b = static_cast<int>(rgb & 0xFF);
  int best = 7;
  long bestD = -1;
  for (int i = 1; i <= 255; ++i) {
    const std::uint32_t p = aciRgb(i);
    const long dr = r - static_cast<int>((p >> 16) & 0xFF);
    const long dg = g - static_cast<int>((p >> 8) & 0xFF);
    const long db = b - static_cast<int>(p & 0xFF);
    const long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) bestD = d, best = i;
  }
  return best;
}

}  // namespace tessaro
