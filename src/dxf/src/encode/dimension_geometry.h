// What the DIMENSION codes need from a dimension's geometry.
#pragma once

#include <string>

#include "tessaro/core/entity.h"

namespace tessaro::dxfenc {

struct DimGeometry {
  Point2 lineDef;   // the definition point on the dimension line
  double measured = 0;  // drawing units, radians for angles
  Point2 textPos;   // default text position
};

DimGeometry dimensionGeometry(const Dimension& d);

// The measured value as the dimension text shows it (decimals, separator, zero suppression,
// prefix and suffix of the style).
std::string formatDimValue(const Dimension& d, double measured);

}  // namespace tessaro::dxfenc
