// Lineweights: hundredths of a millimetre, or the codes ByLayer, ByBlock and default.
#pragma once

#include <array>
#include <string>

namespace tessaro {

namespace lineweight {
inline constexpr int kByLayer = -1;
inline constexpr int kByBlock = -2;
inline constexpr int kDefault = -3;
inline constexpr int kDefaultWidth = 25;  // 0.25 mm
inline constexpr std::array<int, 24> kStandard = {0,  5,   9,   13,  15,  18,  20,  25,
                                                  30, 35,  40,  50,  53,  60,  70,  80,
                                                  90, 100, 106, 120, 140, 158, 200, 211};
}  // namespace lineweight

// "PorCapa", "PorBloque", "Por defecto" or "0.25 mm".
std::string lineweightText(int lw);

bool isStandardLineweight(int lw);
// A value an entity may carry (-1, -2, -3 or a standard width).
bool isEntityLineweight(int lw);
// A value a layer may carry (-3 or a standard width).
bool isLayerLineweight(int lw);

// The standard width nearest to a width typed in millimetres.
int snapLineweightMm(double mm);

// The width to draw with: -2 and -3 (and anything not resolved) become the default 25.
int drawnLineweight(int lw);

}  // namespace tessaro
