// Builds the overlay drawn over the scene every frame (grips, snap markers, previews,
// crosshair, greeked texts): world coordinates, widths in CSS pixels unless negative.
#pragma once

#include <vector>

#include "tessaro/line-renderer/chunk.h"

namespace tessaro::view2d {

using render::Rgba;

class OverlayBuilder {
 public:
  // `pxToWorld`: world units per CSS pixel (pixel sizes of squares, circles, dashes).
  explicit OverlayBuilder(double pxToWorld) : px_(pxToWorld) {}

  double pxToWorld() const { return px_; }
  void line(Point2 a, Point2 b, Rgba rgba, float width = 1);
  // x0, y0, x1, y1 per segment.
  void pairs(const std::vector<double>& segments, Rgba rgba, float width = 1);
  // At most 2,000 dashes; the rest of the line is left out.
  void dashed(Point2 a, Point2 b, Rgba rgba, double dashPx = 6, double gapPx = 4, float width = 1);
  // Filled: one stroke as wide as the square.
  void square(Point2 centre, double sizePx, Rgba rgba, bool filled, float width = 1);
  void circle(Point2 centre, double radiusPx, Rgba rgba, float width = 1, int segments = 24);
  // A stroke given by pixel offsets from a point (screen y down).
  void px(Point2 p, double dx0, double dy0, double dx1, double dy1, Rgba rgba, float width = 2);
  // The fill is one stroke as wide as the rectangle is high (in pixels); alpha 0 = none.
  void rect(Point2 a, Point2 b, Rgba fill, Rgba outline, bool dashedOutline);

  const render::SegmentBatch& build() const { return batch_; }
  render::SegmentBatch& batch() { return batch_; }

 private:
  double px_;
  render::SegmentBatch batch_;
};

inline constexpr int kMaxOverlayDashes = 2000;

}  // namespace tessaro::view2d
