// What the DIMENSION codes need from a dimension's geometry.
#pragma once

#include <string>

#include "tessaro/core/entity.h"

namespace tessaro::dxfenc {

struct DimGeometry {
  Point2 lineDef;           // the definition point on the dimension line
  double measured = 0;      // drawing units, radians for angles
  Point2 textPos;           // default text position
  std::string defaultText;  // the measured value as the dimension shows it
};

// `e` must be a DIMENSION.
DimGeometry dimensionGeometry(const Entity& e);

}  // namespace tessaro::dxfenc
