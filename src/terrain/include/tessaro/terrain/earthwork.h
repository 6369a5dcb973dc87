// Cut and fill volumes of a ground surface against a level platform inside an outline, the
// balanced level of such a platform, and against a design surface.
#pragma once

#include <optional>
#include <vector>

#include "tessaro/terrain/surface.h"

namespace tessaro::terrain {

struct Earthwork {
  double cut = 0, fill = 0;                              // volumes
  double cutArea = 0, fillArea = 0;                      // plan areas
  std::vector<std::vector<Point2>> cutParts, fillParts;  // when asked for
  bool common() const { return cutArea + fillArea > 0; }
};

// The ground (inside the counter-clockwise outline) against the level.
Earthwork earthworkAtLevel(const Surface& ground, const std::vector<Point2>& outline, double level,
                           bool keepParts = false);

// The level whose cut equals its fill inside the outline, by bisection between the lowest
// and the highest ground elevation (60 halvings).
double balancedLevel(const Surface& ground, const std::vector<Point2>& outline);

// The ground against the design surface where both exist (inside the outline, when given).
Earthwork earthworkAgainst(const Surface& ground, const Surface& design,
                           const std::optional<std::vector<Point2>>& outline,
                           bool keepParts = false);

}  // namespace tessaro::terrain
