// Object snap tracking: alignments along 0°, 90°, 180° and 270° from acquired points.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tessaro/core/types.h"

namespace tessaro::pointer {

inline constexpr std::size_t kMaxTrackedPoints = 7;

struct TrackResult {
  Point2 p;
  std::vector<std::pair<Point2, Point2>> guides;  // from the tracked point(s) to p
  std::string label;                              // translated
};

// The alignment of the cursor with the acquired points (and the base, which only counts
// paired with an acquired point); `tolerance` in world units.
std::optional<TrackResult> trackAlignment(const std::vector<Point2>& acquired,
                                          std::optional<Point2> base, Point2 cursor,
                                          double tolerance);

// Adds the point, or removes it when it is already there; the oldest is dropped beyond
// kMaxTrackedPoints.
void toggleTracked(std::vector<Point2>& tracked, Point2 p);

}  // namespace tessaro::pointer
