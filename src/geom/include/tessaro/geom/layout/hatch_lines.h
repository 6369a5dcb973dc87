// Pattern-line generation, area and inside test of hatches.
#pragma once

#include <stdexcept>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/geom/layout/polygon_clip.h"

namespace tessaro::layout {

// A segment of a pattern line; a dot has a == b.
struct HatchSegment {
  Point2 a, b;
};

// The pattern is too fine for the area: more lines or segments than the limit.
class HatchTooDense : public std::runtime_error {
 public:
  HatchTooDense() : std::runtime_error("hatch pattern too dense") {}
};

inline constexpr std::size_t kHatchSegmentLimit = 400000;

// A loop as an open ring: its vertices with every bulged segment replaced by its arc's chord
// points, in the segment's direction (the closing segment's arc included, the first point
// not repeated).
PointList flattenLoop(const HatchLoop& loop);

// The dashes of every line family over the loops (even-odd, so islands stay empty).
// Throws HatchTooDense past `limit`.
std::vector<HatchSegment> hatchSegments(const std::vector<HatchLoop>& loops,
                                        const std::vector<HatchLine>& lines,
                                        std::size_t limit = kHatchSegmentLimit);
std::vector<HatchSegment> hatchSegments(const Hatch& hatch, std::size_t limit = kHatchSegmentLimit);

// Signed area of a loop: shoelace plus the circular segments of its bulges.
double loopArea(const HatchLoop& loop);

// The filled area: loops nested an odd number of times subtract.
double hatchArea(const Hatch& hatch);

// Even-odd over all loops.
bool pointInHatch(const Hatch& hatch, Point2 p);

}  // namespace tessaro::layout
