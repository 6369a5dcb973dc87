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

// The dimension as the file holds it: a linear or aligned dimension's line point moved to the
// second extension line (where the file keeps it) unless it is there already, so that the
// codes and the dimension block are drawn from the point that is read back. Other kinds are
// returned as they are.
Entity asWrittenDimension(const Entity& e);

}  // namespace tessaro::dxfenc
