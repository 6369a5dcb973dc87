// What the scene keeps per entity: its segments with one colour and width (or per-segment
// colours and widths when its parts differ) and the texts it shows on the text layer.
#pragma once

#include <optional>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/line-renderer/chunk.h"
#include "tessaro/view2d/display_style.h"

namespace tessaro::view2d {

struct RenderedEntity {
  std::vector<double> segs;  // x0, y0, x1, y1 per segment
  Rgba rgba{255, 255, 255, 255};
  float width = 1;
  std::vector<std::uint8_t> colors;  // per segment, when the parts differ
  std::vector<float> widths;
  std::vector<Entity> texts;  // TEXT and MTEXT records for the text layer

  std::size_t segmentCount() const { return segs.size() / 4; }
  bool perSegment() const { return !widths.empty(); }
  // Appends a segment; switches to per-segment colours when it differs from the first.
  void add(Point2 a, Point2 b, Rgba c, float w);
  void addPolyline(const std::vector<Point2>& pts, Rgba c, float w);
  void append(const RenderedEntity& other);
  // Into a batch, with its own colours or with `highlight` (one pixel wider for pixel widths).
  void appendTo(render::SegmentBatch& out) const;
  void appendHighlighted(render::SegmentBatch& out, Rgba highlight) const;
  double maxTextHeight() const;
};

}  // namespace tessaro::view2d
