// The colour numbers of DXF files.
#pragma once

#include <cstdint>

#include "tessaro/core/color.h"

namespace tessaro::dxfenc {

// The nearest of the basic colours 1..9 by squared RGB distance (the first smallest wins);
// what a 62 code carries beside the 24-bit 420 of a true colour.
int nearestBasicColor(std::uint32_t rgb);

// The 62 value of a colour in tables and header variables: ACI index, 0 ByBlock, 256 ByLayer,
// the nearest basic colour of an RGB value.
int colorNumber(Color c);

}  // namespace tessaro::dxfenc
