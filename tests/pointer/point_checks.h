// Point comparison shared by the pointer tests.
#pragma once

#include <cmath>

#include "tessaro/core/types.h"

namespace tessaro::pointer {

// The same point to within 1e-9 drawing units.
inline bool near(Point2 a, Point2 b) {
  return std::hypot(a.x - b.x, a.y - b.y) < 1e-9;
}

}  // namespace tessaro::pointer
