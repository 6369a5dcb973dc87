/*
 * Reduces colours to the index numbers that DXF stores, matching true colours against a fixed
 * table of nine.
 */
#include "encode/basic_color.h"

namespace tessaro::dxfenc {

int nearestBasicColor(std::uint32_t rgb) {
  struct Basic {
    int aci, r, g, b;
  };
  static constexpr Basic kBasic[] = {{1, 255, 0, 0},     {2, 255, 255, 0},   {3, 0, 255, 0},
                                     {4, 0, 255, 255},   {5, 0, 0, 255},     {6, 255, 0, 255},
                                     {7, 255, 255, 255}, {8, 128, 128, 128}, {9, 192, 192, 192}};
  const int r = static_cast<int>((rgb >> 16) & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF),
            b = static_cast<int>(rgb & 0xFF);
  int best = 7;
  // Negative means nothing compared yet. Black is 49152 from entry 8 and 65025 from entry 1, so it
  // becomes 8.
  long bestD = -1;
  for (const Basic& c : kBasic) {
    long d = long(r - c.r) * (r - c.r) + long(g - c.g) * (g - c.g) + long(b - c.b) * (b - c.b);
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = c.aci;
    }
  }
  return best;
}

int colorNumber(Color c) {
  switch (c.t()) {
    case ColorType::ByLayer:
      return 256;
    case ColorType::ByBlock:
      return 0;
    case ColorType::Aci:
      return c.i();
    case ColorType::Rgb:
      return nearestBasicColor(c.v());
  }
  // Reached only by a type value outside the listed ones; it counts as ByLayer.
  return 256;
}

}  // namespace tessaro::dxfenc
