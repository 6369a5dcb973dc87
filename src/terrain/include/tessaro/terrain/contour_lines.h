// Contour lines of a surface: the levels at a fixed interval, each traced through the
// triangles by linear interpolation along their edges and chained into polylines.
#pragma once

#include <vector>

#include "tessaro/terrain/surface.h"

namespace tessaro::terrain {

struct ContourLine {
  double level = 0;
  std::vector<Point2> points;
  bool closed = false;
};

// Every multiple of `interval` from the lowest to the highest elevation (rounded to 10
// decimals), in rising order.
std::vector<double> contourLevels(double zmin, double zmax, double interval);

// The contours of every level, by level and then open chains before closed loops. A vertex
// is above a level when its z ≥ the level; crossing points are shared by edge. Runs on up to
// `threads` threads (0: the machine's cores).
std::vector<ContourLine> traceContours(const Surface& surface, const std::vector<double>& levels,
                                       unsigned threads = 0);

// Is `level` a master contour (every `every` intervals; 0: none)?
bool isMasterLevel(double level, double interval, int every);

// Where a contour's label goes: the middle of the segment holding half of its length, and the
// reading angle of that segment (turned by half a turn when it would read upside down).
struct LabelPlace {
  Point2 p;
  double angle = 0;
};
LabelPlace labelPlace(const std::vector<Point2>& points);

}  // namespace tessaro::terrain
